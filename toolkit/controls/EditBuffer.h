// The text and caret of an editable control, edited by typed characters and caret keys.
#pragma once

#include "platform/win32.h"

#include <string>
#include <string_view>

namespace DuiLib {

class EditBuffer {
public:
    const std::u16string& Text() const { return m_text; }
    // Replaces the text; the caret goes to its end.
    void SetText(std::u16string_view text);
    std::size_t Caret() const { return m_caret; }

    void Insert(std::u16string_view units);
    void Backspace();
    void Delete();
    // VK_LEFT, VK_RIGHT, VK_HOME, VK_END; false for any other key.
    bool MoveCaret(win32::WPARAM key);

private:
    std::size_t UnitsBefore(std::size_t at) const;
    std::size_t UnitsAfter(std::size_t at) const;

    std::u16string m_text;
    std::size_t m_caret = 0;
};

} // namespace DuiLib
