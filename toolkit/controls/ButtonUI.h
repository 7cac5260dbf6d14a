// The button: pressed and hot states, a click on release inside it, and its state images.
#pragma once

#include "toolkit/controls/LabelUI.h"

namespace DuiLib {

class CButtonUI : public CLabelUI {
public:
    std::u16string_view GetClass() const override { return u"CButtonUI"; }

    bool AcceptsFocus() const override { return true; }
    bool IsPushed() const { return m_pushed; }
    bool IsHot() const { return m_hot; }

    const std::u16string& GetNormalImage() const { return m_normalImage; }
    void SetNormalImage(std::u16string_view image);
    const std::u16string& GetHotImage() const { return m_hotImage; }
    void SetHotImage(std::u16string_view image);
    const std::u16string& GetPushedImage() const { return m_pushedImage; }
    void SetPushedImage(std::u16string_view image);

    void DoEvent(TEventUI& event) override;
    bool Activate() override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    std::u16string m_normalImage;
    std::u16string m_hotImage;
    std::u16string m_pushedImage;
    bool m_pushed = false;
    bool m_hot = false;
};

} // namespace DuiLib
