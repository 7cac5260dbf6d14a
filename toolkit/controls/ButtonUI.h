// The button: pressed and hot states, a click on release inside it, its state images and
// state colours.
#pragma once

#include "toolkit/controls/LabelUI.h"

namespace DuiLib {

class CButtonUI : public CLabelUI {
public:
    std::u16string_view GetClass() const override { return u"CButtonUI"; }

    bool AcceptsFocus() const override { return true; }
    bool IsPushed() const { return m_pushed; }

    const std::u16string& GetNormalImage() const { return m_images[kNormalImage].text; }
    const std::u16string& GetHotImage() const { return m_images[kHotImage].text; }
    const std::u16string& GetPushedImage() const { return m_images[kPushedImage].text; }
    const std::u16string& GetFocusedImage() const { return m_images[kFocusedImage].text; }
    const std::u16string& GetDisabledImage() const { return m_images[kDisabledImage].text; }
    const std::u16string& GetForeImage() const { return m_foreImage.text; }
    const std::u16string& GetHotForeImage() const { return m_hotForeImage.text; }
    win32::DWORD GetPushedBkColor() const { return m_background.pushed; }
    win32::DWORD GetHotTextColor() const { return m_hotTextColour; }
    win32::DWORD GetPushedTextColor() const { return m_pushedTextColour; }
    win32::DWORD GetFocusedTextColor() const { return m_focusedTextColour; }

    void DoEvent(TEventUI& event) override;
    bool Activate() override;
    // The attributes this kind reads before its base.
    static std::span<const AttributeRow<CButtonUI>> AttributeRows();
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    ControlState BackgroundState() const override;
    void PaintStatusImage(RenderTarget& target) override;
    win32::DWORD StateTextColour() const override;
    // Inside the button, unless its focused image shows the focus.
    void PaintFocusRing(RenderTarget& target) override;

    // Indexed with the constants kNormalImage to kDisabledImage, whose order must match; another
    // state needs a larger array.
    ImageAttribute m_images[5]; // normal, hot, pushed, focused, disabled (first form)
    ImageAttribute m_foreImage;
    ImageAttribute m_hotForeImage;
    // For this and the next two colours 0 means unset, so StateTextColour passes on to another
    // colour.
    win32::DWORD m_hotTextColour = 0;
    win32::DWORD m_pushedTextColour = 0;
    win32::DWORD m_focusedTextColour = 0;
    // True from a press inside the enabled button until the next button release, wherever that
    // happens.
    bool m_pushed = false;
};

} // namespace DuiLib
