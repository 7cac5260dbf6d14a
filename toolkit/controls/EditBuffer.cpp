// The text and caret of an editable control, edited by typed characters and caret keys.
#include "toolkit/controls/EditBuffer.h"

namespace DuiLib {

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void EditBuffer::SetText(std::u16string_view text) {
    m_text = text;
    m_caret = m_text.size();
}

void EditBuffer::Insert(std::u16string_view units) {
    m_text.insert(m_caret, units);
    m_caret += units.size();
}

// A surrogate pair is one character: the caret never stops inside it.
std::size_t EditBuffer::UnitsBefore(std::size_t at) const {
    if (at == 0)
        return 0;
    if (at >= 2 && IsLowSurrogate(m_text[at - 1]) && IsHighSurrogate(m_text[at - 2]))
        return 2;
    return 1;
}

std::size_t EditBuffer::UnitsAfter(std::size_t at) const {
    if (at >= m_text.size())
        return 0;
    if (at + 1 < m_text.size() && IsHighSurrogate(m_text[at]) && IsLowSurrogate(m_text[at + 1]))
        return 2;
    return 1;
}

void EditBuffer::Backspace() {
    const std::size_t count = UnitsBefore(m_caret);
    m_caret -= count;
    m_text.erase(m_caret, count);
}

void EditBuffer::Delete() {
    m_text.erase(m_caret, UnitsAfter(m_caret));
}

bool EditBuffer::MoveCaret(win32::WPARAM key) {
    switch (key) {
    case win32::VK_LEFT:
        m_caret -= UnitsBefore(m_caret);
        return true;
    case win32::VK_RIGHT:
        m_caret += UnitsAfter(m_caret);
        return true;
    case win32::VK_HOME:
        m_caret = 0;
        return true;
    case win32::VK_END:
        m_caret = m_text.size();
        return true;
    default:
        return false;
    }
}

} // namespace DuiLib
