// The option button: a button that is selected by a click, one of its group at a time.
#pragma once

#include "toolkit/controls/ButtonUI.h"

namespace DuiLib {

class COptionUI : public CButtonUI {
public:
    std::u16string_view GetClass() const override { return u"COptionUI"; }

    bool IsSelected() const { return m_selected; }
    // Selecting one of a group clears the others; sends "selectchanged" when it changes.
    void Selected(bool selected);
    const std::u16string& GetGroup() const { return m_group; }

    bool Activate() override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    void PaintBkColor(RenderTarget& target) override;
    void PaintStatusImage(RenderTarget& target) override;
    win32::DWORD StateTextColour() const override;

    std::u16string m_group;
    bool m_selected = false;
    ImageAttribute m_selectedImage;
    ImageAttribute m_selectedHotImage;
    win32::DWORD m_selectedBkColour = 0;
    win32::DWORD m_selectedTextColour = 0;
};

} // namespace DuiLib
