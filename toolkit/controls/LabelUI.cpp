// The label: a control with text placement flags; keeps GDI+ started while it lives.
#include "toolkit/controls/LabelUI.h"

namespace DuiLib {

using namespace win32;

CLabelUI::CLabelUI() {
    const Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok)
        m_gdiplusToken = 0;
}

CLabelUI::~CLabelUI() {
    if (m_gdiplusToken != 0)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

void CLabelUI::SetTextStyle(UINT style) {
    m_textStyle = style;
    Invalidate();
}

void CLabelUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"wordbreak" || name == u"multiline") {
        if (value == u"true")
            m_textStyle = (m_textStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
        else
            m_textStyle |= DT_SINGLELINE;
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

} // namespace DuiLib
