// The one-line edit field: typing, its state images, placeholder and password display.
#include "toolkit/controls/EditUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/RenderTarget.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

namespace {

// Runs a one-line edit field on top of a label. Key events change the text, caret and selection
// held in m_buffer, and each handled key invalidates the control so that the next paint reads the
// new state. Painting draws the state image, then the text, then, with the focus, the selection
// and the caret over it. The places of both come from measuring the text before them, so measuring
// and drawing must use the same font and the same string.
constexpr DWORD kSelectionBack = 0xFF3399FF;
constexpr DWORD kSelectionText = 0xFFFFFFFF;

// Alt must be up because AltGr is reported as Ctrl with Alt, and a character typed with it is no
// shortcut.
bool ControlHeld() {
    return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

} // namespace

void CEditUI::SetText(std::u16string_view text) {
    // One line: a pasted line break ends the text.
    text = text.substr(0, text.find_first_of(u"\r\n"));
    // A limit of 0 or less means no limit.
    if (m_maxChar > 0 && text.size() > static_cast<std::size_t>(m_maxChar))
        text = text.substr(0, static_cast<std::size_t>(m_maxChar));
    m_buffer.SetText(text);
    Invalidate();
}

// start becomes the anchor and end the caret; the buffer holds both to the text.
void CEditUI::SetSel(std::size_t start, std::size_t end) {
    m_buffer.Select(start, end);
    Invalidate();
}

bool CEditUI::Accepts(char16_t unit) const {
    if (m_numberOnly && (unit < u'0' || unit > u'9'))
        return false;
    // The selection is about to be replaced, so its units do not count. With a limit of 5, a full
    // text of 5 units with 2 selected gives 3 < 5, and the key is taken.
    return m_maxChar <= 0 || m_buffer.Text().size() - (m_buffer.SelEnd() - m_buffer.SelStart()) <
                                 static_cast<std::size_t>(m_maxChar);
}

void CEditUI::DoEvent(TEventUI& event) {
    if (event.type == UiEvent::Char) {
        const auto unit = static_cast<char16_t>(event.key);
        if (m_readOnly)
            return;
        // Backspace arrives as a character, so it is handled before the control characters are
        // turned away. Dropping those also keeps Enter from putting a line break into the text.
        if (unit == u'\b')
            m_buffer.Backspace();
        else if (unit >= 0x20 && unit != 0x7F && Accepts(unit))
            m_buffer.Insert(std::u16string_view(&unit, 1));
        else
            return;
        Invalidate();
        return;
    }
    if (event.type == UiEvent::KeyDown) {
        // A read-only field can still select all and move the caret. There VK_DELETE falls through
        // to MoveCaret, which refuses it, so nothing changes.
        if (event.key == 'A' && ControlHeld())
            m_buffer.SelectAll();
        else if (event.key == VK_DELETE && !m_readOnly)
            m_buffer.Delete();
        else if (!m_buffer.MoveCaret(event.key))
            return;
        Invalidate();
        return;
    }
    // The event goes on to the label after the selection is made.
    if (event.type == UiEvent::SetFocus && m_autoSelectAll)
        m_buffer.SelectAll();
    CLabelUI::DoEvent(event);
}

void CEditUI::PaintStatusImage(RenderTarget& target) {
    const ImageAttribute* chosen = nullptr;
    if (!m_enabled)
        chosen = &m_images[kDisabledImage];
    else if (IsFocused())
        chosen = &m_images[kFocusedImage];
    else if (m_hot)
        chosen = &m_images[kHotImage];
    // Falls back to the normal image when no state applies or the chosen image draws nothing.
    // Focus wins over hot.
    if (chosen == nullptr || !DrawImage(target, *chosen))
        DrawImage(target, m_images[kNormalImage]);
}

void CEditUI::PaintText(RenderTarget& target) {
    const RECT rect = TextRect();
    // Covers the whole control, including the state image painted before; 0 means no colour is
    // set.
    if (IsFocused() && m_nativeBkColour != 0)
        target.FillRect(m_rect, m_nativeBkColour | 0xFF000000u);
    const FontSpec font = GetFontSpec();
    const UINT flags = (m_textStyle | DT_SINGLELINE | DT_NOPREFIX) & ~DT_WORDBREAK;
    const std::u16string& text = m_buffer.Text();
    // One asterisk for each UTF-16 unit, so caret and selection positions in the buffer also fit
    // the shown string.
    const std::u16string shown = m_password ? std::u16string(text.size(), u'*') : text;
    RECT extent{};
    if (shown.empty()) {
        if (!m_placeholder.empty() && !IsFocused())
            target.DrawText(CPaintManagerUI::ProcessMultiLanguageTokens(m_placeholder), rect,
                            m_placeholderColour | 0xFF000000u, font, flags);
    } else {
        DWORD colour = StateTextColour();
        if (colour == 0)
            colour = m_manager != nullptr ? m_manager->GetWindowAttributes().defaultFontColour
                                          : TextColours{}.defaultColour;
        extent = target.DrawText(shown, rect, colour | 0xFF000000u, font, flags);
    }
    if (!IsFocused())
        return;
    // The line the text sits on, as high as the font.
    const int height = FontHeight(font);
    // Centred by default: a rectangle from 10 to 40 with a font height of 16 gives 10 + (30 - 16)
    // / 2 = 17.
    int top = rect.top + (rect.bottom - rect.top - height) / 2;
    if ((flags & DT_VCENTER) == 0)
        top = (flags & DT_BOTTOM) != 0 ? rect.bottom - height : rect.top;
    if (m_buffer.HasSelection())
        PaintSelection(target, shown, RECT{extent.left, top, rect.right, top + height}, font,
                       flags);
    if (m_readOnly)
        return;
    // The caret: after the characters before it.
    int left = extent.left;
    // Nothing was measured for an empty text, so extent is still zero and the caret is placed by
    // the alignment. Right-aligned, it stands one unit inside the edge to stay visible.
    if (shown.empty()) {
        const int width = rect.right - rect.left;
        left = rect.left + ((flags & DT_CENTER) != 0  ? width / 2
                            : (flags & DT_RIGHT) != 0 ? width - 1
                                                      : 0);
    }
    const std::size_t caret = std::min(m_buffer.Caret(), shown.size());
    if (caret > 0)
        left +=
            MeasureText(std::u16string_view(shown).substr(0, caret), font, flags, 0x3FFFFFFF).cx;
    target.FillRect(RECT{left, top, left + 1, top + height}, 0xFF000000u | StateTextColour());
}

// The selected characters in the selection's colours, over the text drawn from line's left.
void CEditUI::PaintSelection(RenderTarget& target, std::u16string_view shown, RECT line,
                             const FontSpec& font, UINT flags) {
    // line.left already marks where the text begins; centring or right alignment would move it a
    // second time.
    flags &= ~(DT_CENTER | DT_RIGHT);
    const std::size_t start = std::min(m_buffer.SelStart(), shown.size());
    const std::size_t end = std::min(m_buffer.SelEnd(), shown.size());
    const auto widthOf = [&](std::size_t count) {
        return count == 0 ? 0 : MeasureText(shown.substr(0, count), font, flags, 0x3FFFFFFF).cx;
    };
    line.left += widthOf(start);
    // line.left has already moved past the start, so only the difference is added. With the text
    // at 10 and widths of 20 and 50, the band runs from 30 to 60, cut at the right edge of the
    // text area.
    const int right = std::min<int>(line.right, line.left + widthOf(end) - widthOf(start));
    target.FillRect(RECT{line.left, line.top, right, line.bottom}, kSelectionBack);
    // The line is only as high as the font, so the characters are drawn from its top.
    target.DrawText(shown.substr(start, end - start), line, kSelectionText, font,
                    flags & ~(DT_VCENTER | DT_BOTTOM));
}

LPCWSTR CEditUI::CursorAt(POINT) const {
    return IDC_IBEAM;
}

void CEditUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    // The order follows StateImage, so the index found here is the slot that PaintStatusImage
    // reads.
    static constexpr std::u16string_view kImageNames[] = {u"normalimage", u"hotimage", u"",
                                                          u"focusedimage", u"disabledimage"};
    for (int i = 0; i < 5; ++i) {
        if (!kImageNames[i].empty() && name == kImageNames[i]) {
            SetImage(m_images[i], value, DescriptorForm::kFirst);
            return;
        }
    }
    if (name == u"text")
        SetText(value);
    else if (name == u"readonly")
        SetReadOnly(ParseBool(value));
    else if (name == u"numberonly")
        m_numberOnly = ParseBool(value);
    else if (name == u"password")
        m_password = ParseBool(value);
    else if (name == u"autoselall")
        m_autoSelectAll = ParseBool(value);
    else if (name == u"maxchar")
        m_maxChar = ParseInt(value).value;
    else if (name == u"placeholder")
        m_placeholder = value;
    else if (name == u"placeholdercolor")
        m_placeholderColour = ParseColour(value);
    else if (name == u"nativebkcolor")
        m_nativeBkColour = ParseColour(value);
    else
        CLabelUI::SetAttribute(name, value);
}

} // namespace DuiLib
