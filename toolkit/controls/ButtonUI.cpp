// The button: pressed and hot states, a click on release inside it, its state images and
// state colours.
#include "toolkit/controls/ButtonUI.h"

#include "toolkit/core/UIString.h"
#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"

namespace DuiLib {

using namespace win32;

void CButtonUI::SetNormalImage(std::u16string_view image) {
    SetImage(m_images[kNormalImage], image, DescriptorForm::kFirst);
}

void CButtonUI::SetHotImage(std::u16string_view image) {
    SetImage(m_images[kHotImage], image, DescriptorForm::kFirst);
}

void CButtonUI::SetPushedImage(std::u16string_view image) {
    SetImage(m_images[kPushedImage], image, DescriptorForm::kFirst);
}

void CButtonUI::SetFocusedImage(std::u16string_view image) {
    SetImage(m_images[kFocusedImage], image, DescriptorForm::kFirst);
}

void CButtonUI::SetDisabledImage(std::u16string_view image) {
    SetImage(m_images[kDisabledImage], image, DescriptorForm::kFirst);
}

void CButtonUI::DoEvent(TEventUI& event) {
    switch (event.type) {
    case UiEvent::ButtonDown:
    case UiEvent::DoubleClick:
        if (PtInRect(&m_rect, event.mouse) && IsEnabled()) {
            m_pushed = true;
            Invalidate();
        }
        return;
    case UiEvent::MouseMove:
        if (m_pushed)
            Invalidate();
        return;
    case UiEvent::ButtonUp:
        if (m_pushed) {
            m_pushed = false;
            Invalidate();
            // The press counts only when released over the button.
            if (PtInRect(&m_rect, event.mouse))
                Activate();
        }
        return;
    case UiEvent::KeyDown:
        if (event.key == VK_SPACE || event.key == VK_RETURN)
            Activate();
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

bool CButtonUI::Activate() {
    if (!CLabelUI::Activate())
        return false;
    if (m_manager != nullptr)
        m_manager->SendNotify(this, u"click");
    return true;
}

ControlState CButtonUI::BackgroundState() const {
    if (m_pushed)
        return ControlState::kPushed;
    return m_hot ? ControlState::kHot : ControlState::kNormal;
}

void CButtonUI::PaintStatusImage(RenderTarget& target) {
    const ImageAttribute* chosen = nullptr;
    if (!m_enabled)
        chosen = &m_images[kDisabledImage];
    else if (m_pushed)
        chosen = &m_images[kPushedImage];
    else if (m_hot)
        chosen = &m_images[kHotImage];
    else if (IsFocused())
        chosen = &m_images[kFocusedImage];
    // A state without its own image shows the normal one.
    if (chosen == nullptr || !DrawImage(target, *chosen))
        DrawImage(target, m_images[kNormalImage]);
    if (!(m_hot && DrawImage(target, m_hotForeImage)))
        DrawImage(target, m_foreImage);
}

DWORD CButtonUI::StateTextColour() const {
    if (!m_enabled)
        return CLabelUI::StateTextColour();
    if (m_pushed && m_pushedTextColour != 0)
        return m_pushedTextColour;
    if (m_hot && m_hotTextColour != 0)
        return m_hotTextColour;
    if (IsFocused() && m_focusedTextColour != 0)
        return m_focusedTextColour;
    return m_textColour;
}

void CButtonUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    static constexpr std::u16string_view kImageNames[] = {
        u"normalimage", u"hotimage", u"pushedimage", u"focusedimage", u"disabledimage"};
    for (int i = 0; i < 5; ++i) {
        if (name == kImageNames[i]) {
            SetImage(m_images[i], value, DescriptorForm::kFirst);
            return;
        }
    }
    if (name == u"foreimage") {
        SetImage(m_foreImage, value, DescriptorForm::kFirst);
    } else if (name == u"hotforeimage") {
        SetImage(m_hotForeImage, value, DescriptorForm::kFirst);
    } else if (name == u"hotbkcolor") {
        // Unlike other controls, a button keeps its border colour.
        SetHotBkColor(ParseColour(value));
    } else if (EqualsNoCase(name, u"pushedbkcolor")) {
        m_background.pushed = ParseColour(value);
        Invalidate();
    } else if (name == u"hottextcolor") {
        m_hotTextColour = ParseColour(value);
    } else if (name == u"pushedtextcolor") {
        m_pushedTextColour = ParseColour(value);
    } else if (name == u"focusedtextcolor") {
        m_focusedTextColour = ParseColour(value);
    } else {
        // "fivestatusimage" and "fadedelta" are kept as custom values.
        CLabelUI::SetAttribute(name, value);
    }
}

} // namespace DuiLib
