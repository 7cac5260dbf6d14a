// The one-line edit field.
#include "toolkit/controls/EditUI.h"

namespace DuiLib {

using namespace win32;

void CEditUI::SetText(std::u16string_view text) {
    // One line: a pasted line break ends the text.
    m_buffer.SetText(text.substr(0, text.find_first_of(u"\r\n")));
    Invalidate();
}

void CEditUI::DoEvent(TEventUI& event) {
    if (event.type == UiEvent::Char) {
        const auto unit = static_cast<char16_t>(event.key);
        if (m_readOnly)
            return;
        if (unit == u'\b')
            m_buffer.Backspace();
        else if (unit >= 0x20 && unit != 0x7F)
            m_buffer.Insert(std::u16string_view(&unit, 1));
        else
            return;
        Invalidate();
        return;
    }
    if (event.type == UiEvent::KeyDown) {
        if (event.key == VK_DELETE && !m_readOnly)
            m_buffer.Delete();
        else if (!m_buffer.MoveCaret(event.key))
            return;
        Invalidate();
        return;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"text")
        SetText(value);
    else if (name == u"readonly")
        SetReadOnly(value == u"true");
    else
        CLabelUI::SetAttribute(name, value);
}

} // namespace DuiLib
