// The rich-edit field: a multi-line text editor drawn by the toolkit, with mouse and keyboard
// selection, undo, the clipboard, a vertical scroll bar and the right-click notification.
#include "toolkit/controls/RichEditUI.h"

#include "toolkit/accessibility/ControlAccessible.h"
#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/paint/PaintTarget.h"
#include "toolkit/render/Geometry.h"
#include "toolkit/render/PangoSupport.h"
#include "toolkit/render/RenderTarget.h"

#include "platform/core/Pixels.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace DuiLib {

using namespace win32;

namespace {

// Lines scrolled for a wheel turn of WHEEL_DELTA; ScrollByWheel scales smaller turns in
// proportion.
constexpr int kWheelLines = 3;
// The id that DoEvent compares a Timer event's wParam with before it calls Blink.
constexpr UINT kBlinkTimer = 1;
constexpr DWORD kBlinkForMs = 10000; // then the caret stays shown
constexpr DWORD kSelectionBack = 0xFF3399FF;
constexpr DWORD kSelectionText = 0xFFFFFFFF;
constexpr DWORD kInactiveSelectionBack = 0xFFDADADA;
constexpr DWORD kOwnBackground = 0xFFFFFFFF; // the system's window colour

// GetKeyState sets the top bit of its signed 16-bit result while the key is down, so a held key
// reads as a negative number.
bool KeyHeld(WPARAM key) {
    return GetKeyState(static_cast<int>(key)) < 0;
}

// Skin numbers may be anything: sums of them are taken in 64 bits and held to int.
int Sum(long long a, long long b) {
    // An overflowing sum stops at the end of the range instead of wrapping: INT_MAX plus 1 stays
    // INT_MAX, so a huge padding or offset cannot change sign.
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

using render::Height;
using render::Width;

} // namespace

// The vertical bar shows while the text overflows; "vscrollbar" keeps it shown, or with "false"
// takes it away.
CRichEditUI::CRichEditUI() {
    EnableScrollBar(true, false);
}
CRichEditUI::~CRichEditUI() {
    // UpdatePrimarySelection hands out a callback that captures this, so it must be withdrawn
    // before the field is gone.
    ReleasePrimarySelection(this);
}

// The buffer holds a line break as one CR, and callers get CR LF. Positions in the result
// therefore differ from those of GetSel: the buffer's "a\rb" comes out as "a\r\nb", where b stands
// at 3 instead of 2.
std::u16string CRichEditUI::GetText() const {
    std::u16string text;
    // Room for one break in eight units; a text with more breaks only makes the string grow.
    text.reserve(m_buffer.Text().size() + m_buffer.Text().size() / 8);
    for (const char16_t unit : m_buffer.Text()) {
        text += unit;
        if (unit == u'\r')
            text += u'\n';
    }
    return text;
}

// Brings text from outside into the buffer's form: CR LF, a lone CR and a lone LF each become one
// CR, and NULs are dropped. "a\r\nb\nc" becomes "a\rb\rc". Text has to pass through here before it
// is counted against the limit or put into the buffer, since positions count a break as one unit.
std::u16string CRichEditUI::ToBreaks(std::u16string_view text) const {
    std::u16string marks;
    marks.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'\r' || unit == u'\n') {
            // A single-line field keeps what stands before the first break and drops the rest.
            if (!m_multiLine)
                break;
            marks += u'\r';
            // Skips the LF of a CR LF pair, which would otherwise count as a second break.
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (unit != 0) {
            marks += unit;
        }
    }
    return marks;
}

void CRichEditUI::SetText(std::u16string_view text) {
    m_buffer.SetText(ToBreaks(text));
    // Zeroed before TextChanged, which scrolls to the caret: the new text is then scrolled from
    // its top, not from where the old one stood.
    m_scrollY = m_scrollX = 0;
    TextChanged();
}

// Turning to a single line cuts the text at its first break. This goes through Changed, so the
// layout, the caret and accessibility follow, but no "textchanged" is sent.
void CRichEditUI::SetMultiLine(bool multiLine) {
    m_multiLine = multiLine;
    if (!multiLine)
        m_buffer.SetText(ToBreaks(m_buffer.Text()));
    Changed();
}

// Password display is one of the layout's options, so the text is laid out again. Changed also
// ends in UpdatePrimarySelection, which makes a field that turns into a password field let go of
// the primary selection.
void CRichEditUI::SetPassword(bool password) {
    m_password = password;
    Changed();
}

// A repaint is enough: DoPaint lays the placeholder out afresh each time it draws it.
void CRichEditUI::SetPlaceholder(std::u16string_view text) {
    m_placeholder = text;
    Invalidate();
}

// A negative id stands for no font of its own; Font() then takes the manager's default.
void CRichEditUI::SetFont(int id) {
    m_font = id;
    Changed();
}

void CRichEditUI::SetPlaceholderColor(DWORD colour) {
    m_placeholderColour = colour;
    Invalidate();
}

void CRichEditUI::SetTransparent(bool transparent) {
    m_transparent = transparent;
    Invalidate();
}

// True keeps the bar shown whatever the text's height; false lets Layout() show it when a
// multi-line text overflows. The bars are placed anew by the next call of Layout().
void CRichEditUI::SetVScrollBar(bool always) {
    m_vScrollBar = always;
    m_layoutValid = false;
    Invalidate();
}

// Showing the horizontal bar also ends wrapping (see Wraps), so the lines themselves change and
// not just the room for them.
void CRichEditUI::SetHScrollBar(bool shown) {
    m_hScrollBar = shown;
    m_layoutValid = false;
    Invalidate();
}

void CRichEditUI::SetAlign(TextAlign align) {
    m_align = align;
    m_layoutValid = false;
    Invalidate();
}

// The layout is marked stale by hand because Layout() compares only the width: a change of the top
// or bottom padding alone can still decide whether the text overflows.
void CRichEditUI::SetTextPadding(const RECT& padding) {
    m_textPadding = padding;
    m_layoutValid = false;
    Invalidate();
}

