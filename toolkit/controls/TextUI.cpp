// The text control: a label whose formatted-text links can be followed.
#include "toolkit/controls/TextUI.h"

#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/RenderTarget.h"

namespace DuiLib {

using namespace win32;

// Keeps the links of a formatted label and turns mouse and keyboard input on them into "link"
// notifications. The link rectangles are a cache, m_links with m_linksValid: a new text, position
// or attribute marks it stale, and it is filled again by painting or by UpdateLinks on first use.
// Code that reads m_links must therefore call UpdateLinks first, as hit testing, focus and key
// handling do.
void CTextUI::SetText(std::u16string_view text) {
    CLabelUI::SetText(text);
    m_linksValid = false;
}

void CTextUI::SetPos(const RECT& rect) {
    CLabelUI::SetPos(rect);
    m_linksValid = false;
}

void CTextUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    CLabelUI::SetAttribute(name, value);
    m_linksValid = false;
}

void CTextUI::UpdateLinks() const {
    if (m_linksValid)
        return;
    m_links.clear();
    if (m_showHtml) {
        // Laid out as PaintText draws it, without drawing.
        std::uint32_t pixel = 0;
        // One 32-bit value is the whole buffer of this 1 by 1 target at 4 bytes per pixel. Text,
        // rectangle and options have to match those of the painted text, or hits would miss the
        // visible links.
        RenderTarget scratch(reinterpret_cast<std::uint8_t*>(&pixel), 1, 1, 4);
        scratch.SetClip(RECT{});
        m_links = scratch.DrawFormattedText(GetDisplayText(), TextRect(), FormattedOptions()).links;
    }
    // Set for plain text too, so an empty list is cached as well.
    m_linksValid = true;
}

const std::u16string* CTextUI::GetLinkContent(int index) const {
    UpdateLinks();
    // A link broken over lines has a rectangle per line, all with its index.
    for (const FormattedLink& link : m_links)
        if (link.index == index)
            return &link.text;
    return nullptr;
}

int CTextUI::LinkAt(POINT point) const {
    UpdateLinks();
    for (const FormattedLink& link : m_links)
        if (PtInRect(&link.rect, point))
            return link.index;
    return -1;
}

bool CTextUI::AcceptsFocus() const {
    UpdateLinks();
    return !m_links.empty();
}

void CTextUI::PaintFocusRing(RenderTarget& target) {
    UpdateLinks();
    if (m_links.empty())
        return;
    constexpr int kMargin = 2;
    // A link broken over lines has several rectangles with one index, and each gets its ring.
    for (const FormattedLink& link : m_links) {
        if (link.index != m_links.front().index)
            continue;
        RECT ring = link.rect;
        InflateRect(&ring, kMargin, kMargin);
        DrawFocusRing(target, ring);
    }
}

LPCWSTR CTextUI::CursorAt(POINT point) const {
    return LinkAt(point) >= 0 ? IDC_HAND : nullptr;
}

void CTextUI::PaintText(RenderTarget& target) {
    const std::u16string text = GetDisplayText();
    if (text.empty())
        return;
    const FormattedTextResult result = DrawLabelText(target, text, TextRect(), StateTextColour());
    // Drawing has just produced the rectangles, so they are kept to spare a second layout.
    if (m_showHtml) {
        m_links = result.links;
        m_linksValid = true;
    }
}

// Button presses, releases and key presses return here and never reach CLabelUI; the other events
// are passed on to it after any hover change.
void CTextUI::DoEvent(TEventUI& event) {
    switch (event.type) {
    case UiEvent::MouseMove:
    case UiEvent::MouseEnter: {
        const int hovered = m_enabled ? LinkAt(event.mouse) : -1;
        if (hovered != m_hoveredLink) {
            m_hoveredLink = hovered;
            Invalidate();
        }
        break;
    }
    case UiEvent::MouseLeave:
        if (m_hoveredLink != -1) {
            m_hoveredLink = -1;
            Invalidate();
        }
        break;
    case UiEvent::ButtonDown:
        m_pressedLink = m_enabled ? LinkAt(event.mouse) : -1;
        return;
    case UiEvent::ButtonUp: {
        const int pressed = m_pressedLink;
        // Cleared on every release, so a press can't be paired with a later one.
        m_pressedLink = -1;
        // A link is followed when the press starts and ends on it.
        if (pressed >= 0 && LinkAt(event.mouse) == pressed && m_manager != nullptr)
            m_manager->SendNotify(this, u"link", static_cast<WPARAM>(pressed));
        return;
    }
    case UiEvent::KeyDown:
        if ((event.key == VK_RETURN || event.key == VK_SPACE) && m_enabled &&
            m_manager != nullptr) {
            UpdateLinks();
            if (!m_links.empty())
                m_manager->SendNotify(this, u"link", static_cast<WPARAM>(m_links.front().index));
        }
        return;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

} // namespace DuiLib
