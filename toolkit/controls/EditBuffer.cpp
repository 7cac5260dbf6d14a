// The text, caret, selection and undo history of an editable control.
#include "toolkit/controls/EditBuffer.h"

#include <algorithm>

namespace DuiLib {

namespace {

// A character beyond U+FFFF takes two units, high then low: U+1F600 is D83D DE00. The editing code
// must not split such a pair.
bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Neighbouring units of one class form a run that the word movements cross in one go, except for
// line breaks, which are handled singly.
enum class CharClass { kBlank, kWord, kPunctuation, kBreak };

CharClass ClassOf(char16_t unit) {
    if (unit == u'\r' || unit == u'\n')
        return CharClass::kBreak;
    // Tabs and other control units count as blanks, line breaks having been sorted out above. The
    // wide space 0x3000 must be tested before the punctuation range below, which includes it.
    if (unit <= 0x20 || unit == 0x3000 || unit == 0xA0)
        return CharClass::kBlank;
    if ((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
        (unit >= u'a' && unit <= u'z') || unit == u'_')
        return CharClass::kWord;
    if (unit < 0x80)
        return CharClass::kPunctuation;
    // CJK and full-width punctuation break words as ASCII punctuation does.
    if ((unit >= 0x3000 && unit <= 0x303F) || (unit >= 0xFF00 && unit <= 0xFF0F) ||
        (unit >= 0xFF1A && unit <= 0xFF20))
        return CharClass::kPunctuation;
    // Surrogates end up here too, so both halves of a pair share a class and no run ends between
    // them.
    return CharClass::kWord;
}

} // namespace

// The undo steps hold offsets into the old text, so they cannot outlive it.
void EditBuffer::SetText(std::u16string_view text) {
    m_text = text;
    m_caret = m_anchor = m_text.size();
    m_undo.clear();
    m_typingOpen = false;
}

std::u16string_view EditBuffer::Selection() const {
    return std::u16string_view(m_text).substr(SelStart(), SelEnd() - SelStart());
}

// The caret never stops inside a surrogate pair.
std::size_t EditBuffer::Snap(std::size_t at) const {
    at = std::min(at, m_text.size());
    // In D83D DE00 position 1 lies between the halves and moves back to 0. An unpaired low
    // surrogate is left alone.
    if (at > 0 && at < m_text.size() && IsLowSurrogate(m_text[at]) &&
        IsHighSurrogate(m_text[at - 1]))
        --at;
    return at;
}

void EditBuffer::Select(std::size_t anchor, std::size_t caret) {
    m_anchor = Snap(anchor);
    m_caret = Snap(caret);
    m_typingOpen = false;
}

// With extend the anchor stays and the selection grows or shrinks. Either way the typing run ends,
// so the next typed unit starts a new undo step.
void EditBuffer::SetCaret(std::size_t at, bool extend) {
    m_caret = Snap(at);
    if (!extend)
        m_anchor = m_caret;
    m_typingOpen = false;
}

void EditBuffer::Replace(std::u16string_view units, EditKind kind) {
    const std::size_t at = SelStart();
    const std::size_t end = SelEnd();
    if (units.empty() && at == end)
        return;
    // Typing joins the last step only if nothing is selected and the caret is right where that
    // step's insertion ended. Typing a, b, c from position 0 leaves one step with "abc", which a
    // single undo removes.
    const bool joins = kind == EditKind::kTyping && m_typingOpen && at == end && !m_undo.empty() &&
                       m_undo.back().kind == EditKind::kTyping &&
                       m_undo.back().at + m_undo.back().inserted.size() == at;
    if (joins) {
        m_undo.back().inserted += units;
    } else {
        // The step has to be recorded before the text changes, because it copies the removed units
        // and the old selection.
        m_undo.push_back(Step{at, std::u16string(m_text.substr(at, end - at)),
                              std::u16string(units), m_anchor, m_caret, kind});
    }
    m_text.replace(at, end - at, units);
    m_caret = m_anchor = at + units.size();
    m_typingOpen = kind == EditKind::kTyping;
}

// The range is selected first and then replaced by nothing, so an undo restores it as selected. An
// empty range, such as Backspace at position 0, changes nothing and adds no step.
void EditBuffer::Erase(std::size_t from, std::size_t to) {
    if (from >= to)
        return;
    m_anchor = from;
    m_caret = to;
    Replace({}, EditKind::kOther);
}

void EditBuffer::Backspace(bool word) {
    if (HasSelection())
        Replace({}, EditKind::kOther);
    else
        Erase(word ? PreviousWord(m_caret) : PreviousChar(m_caret), m_caret);
}

void EditBuffer::Delete(bool word) {
    if (HasSelection())
        Replace({}, EditKind::kOther);
    else
        Erase(m_caret, word ? NextWord(m_caret) : NextChar(m_caret));
}

// Steps are undone newest first, so each offset again fits the text it was recorded for. The step
// is dropped, leaving nothing to redo.
bool EditBuffer::Undo() {
    if (m_undo.empty())
        return false;
    const Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_text.replace(step.at, step.inserted.size(), step.removed);
    m_anchor = std::min(step.anchorBefore, m_text.size());
    m_caret = std::min(step.caretBefore, m_text.size());
    m_typingOpen = false;
    return true;
}

std::size_t EditBuffer::PreviousChar(std::size_t at) const {
    if (at == 0)
        return 0;
    if (at >= 2 && IsLowSurrogate(m_text[at - 1]) && IsHighSurrogate(m_text[at - 2]))
        return at - 2;
    return at - 1;
}

std::size_t EditBuffer::NextChar(std::size_t at) const {
    if (at >= m_text.size())
        return m_text.size();
    if (at + 1 < m_text.size() && IsHighSurrogate(m_text[at]) && IsLowSurrogate(m_text[at + 1]))
        return at + 2;
    return at + 1;
}

// In "foo  bar" the caret goes from 8 to 5, then over the blanks to 0. A line break is crossed as
// a single unit.
std::size_t EditBuffer::PreviousWord(std::size_t at) const {
    at = Snap(at);
    while (at > 0 && ClassOf(m_text[at - 1]) == CharClass::kBlank)
        --at;
    if (at == 0)
        return 0;
    const CharClass kind = ClassOf(m_text[at - 1]);
    if (kind == CharClass::kBreak)
        return at - 1;
    while (at > 0 && ClassOf(m_text[at - 1]) == kind)
        --at;
    return Snap(at);
}

// Unlike PreviousWord, the blanks are skipped after the run, so both directions stop at word
// starts: in "foo  bar" 0 leads to 5.
std::size_t EditBuffer::NextWord(std::size_t at) const {
    at = Snap(at);
    if (at >= m_text.size())
        return m_text.size();
    const CharClass kind = ClassOf(m_text[at]);
    if (kind == CharClass::kBreak)
        return at + 1;
    while (at < m_text.size() && ClassOf(m_text[at]) == kind)
        ++at;
    while (at < m_text.size() && ClassOf(m_text[at]) == CharClass::kBlank)
        ++at;
    return at;
}

std::size_t EditBuffer::WordStart(std::size_t at) const {
    at = Snap(at);
    // At the end of the text or of a line, the word to the left is meant: position 3 of "foo"
    // gives 0. An empty line has none, and the position is returned as it is.
    if (at >= m_text.size() || ClassOf(m_text[at]) == CharClass::kBreak) {
        if (at == 0 || ClassOf(m_text[at - 1]) == CharClass::kBreak)
            return at;
        --at;
    }
    const CharClass kind = ClassOf(m_text[at]);
    if (kind == CharClass::kPunctuation)
        return Snap(at);
    while (at > 0 && ClassOf(m_text[at - 1]) == kind)
        --at;
    return at;
}

// Starting from WordStart makes both ends describe the same word. Punctuation is taken one
// character at a time, and on an empty line both ends are equal.
std::size_t EditBuffer::WordEnd(std::size_t at) const {
    std::size_t start = WordStart(at);
    if (start >= m_text.size() || ClassOf(m_text[start]) == CharClass::kBreak)
        return start;
    const CharClass kind = ClassOf(m_text[start]);
    if (kind == CharClass::kPunctuation)
        return NextChar(start);
    while (start < m_text.size() && ClassOf(m_text[start]) == kind)
        ++start;
    return start;
}

// False means the key is not a caret key. A known key returns true even when the caret is already
// at the edge and stays put.
bool EditBuffer::MoveCaret(win32::WPARAM key, bool word, bool extend) {
    std::size_t to = m_caret;
    switch (key) {
    case win32::VK_LEFT:
        // Without Shift a selection collapses to its near end.
        if (HasSelection() && !extend && !word)
            to = SelStart();
        else
            to = word ? PreviousWord(m_caret) : PreviousChar(m_caret);
        break;
    case win32::VK_RIGHT:
        if (HasSelection() && !extend && !word)
            to = SelEnd();
        else
            to = word ? NextWord(m_caret) : NextChar(m_caret);
        break;
    // Home and End go to the ends of the whole text, not of a line.
    case win32::VK_HOME:
        to = 0;
        break;
    case win32::VK_END:
        to = m_text.size();
        break;
    default:
        return false;
    }
    SetCaret(to, extend);
    return true;
}

} // namespace DuiLib