// The colour is handed to Draw at paint time, so the layout stays valid.
void CRichEditUI::SetTextColor(DWORD colour) {
    m_textColour = colour;
    Invalidate();
}

// Positions are units of the buffer, a line break counting as one; cpMax is the position after the
// last selected unit.
CHARRANGE CRichEditUI::GetSel() const {
    return CHARRANGE{static_cast<LONG>(m_buffer.SelStart()), static_cast<LONG>(m_buffer.SelEnd())};
}

// Selects [cpMin, cpMax), both held to the text's size. A negative cpMin drops the selection and
// leaves the caret in place; a negative cpMax means the end of the text. With ten units, (0, -1)
// selects everything and (3, 50) selects [3, 10). The signs are tested before the casts, which
// would turn -1 into a huge position.
void CRichEditUI::SetSel(long cpMin, long cpMax) {
    const std::size_t size = m_buffer.Text().size();
    if (cpMin < 0) {
        m_buffer.SetCaret(m_buffer.Caret());
    } else {
        const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(cpMin), size);
        const std::size_t to =
            cpMax < 0 ? size : std::min<std::size_t>(static_cast<std::size_t>(cpMax), size);
        m_buffer.Select(from, to);
    }
    CaretMoved();
}

// Gives breaks as CR LF, as GetText does, because the clipboard and the primary selection hand
// this text to other programs.
std::u16string CRichEditUI::GetSelText() const {
    std::u16string text;
    for (const char16_t unit : m_buffer.Selection()) {
        text += unit;
        if (unit == u'\r')
            text += u'\n';
    }
    return text;
}

// Answers edit-control messages by way of the field's own methods, so that notices, scrolling and
// the read-only state work as they do for keys. A message not listed returns 0.
LRESULT CRichEditUI::TxSendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case EM_UNDO:
    case WM_UNDO:
        return Undo() ? TRUE : FALSE;
    case EM_CANUNDO:
        // The buffer may hold undo steps while the field is read-only, but Undo() would refuse
        // them, so the answer is no.
        return m_buffer.CanUndo() && !m_readOnly ? TRUE : FALSE;
    case WM_CUT:
        Cut();
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        // Removes the selection without touching the clipboard; with nothing selected no notice is
        // sent.
        if (!m_readOnly && m_buffer.HasSelection()) {
            m_buffer.Replace({});
            TextChanged();
        }
        return 0;
    case EM_EXSETSEL: {
        const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
        if (range != nullptr)
            SetSel(range->cpMin, range->cpMax);
        // Read back from the buffer, so the caller learns the end after SetSel has held it to the
        // text's size.
        return static_cast<LRESULT>(m_buffer.SelEnd());
    }
    case EM_SETSEL:
        // Narrowing to LONG first turns a start of 0xFFFFFFFF in a wider wParam back into -1,
        // which SetSel takes as dropping the selection.
        SetSel(static_cast<long>(static_cast<LONG>(wParam)), static_cast<long>(lParam));
        return 0;
    case EM_EXGETSEL: {
        auto* range = reinterpret_cast<CHARRANGE*>(lParam);
        if (range != nullptr)
            *range = GetSel();
        return 0;
    }
    case EM_GETSEL:
        // Both positions share one result, 16 bits each; EM_EXGETSEL carries them in full width.
        return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(m_buffer.SelStart()),
                                               static_cast<WORD>(m_buffer.SelEnd())));
    case EM_SETREADONLY:
        m_readOnly = wParam != 0;
        return TRUE;
    default:
        return 0;
    }
}

bool CRichEditUI::Undo() {
    // The read-only test comes first, so a refused undo leaves the buffer and its undo steps
    // untouched.
    if (m_readOnly || !m_buffer.Undo())
        return false;
    TextChanged();
    return true;
}

// A password field gives nothing away through the clipboard.
bool CRichEditUI::Copy() {
    // Refusing here leaves the clipboard's present contents alone.
    if (m_password || !m_buffer.HasSelection())
        return false;
    ClipboardPut(GetSelText());
    return true;
}

bool CRichEditUI::Cut() {
    // Copy must run while the selection still exists. When it refuses, for a password field or
    // with nothing selected, the text stays as it is.
    if (m_readOnly || !Copy())
        return false;
    m_buffer.Replace({});
    TextChanged();
    return true;
}

// Returns true only when the text was replaced. A text that is too long is refused whole, never
// pasted in part, and PasteFits announces it.
bool CRichEditUI::Paste() {
    if (m_readOnly)
        return false;
    const std::optional<std::u16string> text = ClipboardGet();
    // No value means the clipboard could not be read as text, which differs from an empty text,
    // handled below.
    if (!text)
        return false;
    // Cut short by ClipboardGet: too long whatever its line breaks.
    if (text->size() >= ClipboardMost())
        return PasteFits(static_cast<std::size_t>(-1));
    const std::u16string units = ToBreaks(*text);
    // An empty text still replaces a selection, which removes it; without a selection there is
    // nothing to change and no notice to send.
    if (units.empty() && !m_buffer.HasSelection())
        return false;
    // Measured after ToBreaks, so that a CR LF pair counts as the one unit it takes in the buffer.
    if (!PasteFits(units.size()))
        return false;
    m_buffer.Replace(units);
    TextChanged();
    return true;
}

