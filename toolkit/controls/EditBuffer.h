// The text, caret, selection and undo history of an editable control.
#pragma once

#include "platform/win32.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace DuiLib {

// How an edit joins the undo history: typed characters that follow each other are undone as
// one step; every other edit is a step of its own.
enum class EditKind { kTyping, kOther };

class EditBuffer {
public:
    const std::u16string& Text() const { return m_text; }
    // Replaces the text; the caret goes to its end and the undo history is dropped.
    void SetText(std::u16string_view text);

    std::size_t Caret() const { return m_caret; }
    std::size_t Anchor() const { return m_anchor; }
    std::size_t SelStart() const { return std::min(m_caret, m_anchor); }
    std::size_t SelEnd() const { return std::max(m_caret, m_anchor); }
    bool HasSelection() const { return m_caret != m_anchor; }
    std::u16string_view Selection() const;
    // Positions are held to the text and moved off the middle of a surrogate pair.
    void Select(std::size_t anchor, std::size_t caret);
    // With extend the anchor stays where it is, so the selection grows or shrinks.
    void SetCaret(std::size_t at, bool extend = false);
    void SelectAll() { Select(0, m_text.size()); }

    // Replaces the selection (or inserts at the caret) and puts the caret after the new units.
    void Replace(std::u16string_view units, EditKind kind = EditKind::kOther);
    void Insert(std::u16string_view units) { Replace(units, EditKind::kTyping); }
    // Deletes the selection, or else the character (with word: up to the word boundary) before
    // or after the caret.
    void Backspace(bool word = false);
    void Delete(bool word = false);

    bool CanUndo() const { return !m_undo.empty(); }
    // Takes back the last step; false when there is none.
    bool Undo();

    // VK_LEFT, VK_RIGHT (with word: by words), VK_HOME, VK_END (the whole text); false for any
    // other key.
    bool MoveCaret(win32::WPARAM key, bool word = false, bool extend = false);

    // Where the word around at begins and ends (a run of letters and digits, of blanks, or one
    // other character), for double clicks.
    std::size_t WordStart(std::size_t at) const;
    std::size_t WordEnd(std::size_t at) const;
    // Word boundaries for Ctrl with the arrows and the deleting keys.
    std::size_t PreviousWord(std::size_t at) const;
    std::size_t NextWord(std::size_t at) const;
    std::size_t PreviousChar(std::size_t at) const;
    std::size_t NextChar(std::size_t at) const;

private:
    struct Step {
        std::size_t at;
        std::u16string removed;
        std::u16string inserted;
        std::size_t anchorBefore;
        std::size_t caretBefore;
        EditKind kind;
    };
    void Erase(std::size_t from, std::size_t to);
    std::size_t Snap(std::size_t at) const;

    std::u16string m_text;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    std::vector<Step> m_undo;
    bool m_typingOpen = false; // the last step may take further typed characters
};

} // namespace DuiLib
