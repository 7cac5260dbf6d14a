// The button: pressed and hot states, a click on release inside it, its state images and
// state colours.
#include "toolkit/controls/ButtonUI.h"

#include "toolkit/core/UIString.h"
#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"

namespace DuiLib {

using namespace win32;

// Turns mouse and key events into clicks and draws the button to match its state. A press inside
// sets m_pushed, and a release inside runs Activate, which sends "click" to the manager; keys go
// to Activate directly. The paint methods read the same flags to choose images and colours, which
// the attribute table fills in. Events and attributes not handled here go on to CLabelUI.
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
            // Cleared before Activate, so the code that receives the click finds the button
            // released; a release outside clears it too, without a click.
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
    // The base decides first whether the control may be activated. Without a manager nothing is
    // sent, yet the result is still true.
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
    // Only one state is tried, in the order disabled, pushed, hot, focused. A pushed button
    // without a pushed image goes straight to the normal one, even if it has a hot image.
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
    // The hot foreground replaces the plain one and is not drawn over it.
    if (!(m_hot && DrawImage(target, m_hotForeImage)))
        DrawImage(target, m_foreImage);
}

void CButtonUI::PaintFocusRing(RenderTarget& target) {
    if (!m_images[kFocusedImage].IsEmpty())
        return;
    constexpr int kInset = 3;
    RECT ring = m_rect;
    InflateRect(&ring, -kInset, -kInset);
    DrawFocusRing(target, ring);
}

DWORD CButtonUI::StateTextColour() const {
    if (!m_enabled)
        return CLabelUI::StateTextColour();
    // A colour of 0 counts as not set and lets the next state have its turn: unlike with the
    // images, a pushed button that is also hot takes the hot colour when it has no pushed one.
    if (m_pushed && m_pushedTextColour != 0)
        return m_pushedTextColour;
    if (m_hot && m_hotTextColour != 0)
        return m_hotTextColour;
    if (IsFocused() && m_focusedTextColour != 0)
        return m_focusedTextColour;
    return m_textColour;
}

std::span<const AttributeRow<CButtonUI>> CButtonUI::AttributeRows() {
    using B = CButtonUI;
    using V = std::u16string_view;
    // Static, because the returned span only points at the rows.
    static constexpr AttributeRow<B> kRows[] = {
        {u"normalimage",
         [](B& b, V v) { b.SetImage(b.m_images[kNormalImage], v, DescriptorForm::kFirst); }},
        {u"hotimage",
         [](B& b, V v) { b.SetImage(b.m_images[kHotImage], v, DescriptorForm::kFirst); }},
        {u"pushedimage",
         [](B& b, V v) { b.SetImage(b.m_images[kPushedImage], v, DescriptorForm::kFirst); }},
        {u"focusedimage",
         [](B& b, V v) { b.SetImage(b.m_images[kFocusedImage], v, DescriptorForm::kFirst); }},
        {u"disabledimage",
         [](B& b, V v) { b.SetImage(b.m_images[kDisabledImage], v, DescriptorForm::kFirst); }},
        {u"foreimage", [](B& b, V v) { b.SetImage(b.m_foreImage, v, DescriptorForm::kFirst); }},
        {u"hotforeimage",
         [](B& b, V v) { b.SetImage(b.m_hotForeImage, v, DescriptorForm::kFirst); }},
        // Unlike other controls, a button keeps its border colour.
        {u"hotbkcolor", [](B& b, V v) { b.SetHotBkColor(ParseColour(v)); }},
        {u"pushedbkcolor",
         [](B& b, V v) {
             // Written straight into the background, so the repaint must be asked for here.
             b.m_background.pushed = ParseColour(v);
             b.Invalidate();
         },
         NameMatch::kNoCase},
        {u"hottextcolor", [](B& b, V v) { b.m_hotTextColour = ParseColour(v); }},
        {u"pushedtextcolor", [](B& b, V v) { b.m_pushedTextColour = ParseColour(v); }},
        {u"focusedtextcolor", [](B& b, V v) { b.m_focusedTextColour = ParseColour(v); }},
    };
    return kRows;
}

// "fivestatusimage" and "fadedelta" are kept as custom values by the base.
void CButtonUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (!ApplyAttribute(AttributeRows(), *this, name, value))
        CLabelUI::SetAttribute(name, value);
}

} // namespace DuiLib