// Puts the text on the clipboard as NUL-terminated UTF-16. Once the clipboard is open, every path
// runs on to CloseClipboard; leaving it open would lock other programs out.
void CRichEditUI::ClipboardPut(std::u16string_view text) {
    const HWND owner = m_manager != nullptr ? m_manager->GetPaintWindow() : nullptr;
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    // One unit more for the terminating NUL. SetClipboardData requires movable memory, hence the
    // lock and unlock around the copy.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (memory != nullptr) {
        if (auto* units = static_cast<char16_t*>(GlobalLock(memory))) {
            std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
            units[text.size()] = 0;
            GlobalUnlock(memory);
            // On success the system owns the memory and it must not be freed here; on failure it
            // is still ours.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

// Copies the clipboard's text, at most ClipboardMost() units of it. No value comes back when the
// clipboard cannot be opened, holds no Unicode text or cannot be locked. The memory belongs to the
// clipboard: it is unlocked but not freed, and the copy is made before the clipboard closes.
std::optional<std::u16string> CRichEditUI::ClipboardGet() {
    const HWND owner = m_manager != nullptr ? m_manager->GetPaintWindow() : nullptr;
    if (!OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::u16string> text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto memory = static_cast<HGLOBAL>(data);
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(memory))) {
            // The block may lack its terminating NUL: never read past its size.
            const std::size_t most =
                std::min(GlobalSize(memory) / sizeof(char16_t), ClipboardMost());
            std::size_t length = 0;
            while (length < most && units[length] != 0)
                ++length;
            text.emplace(units, length);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

// The most units worth reading. A break may take two units on the clipboard and one in the field,
// so the limit is doubled, and two more units prove the text too long. With a limit of 10 the most
// is 22: even if those were all CR LF pairs, they would make 11 breaks. Paste relies on this when
// it refuses a text that reached the cap.
std::size_t CRichEditUI::ClipboardMost() const {
    constexpr std::size_t kAny = static_cast<std::size_t>(-1);
    // A limit too large to double without overflow means no cap at all.
    return m_limit >= kAny / 2 - 1 ? kAny : 2 * m_limit + 2;
}

// Tells whether so many units may take the selection's place, and sends "maxtext" when they may
// not. Units are already in the buffer's form, with one for each break.
bool CRichEditUI::PasteFits(std::size_t units) {
    // The selection is about to be replaced, so it does not count. With a limit of 10, a text of 8
    // and 3 of them selected, 5 are kept: 5 new units fit and 6 do not.
    const std::size_t kept = m_buffer.Text().size() - (m_buffer.SelEnd() - m_buffer.SelStart());
    // The first test must stay first: it keeps the unsigned m_limit - units from wrapping round to
    // a huge number.
    if (units <= m_limit && kept <= m_limit - units)
        return true;
    if (m_manager != nullptr)
        m_manager->SendNotify(this, u"maxtext", 0, 0, false);
    return false;
}

// Handles one typed unit. Input the field does not want returns early, so neither the layout nor
// the window hears of a change.
void CRichEditUI::Typed(char16_t unit) {
    if (m_readOnly)
        return;
    const bool control = KeyHeld(VK_CONTROL);
    if (unit == u'\b' || unit == 0x7F) {
        // Ctrl+Backspace comes as DEL on some systems and as BS with Ctrl held on others.
        m_buffer.Backspace(control || unit == 0x7F);
    } else if (unit == u'\r' || unit == u'\n') {
        // Ctrl+Enter types LF.
        const bool ctrlReturn = control || unit == u'\n';
        // Enter and Ctrl+Enter are allowed separately; whichever was typed, the break is stored as
        // CR.
        if (!m_multiLine || !(ctrlReturn ? m_wantCtrlReturn : m_wantReturn))
            return;
        m_buffer.Replace(u"\r", EditKind::kTyping);
    } else if (unit == u'\t') {
        if (!m_wantTab)
            return;
        m_buffer.Replace(u"\t", EditKind::kTyping);
    } else if (unit >= 0x20) {
        m_buffer.Replace(std::u16string_view(&unit, 1), EditKind::kTyping);
    } else {
        // Other control characters, such as the 0x01 of Ctrl+A, insert nothing: KeyDown carries
        // out the shortcuts.
        return;
    }
    TextChanged();
}

// Looks the key up in two tables: the Ctrl shortcuts first, then the keys that move the caret or
// edit. A key in neither table does nothing here; Backspace, Enter and Tab arrive as characters in
// Typed.
void CRichEditUI::KeyDown(WPARAM key) {
    using E = CRichEditUI;
    const bool control = KeyHeld(VK_CONTROL);
    const bool shift = KeyHeld(VK_SHIFT);
    // Virtual key codes of letters equal the capital letters, so these match whether or not Shift
    // is held.
    static constexpr struct {
        WPARAM key;
        void (*act)(E& edit);
    } kShortcuts[] = {
        {'A', [](E& e) { e.SetSel(0, -1); }}, {'C', [](E& e) { e.Copy(); }},
        {'X', [](E& e) { e.Cut(); }},         {'V', [](E& e) { e.Paste(); }},
        {'Z', [](E& e) { e.Undo(); }},
    };
    // Ctrl with Alt is how AltGr shows itself on many keyboards, where it types characters, so it
    // must not set off a shortcut. Ctrl with a key not listed, such as Ctrl+Left, goes on to the
    // second table.
    if (control && !KeyHeld(VK_MENU)) {
        for (const auto& shortcut : kShortcuts) {
            if (shortcut.key == key) {
                shortcut.act(*this);
                return;
            }
        }
    }
    static constexpr struct {
        WPARAM key;
        void (*press)(E& edit, WPARAM key, bool control, bool shift);
    } kKeys[] = {
        {VK_LEFT, [](E& e, WPARAM k, bool c, bool s) { e.StepCaret(k, c, s); }},
        {VK_RIGHT, [](E& e, WPARAM k, bool c, bool s) { e.StepCaret(k, c, s); }},
        {VK_HOME,
         [](E& e, WPARAM, bool c, bool s) {
             // Without Ctrl this is the start of the displayed line, which in wrapped text may lie
             // in the middle of a paragraph.
             e.PlaceCaret(c ? 0 : e.Layout().LineStart(e.m_buffer.Caret()), s);
         }},
        {VK_END,
         [](E& e, WPARAM, bool c, bool s) {
             e.PlaceCaret(c ? e.m_buffer.Text().size() : e.Layout().LineEnd(e.m_buffer.Caret()), s);
         }},
        {VK_UP, [](E& e, WPARAM k, bool, bool s) { e.MoveLines(k, s); }},
        {VK_DOWN, [](E& e, WPARAM k, bool, bool s) { e.MoveLines(k, s); }},
        {VK_PRIOR, [](E& e, WPARAM k, bool, bool s) { e.MoveLines(k, s); }},
        {VK_NEXT, [](E& e, WPARAM k, bool, bool s) { e.MoveLines(k, s); }},
        {VK_DELETE, [](E& e, WPARAM, bool c, bool s) { e.DeleteKey(c, s); }},
        {VK_INSERT,
         [](E& e, WPARAM, bool c, bool s) {
             // Ctrl+Insert copies and Shift+Insert pastes; with both or neither held the key does
             // nothing.
             if (c && !s)
                 e.Copy();
             else if (s && !c)
                 e.Paste();
         }},
    };
    for (const auto& entry : kKeys) {
        if (entry.key == key) {
            entry.press(*this, key, control, shift);
            return;
        }
    }
}

void CRichEditUI::StepCaret(WPARAM key, bool control, bool shift) {
    m_buffer.MoveCaret(key, control, shift);
    CaretMoved();
}

// Sets the caret, extending the selection when shift is set. CaretMoved has to follow the buffer's
// change, since it scrolls to the place the buffer gives.
void CRichEditUI::PlaceCaret(std::size_t to, bool shift) {
    m_buffer.SetCaret(to, shift);
    CaretMoved();
}

// Up and down a line, or a page, keeping to the column the caret came from.
void CRichEditUI::MoveLines(WPARAM key, bool shift) {
    RichEditLayout& layout = Layout();
    const std::size_t caret = m_buffer.Caret();
    const RichEditLayout::Place place = layout.CaretPlace(caret);
    // A negative m_preferredX means no column is remembered, so the first vertical move takes the
    // caret's own x. Later moves keep it even across shorter lines.
    const int x = m_preferredX >= 0 ? m_preferredX : place.x;
    // A page is the view less one line, so that one line stays in sight, but never less than a
    // line. With lines of 20 pixels, a view of 100 moves by 80 and a view of 10 by 20.
    const int page = std::max(Height(TextRect()) - place.height, place.height);
    const int step = key == VK_UP      ? -place.height
                     : key == VK_DOWN  ? place.height
                     : key == VK_PRIOR ? -page
                                       : page;
    // Aims at the middle of the target line, away from the edges between lines. From a 20-pixel
    // line at y 40, Down aims at 70, the middle of the line at 60, and Up at 30.
    const int y = Sum(place.y + place.height / 2, step);
    std::size_t to = caret;
    // Beyond the first or last line Up and Down leave the caret where it is, while Page Up goes to
    // the start and Page Down to the end.
    if (y < 0)
        to = key == VK_PRIOR ? 0 : caret;
    else if (y >= layout.Height())
        to = key == VK_NEXT ? m_buffer.Text().size() : caret;
    else
        to = layout.PositionAt(x, y);
    // The view moves by the same step as the caret, so the caret keeps its height in the field;
    // CaretMoved then scrolls only if it is still out of view.
    if (key == VK_PRIOR || key == VK_NEXT)
        SetScrollPos(Sum(m_scrollY, step));
    m_buffer.SetCaret(to, shift);
    CaretMoved();
    // Must come after CaretMoved, which forgets the column.
    m_preferredX = x;
}

// Shift+Delete cuts; Delete removes a character, Ctrl+Delete a word.
void CRichEditUI::DeleteKey(bool control, bool shift) {
    if (m_readOnly)
        return;
    // With Ctrl held as well, the key deletes instead of cutting. Shift+Delete without a selection
    // does nothing, because Cut refuses.
    if (shift && !control) {
        Cut();
        return;
    }
    m_buffer.Delete(control);
    TextChanged();
}

// A non-empty selection of an editable field that shows its text owns the primary selection,
// which gives the selected text when another program asks; an empty one lets it go.
void CRichEditUI::UpdatePrimarySelection() {
    const bool offers = m_buffer.HasSelection() && !m_readOnly && !m_password;
    // The callback reads the selection when it is asked, so a field that already owns the primary
    // selection need not claim it again when its selection changes.
    if (offers && !OwnsPrimarySelection(this))
        SetPrimarySelection(this, [this] { return GetSelText(); });
    else if (!offers)
        ReleasePrimarySelection(this);
}

// The text changed: lay it out again and keep the caret in view.
void CRichEditUI::Changed() {
    // Marked stale before anything else, since CaretMoved scrolls by the layout and would
    // otherwise use places of the old text.
    m_layoutValid = false;
    if (ControlAccessible* accessible = FindAccessible())
        accessible->TextChanged();
    CaretMoved();
}

// The text itself changed: the window hears of it at once ("textchanged").
void CRichEditUI::TextChanged() {
    // Runs before the notice, so that a handler asking for the text, the selection or the scroll
    // position finds them settled.
    Changed();
    if (m_manager != nullptr)
        m_manager->SendNotify(this, u"textchanged");
}

// The common last step after the caret, the selection or the text has changed. Callers change the
// buffer first: everything here reads the new state from it.
void CRichEditUI::CaretMoved() {
    if (ControlAccessible* accessible = FindAccessible())
        accessible->CaretMoved();
    UpdatePrimarySelection();
    // Any other move or an edit starts a new column for Up and Down; MoveLines puts its own back
    // after this call.
    m_preferredX = -1;
    ScrollToCaret();
    RestartBlink();
    Invalidate();
}

// Shows the caret at once and starts the blinking period again, so that it stays solid while the
// user types or moves. The timer runs only for a focused, editable field.
void CRichEditUI::RestartBlink() {
    m_caretShown = true;
    m_lastActivity = GetTickCount();
    if (m_manager != nullptr && IsFocused() && !m_readOnly)
        m_manager->SetTimer(this, kBlinkTimer, GetCaretBlinkTime());
}

// One timer step. The manager must be there, which DoEvent checks before it calls.
void CRichEditUI::Blink() {
    // The unsigned difference stays right when the tick count wraps round to zero between the two
    // readings.
    if (!IsFocused() || GetTickCount() - m_lastActivity >= kBlinkForMs) {
        m_manager->KillTimer(this, kBlinkTimer);
        // Set when the timer stops, or the caret could be left in its hidden phase.
        m_caretShown = true;
    } else {
        m_caretShown = !m_caretShown;
    }
    Invalidate();
}

// The field places its own bars: the container's layout of children does not apply.
void CRichEditUI::SetPos(const RECT& rect) {
    CControlUI::SetPos(rect);
    // Needed even when the width stays the same, because a new height may change whether the bar
    // is shown.
    m_layoutValid = false;
    // Holds the old offset to the new range: a taller field has less to scroll.
    SetScrollPos(m_scrollY);
}

// Takes the offsets from the bars; UpdateScrollBars goes the other way and gives the offsets to
// them.
void CRichEditUI::OnScrollBarMoved() {
    if (const CScrollBarUI* bar = GetVerticalScrollBar())
        m_scrollY = bar->GetScrollPos();
    // Wrapped text has no sideways scrolling, so the horizontal bar's position is ignored then.
    if (const CScrollBarUI* bar = GetHorizontalScrollBar(); bar != nullptr && !Wraps())
        m_scrollX = bar->GetScrollPos();
    Invalidate();
}

const FontSpec& CRichEditUI::Font() const {
    // Static because a reference to it is returned, which must outlive the call.
    static const FontSpec kFallback = DefaultUiFont();
    if (m_manager == nullptr)
        return kFallback;
    if (const FontSpec* font = m_font >= 0 ? m_manager->GetFont(m_font) : nullptr)
        return *font;
    return m_manager->GetDefaultFont();
}

// The content less the text padding, before the scroll bars take their share. Layout() starts from
// this rectangle and places the bars in it.
RECT CRichEditUI::ViewRect() const {
    const RECT content = ContentRect();
    RECT view{Sum(content.left, m_textPadding.left), Sum(content.top, m_textPadding.top),
              Sum(content.right, -static_cast<long long>(m_textPadding.right)),
              Sum(content.bottom, -static_cast<long long>(m_textPadding.bottom))};
    // Padding larger than the content gives an empty rectangle instead of a negative size: a left
    // of 10 and a right of 5 become 10 and 10.
    view.right = std::max(view.right, view.left);
    view.bottom = std::max(view.bottom, view.top);
    return view;
}

RECT CRichEditUI::TextRect() const {
    // Called for its effect: the bars must be placed before GetViewRect can tell what room is left
    // for the text.
    Layout();
    return GetViewRect();
}

// A text that can scroll sideways keeps its lines whole, so wrapping needs several lines and no
// horizontal bar.
bool CRichEditUI::Wraps() const {
    return m_multiLine && !m_hScrollBar;
}

// Brings the layout up to date when it is stale or the width has changed, and decides on the way
// whether the vertical bar shows. The two depend on each other: the bar narrows the text, and the
// text's height decides about the bar. It is const so that getters can call it, and most methods
// reach the text's pixels through it.
RichEditLayout& CRichEditUI::Layout() const {
    const RECT view = ViewRect();
    const int width = Width(view);
    if (m_layoutValid && m_layoutWidth == width)
        return m_layout;
    CScrollBarUI* vBar = GetVerticalScrollBar();
    CScrollBarUI* hBar = GetHorizontalScrollBar();
    const bool showH = hBar != nullptr && m_hScrollBar;
    const int viewHeight = Height(view) - (showH ? hBar->Thickness() : 0);
    const int barWidth = std::max(width - (vBar != nullptr ? vBar->Thickness() : 0), 1);
    // A field that has no width yet does not wrap every character onto a line of its own.
    RichEditLayoutOptions options{Font(), width, Wraps() && width > 0, m_password, m_align};
    // The first screen is laid out exactly: a text that fits it is measured whole, and one that
    // does not overflows for sure.
    const auto overflowsWith = [&](bool bar) {
        // Each call leaves m_layout at the width it tried, so the last call must be the one for
        // the bar that is finally shown.
        options.width = bar ? barWidth : width;
        m_layout.Update(m_buffer.Text(), options);
        // One pixel row beyond the view is enough to tell an exact fit from an overflow.
        m_layout.Reveal(0, Sum(viewHeight, 1));
        return m_layout.Height() > viewHeight;
    };
    // Start from the last answer about the bar: a text that overflowed mostly still does.
    const bool autoBar = m_multiLine && vBar != nullptr && !m_vScrollBar;
    // Without a vertical bar there is nothing to show; a bar that is kept shown starts as shown
    // and is never taken back below.
    bool bar = vBar != nullptr && (m_vScrollBar || m_barShown);
    const bool overflows = overflowsWith(bar);
    if (autoBar && bar != overflows) {
        // The answer was wrong, so the text is laid out at the other width. The call stands first
        // in the condition below because it must run even when the bar has just been turned on, or
        // the lines would keep the full width and run under the bar.
        bar = overflows;
        // Without the bar the text may wrap onto more lines and overflow after all.
        if (overflowsWith(bar) && !bar) {
            // The bar wins when each answer contradicts the other, which also ends the search
            // after at most three layouts.
            bar = true;
            overflowsWith(bar);
        }
    }
    m_barShown = bar;
    // Validity and width must be set before the bars are touched: UpdateScrollBars asks
    // GetScrollRange, which comes back through TextRect to Layout() and would otherwise recurse
    // without end.
    m_layoutValid = true;
    m_layoutWidth = width;
    auto* self = const_cast<CRichEditUI*>(this);
    self->PlaceScrollBars(view, bar, showH, SIZE{});
    self->UpdateScrollBars();
    return m_layout;
}

// The bars follow the text as more of it is measured; a bar is repainted only when it changes.
void CRichEditUI::UpdateScrollBars() {
    // The range may rest partly on estimated heights, so this is called again after Reveal has
    // made some of them exact.
    const RECT text = GetViewRect();
    const auto follow = [](CScrollBarUI* bar, int range, int position) {
        if (bar == nullptr)
            return;
        if (bar->GetScrollRange() != range)
            bar->SetScrollRange(range);
        bar->SetScrollPos(position);
    };
    if (CScrollBarUI* bar = GetVerticalScrollBar())
        bar->SetLineSize(m_layout.LineHeight());
    follow(GetVerticalScrollBar(), m_barShown ? GetScrollRange() : 0, m_scrollY);
    follow(GetHorizontalScrollBar(), Wraps() ? 0 : std::max(m_layout.Width() - Width(text), 0),
           m_scrollX);
}

// How far the text can scroll: its height less the view's, so 500 pixels in a view of 200 give
// 300. A single-line field does not scroll vertically. TextRect comes first because it brings
// m_layout up to date.
int CRichEditUI::GetScrollRange() const {
    const RECT text = TextRect();
    return m_multiLine ? std::max(m_layout.Height() - Height(text), 0) : 0;
}

void CRichEditUI::SetScrollPos(int y) {
    const int clamped = std::clamp(y, 0, GetScrollRange());
    if (clamped != m_scrollY) {
        m_scrollY = clamped;
        Invalidate();
    }
    // Done even when the offset stays, since the range may have changed.
    UpdateScrollBars();
}

// Scrolls by the least that brings the caret into view: vertically in a multi-line field, sideways
// when lines do not wrap.
void CRichEditUI::ScrollToCaret() {
    const RECT text = TextRect();
    RichEditLayout& layout = Layout();
    if (m_multiLine) {
        // Laying out the lines now in view may move the caret, which was placed by estimates of
        // the lines above it: settle within a few rounds.
        for (int round = 0; round < 3; ++round) {
            const RichEditLayout::Place place = layout.CaretPlace(m_buffer.Caret());
            // A caret already in view leaves the offset alone. One above the view becomes its top
            // line, one below its bottom line: a line of 20 at y 500 in a view of 200 gives an
            // offset of 320.
            int y = m_scrollY;
            if (place.y < y)
                y = place.y;
            else if (static_cast<long long>(place.y) + place.height >
                     static_cast<long long>(y) + Height(text))
                y = Sum(static_cast<long long>(place.y) + place.height, -Height(text));
            SetScrollPos(y);
            layout.Reveal(m_scrollY, Sum(m_scrollY, Height(text)));
            // The caret did not move when the visible lines were measured, so the offset just set
            // is right.
            if (layout.CaretPlace(m_buffer.Caret()) == place)
                break;
        }
    }
    if (Wraps())
        return;
    const RichEditLayout::Place place = layout.CaretPlace(m_buffer.Caret());
    const int width = Width(text);
    // The extra pixel leaves room for the caret's own stroke. With a width of 100 and the caret at
    // 250, the offset becomes 151 and the caret is drawn at 99, the last visible column.
    if (place.x < m_scrollX)
        m_scrollX = place.x;
    else if (place.x >= static_cast<long long>(m_scrollX) + width)
        m_scrollX = Sum(static_cast<long long>(place.x) - width, 1);
    // The same extra pixel in the upper bound lets the caret show behind the end of the widest
    // line.
    m_scrollX = std::clamp(m_scrollX, 0,
                           std::max(Sum(static_cast<long long>(layout.Width()) - width, 1), 0));
    UpdateScrollBars();
}

// Turns a client point into layout pixels by taking off the text's corner and adding the scroll
// offsets: with the text at 10 and an offset of 30, x 15 becomes 35. A point outside the text
// gives the nearest position.
std::size_t CRichEditUI::PositionAt(POINT point) const {
    const RECT text = TextRect();
    return Layout().PositionAt(Sum(static_cast<long long>(point.x) - text.left, m_scrollX),
                               Sum(static_cast<long long>(point.y) - text.top, m_scrollY));
}

// A drag counts only while the window still has the mouse capture; m_selecting alone may outlast
// it when another window takes the capture.
bool CRichEditUI::HoldsCapture() const {
    return m_selecting && m_manager != nullptr && GetCapture() == m_manager->GetPaintWindow();
}

void CRichEditUI::MouseDown(POINT point, bool doubleClick) {
    const std::size_t at = PositionAt(point);
    if (doubleClick) {
        m_buffer.Select(m_buffer.WordStart(at), m_buffer.WordEnd(at));
    } else {
        m_buffer.SetCaret(at, KeyHeld(VK_SHIFT));
    }
    // From here on mouse moves extend the selection, until the button goes up or the focus is
    // lost.
    m_selecting = true;
    CaretMoved();
}

// True when the field scrolled.
bool CRichEditUI::ScrollByWheel(WPARAM wParam) {
    const int before = m_scrollY;
    // The high word is signed: without the cast to short a turn towards the user would read as a
    // large positive number.
    const auto delta = static_cast<short>(HIWORD(wParam));
    // Multiplied before dividing, so that small turns are not lost. With lines of 20 pixels, a
    // delta of 120 scrolls up by 60 and one of 40 by 20.
    SetScrollPos(m_scrollY - delta * kWheelLines * Layout().LineHeight() / WHEEL_DELTA);
    // At either end the clamped offset stays the same, and DoEvent then passes the wheel on.
    return m_scrollY != before;
}

// True when the right click on the field was announced.
bool CRichEditUI::NotifyRightClick(POINT point) {
    // Nothing is announced during a drag, or when the manager finds another control at the point,
    // such as one lying over the field.
    if (m_manager == nullptr || !IsShown() || !IsEnabled() || !IsMouseEnabled() || HoldsCapture() ||
        m_manager->FindControl(point) != this)
        return false;
    m_manager->SendNotify(this, u"rbtn_richedit", 0, 0, false);
    return true;
}

// As in every X text field: the primary selection goes in where the middle button pressed, read
// before the caret moves (which may end our own selection).
void CRichEditUI::PastePrimarySelection(POINT point) {
    if (!IsEnabled() || m_readOnly)
        return;
    const std::optional<std::u16string> text = GetPrimarySelection();
    if (text && !text->empty()) {
        // The press also drops the selection, so the text is inserted and not put in a selection's
        // place, and PasteFits counts the whole text as kept.
        m_buffer.SetCaret(PositionAt(point));
        const std::u16string units = ToBreaks(*text);
        if (!PasteFits(units.size()))
            return;
        m_buffer.Replace(units);
        TextChanged();
    }
}

// From the keyboard the menu opens at the caret: wParam says so, lParam holds the client point
// under the caret.
void CRichEditUI::NotifyMenuAtCaret() {
    if (m_manager == nullptr || !IsShown() || !IsEnabled() || HoldsCapture())
        return;
    const RECT text = TextRect();
    const RichEditLayout::Place place = Layout().CaretPlace(m_buffer.Caret());
    // From layout pixels back to client ones, the reverse of PositionAt; y is taken at the caret's
    // lower edge so that the menu does not cover its line.
    const int x = Sum(Sum(text.left, -static_cast<long long>(m_scrollX)), place.x);
    const int y = Sum(Sum(text.top, -static_cast<long long>(m_scrollY)),
                      static_cast<long long>(place.y) + place.height);
    m_manager->SendNotify(this, u"rbtn_richedit", kMenuAtCaret, MAKELPARAM(x, y), false);
}

// Cases that return have dealt with the event; those that break let the container handle it as
// well, as it must for focus changes.
void CRichEditUI::DoEvent(TEventUI& event) {
    switch (event.type) {
    case UiEvent::Char:
        Typed(static_cast<char16_t>(event.key));
        return;
    case UiEvent::KeyDown:
        KeyDown(event.key);
        return;
    case UiEvent::ButtonDown:
    case UiEvent::DoubleClick:
        if (IsEnabled())
            MouseDown(event.mouse, event.type == UiEvent::DoubleClick);
        return;
    case UiEvent::MouseMove:
        // Without the capture a move no longer belongs to this field's drag.
        if (m_selecting && HoldsCapture()) {
            m_buffer.SetCaret(PositionAt(event.mouse), true);
            CaretMoved();
        }
        return;
    case UiEvent::ButtonUp:
        m_selecting = false;
        return;
    case UiEvent::ScrollWheel:
        // With nothing to scroll that way the wheel goes on to the field's parents.
        if (!ScrollByWheel(event.wParam))
            CControlUI::DoEvent(event);
        return;
    case UiEvent::RButtonUp:
        if (NotifyRightClick(event.mouse))
            return;
        break;
    case UiEvent::SetFocus:
        RestartBlink();
        break;
    case UiEvent::MButtonDown:
        PastePrimarySelection(event.mouse);
        return;
    case UiEvent::ContextMenu:
        NotifyMenuAtCaret();
        return;
    case UiEvent::KillFocus:
        m_selecting = false;
        // Removes the system caret that DoPaint creates for the input method; the caret the user
        // sees is drawn by the field itself.
        DestroyCaret();
        if (m_manager != nullptr)
            m_manager->KillTimer(this, kBlinkTimer);
        break;
    case UiEvent::Timer:
        if (event.wParam == kBlinkTimer && m_manager != nullptr)
            Blink();
        return;
    default:
        break;
    }
    CContainerUI::DoEvent(event);
}

// The field's own ground covers the container's background colour unless the field is transparent.
void CRichEditUI::PaintBkColor(RenderTarget& target) {
    CContainerUI::PaintBkColor(target);
    if (!m_transparent)
        target.FillRect(ContentRect(), kOwnBackground);
}

void CRichEditUI::PaintStatusImage(RenderTarget& target) {
    DrawStateImages(target);
}

// Paints in layers: the container draws the background and the bars, then the text goes on top,
// and the caret last. The pixels are locked only after the container has finished with the device
// context.
void CRichEditUI::DoPaint(HDC dc, const RECT& paintArea) {
    // Measure what shows before the bars are drawn, so that they stand for it.
    RichEditLayout& measured = Layout();
    // Measuring can replace estimated heights with exact ones and so change the scroll range.
    measured.Reveal(m_scrollY, Sum(m_scrollY, Height(GetViewRect())));
    UpdateScrollBars();
    CContainerUI::DoPaint(dc, paintArea);
    RECT area{};
    if (!IntersectRect(&area, &paintArea, &m_rect))
        return;
    pixels::DcPixelLock lock(dc);
    const auto& pixels = lock.Pixels();
    if (!pixels)
        return;
    RichEditLayout& layout = Layout();
    const RECT text = TextRect();
    RECT textArea{};
    if (IntersectRect(&textArea, &area, &text)) {
        render::SurfacePtr surface{cairo_image_surface_create_for_data(
            pixels->bits, CAIRO_FORMAT_ARGB32, pixels->width, pixels->height, pixels->stride)};
        // Lets the drawing below use layout pixels on a scaled bitmap: at scale 2, x 10 lands on
        // bitmap column 20.
        cairo_surface_set_device_scale(surface.get(), pixels->scale, pixels->scale);
        render::CairoPtr cr{cairo_create(surface.get())};
        cairo_rectangle(cr.get(), textArea.left, textArea.top, textArea.right - textArea.left,
                        textArea.bottom - textArea.top);
        // Keeps scrolled text off the padding and the bars, and tells Draw which lines it needs to
        // draw.
        cairo_clip(cr.get());
        const int x = Sum(text.left, -static_cast<long long>(m_scrollX));
        const int y = Sum(text.top, -static_cast<long long>(m_scrollY));
        if (m_buffer.Text().empty() && !m_placeholder.empty()) {
            // A layout of its own, so that the placeholder does not disturb the blocks kept for
            // the field's text. It is never masked, even in a password field.
            RichEditLayout hint;
            hint.Update(m_placeholder,
                        RichEditLayoutOptions{Font(), Width(text), m_multiLine, false, m_align});
            hint.Draw(cr.get(), x, y, m_placeholderColour, 0, 0, SelectionLook{});
        } else {
            // Without the focus the selection stays in sight, dimmed.
            const SelectionLook look = IsFocused()
                                           ? SelectionLook{kSelectionBack, kSelectionText, true}
                                           : SelectionLook{kInactiveSelectionBack, 0, false};
            layout.Draw(cr.get(), x, y, m_textColour, m_buffer.SelStart(), m_buffer.SelEnd(), look);
        }
        if (IsFocused() && !m_readOnly && m_manager != nullptr) {
            // Where the input method shows what is being composed.
            const RichEditLayout::Place place = layout.CaretPlace(m_buffer.Caret());
            CreateCaret(m_manager->GetPaintWindow(), nullptr, 1, place.height);
            SetCaretPos(x + place.x, y + place.y);
        }
        // m_caretShown is the blink phase, which Blink turns over and RestartBlink sets.
        if (IsFocused() && !m_readOnly && m_caretShown) {
            const RichEditLayout::Place place = layout.CaretPlace(m_buffer.Caret());
            render::SetOpaqueSource(cr.get(), m_textColour);
            cairo_rectangle(cr.get(), static_cast<double>(x) + place.x,
                            static_cast<double>(y) + place.y, 1, place.height);
            cairo_fill(cr.get());
        }
        // Cairo may hold drawing back, so it is flushed before the lock reports the area as
        // changed. The surface only borrows the pixels and is gone at the end of this scope, while
        // the lock still stands.
        cairo_surface_flush(surface.get());
    }
    lock.Changed(area);
}

namespace {

// Value readers of the rich edit's attributes.
bool IsTrue(std::u16string_view value) {
    return value == u"true";
}
// The reverse default: anything but the exact word "false" turns the option on, even an empty
// value.
bool IsNotFalse(std::u16string_view value) {
    return value != u"false";
}
int FontId(std::u16string_view value) {
    return ParseInt(value).value;
}
DWORD Colour(std::u16string_view value) {
    return ParseColour(value, LeadingBlanks::kSkipped);
}
// Passes the value through, so that text attributes fit the parser and setter pattern of Apply.
std::u16string_view Text(std::u16string_view value) {
    return value;
}
// Each word found overrides the one before, as the label's "align" reads.
TextAlign Align(std::u16string_view value) {
    TextAlign align = TextAlign::kLeft;
    // The order is that of this list, not of the value: "right left" still gives right. With none
    // of the words the text stays on the left.
    for (const auto& [word, found] :
         {std::pair{u"left", TextAlign::kLeft}, std::pair{u"center", TextAlign::kCenter},
          std::pair{u"right", TextAlign::kRight}})
        if (value.find(word) != std::u16string_view::npos)
            align = found;
    return align;
}

// Joins a parser and a setter, both fixed at compile time, into one plain function. That lets the
// attribute table be a constant array of names and function pointers.
template <auto Parse, auto Set> void Apply(CRichEditUI& edit, std::u16string_view value) {
    (edit.*Set)(Parse(value));
}

using Row = AttributeRow<CRichEditUI>;
constexpr NameMatch kExact = NameMatch::kExact;

// Every other name goes to the container's attributes.
constexpr Row kAttributes[] = {
    {u"text", Apply<Text, &CRichEditUI::SetText>},
    {u"vscrollbar", Apply<IsTrue, &CRichEditUI::SetVScrollBar>, kExact, BaseToo::kYes},
    {u"hscrollbar", Apply<IsTrue, &CRichEditUI::SetHScrollBar>, kExact, BaseToo::kYes},
    {u"wanttab", Apply<IsTrue, &CRichEditUI::SetWantTab>},
    {u"wantreturn", Apply<IsTrue, &CRichEditUI::SetWantReturn>},
    {u"wantctrlreturn", Apply<IsTrue, &CRichEditUI::SetWantCtrlReturn>},
    {u"transparent", Apply<IsTrue, &CRichEditUI::SetTransparent>},
    {u"multiline", Apply<IsNotFalse, &CRichEditUI::SetMultiLine>},
    {u"readonly", Apply<IsTrue, &CRichEditUI::SetReadOnly>},
    {u"password", Apply<IsTrue, &CRichEditUI::SetPassword>},
    {u"align", Apply<Align, &CRichEditUI::SetAlign>},
    {u"font", Apply<FontId, &CRichEditUI::SetFont>},
    {u"textcolor", Apply<Colour, &CRichEditUI::SetTextColor>},
    {u"textpadding", Apply<ParseRect, &CRichEditUI::SetTextPadding>},
    {u"placeholder", Apply<Text, &CRichEditUI::SetPlaceholder>},
    {u"placeholdercolor", Apply<Colour, &CRichEditUI::SetPlaceholderColor>},
    // Accepted and kept as custom values: the caret is always kept in view, and the field
    // holds plain text.
    {u"autovscroll", nullptr, kExact, BaseToo::kYes},
    {u"autohscroll", nullptr, kExact, BaseToo::kYes},
    {u"rich", nullptr, kExact, BaseToo::kYes},
};

} // namespace

// The span points into the constant table, so it stays valid for the whole run.
std::span<const AttributeRow<CRichEditUI>> CRichEditUI::AttributeRows() {
    return kAttributes;
}

void CRichEditUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    // The container gets the name when ApplyAttribute does not report it as done.
    if (!ApplyAttribute(AttributeRows(), *this, name, value))
        CContainerUI::SetAttribute(name, value);
}

} // namespace DuiLib
