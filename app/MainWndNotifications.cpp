// The main window's first look at every notification: focus changes and edits of the field
// rebuild the picture, a paste too long for a code is announced, links open with the shell,
// everything else goes on to the window base.
#include "app/MainWnd.h"

#include "toolkit/controls/TextUI.h"

using namespace win32;

void MainWnd::ReceiveNotification(DuiLib::TNotifyUI& msg) {
    if (msg.type == u"killfocus") {
        BuildQrImage();
        if (msg.sender == m_textField && FieldTextTooLong())
            PostTooLongNotice();
    }
    if (msg.type == u"textchanged" && msg.sender == m_textField)
        FollowFieldText();
    // A paste longer than any code holds is refused by the field: said as the rebuild says it.
    if (msg.type == u"maxtext" && msg.sender == m_textField) {
        PostTooLongNotice();
        return;
    }
    if (msg.type == u"link") {
        auto* text = dynamic_cast<DuiLib::CTextUI*>(msg.sender);
        if (text != nullptr) {
            if (const std::u16string* target = text->GetLinkContent(0))
                ShellExecuteW(nullptr, u"open", target->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }
        return;
    }
    Wnd::ReceiveNotification(msg);
}
