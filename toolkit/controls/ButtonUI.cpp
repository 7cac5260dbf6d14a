// The button: pressed and hot states, a click on release inside it, and its state images.
#include "toolkit/controls/ButtonUI.h"

#include "toolkit/paint/PaintManagerUI.h"

namespace DuiLib {

using namespace win32;

void CButtonUI::SetNormalImage(std::u16string_view image) {
    m_normalImage = image;
    Invalidate();
}

void CButtonUI::SetHotImage(std::u16string_view image) {
    m_hotImage = image;
    Invalidate();
}

void CButtonUI::SetPushedImage(std::u16string_view image) {
    m_pushedImage = image;
    Invalidate();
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
    case UiEvent::MouseEnter:
        m_hot = IsEnabled();
        Invalidate();
        return;
    case UiEvent::MouseLeave:
        m_hot = false;
        Invalidate();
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

void CButtonUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"normalimage")
        SetNormalImage(value);
    else if (name == u"hotimage")
        SetHotImage(value);
    else if (name == u"pushedimage")
        SetPushedImage(value);
    else
        CLabelUI::SetAttribute(name, value);
}

} // namespace DuiLib
