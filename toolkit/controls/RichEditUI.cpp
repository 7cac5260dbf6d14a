// The rich-edit field: holds its text with paragraph marks, answered with CR LF line breaks.
#include "toolkit/controls/RichEditUI.h"

namespace DuiLib {

using namespace win32;

std::u16string CRichEditUI::GetText() const {
    std::u16string text;
    text.reserve(m_buffer.Text().size());
    for (const char16_t unit : m_buffer.Text()) {
        text += unit;
        if (unit == u'\r')
            text += u'\n';
    }
    return text;
}

void CRichEditUI::SetText(std::u16string_view text) {
    std::u16string marks;
    marks.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'\r' || unit == u'\n') {
            if (!m_multiLine)
                break;
            marks += u'\r';
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            marks += unit;
        }
    }
    m_buffer.SetText(marks);
    Invalidate();
}

void CRichEditUI::Typed(char16_t unit) {
    if (m_readOnly)
        return;
    if (unit == u'\b') {
        m_buffer.Backspace();
    } else if (unit == u'\r') {
        if (!m_multiLine || !m_wantReturn)
            return;
        m_buffer.Insert(u"\r");
    } else if (unit == u'\t') {
        if (!m_wantTab)
            return;
        m_buffer.Insert(u"\t");
    } else if (unit >= 0x20 && unit != 0x7F) {
        m_buffer.Insert(std::u16string_view(&unit, 1));
    } else {
        return;
    }
    Invalidate();
}

void CRichEditUI::DoEvent(TEventUI& event) {
    if (event.type == UiEvent::Char) {
        Typed(static_cast<char16_t>(event.key));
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
    CContainerUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"text")
        SetText(value);
    else if (name == u"readonly")
        SetReadOnly(value == u"true");
    else if (name == u"multiline")
        SetMultiLine(value != u"false");
    else if (name == u"wanttab")
        m_wantTab = value == u"true";
    else if (name == u"wantreturn")
        m_wantReturn = value == u"true";
    else
        CContainerUI::SetAttribute(name, value);
}

} // namespace DuiLib
