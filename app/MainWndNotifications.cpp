// The main window's first look at every notification: focus changes and edits of the field
// rebuild the picture, links open with the shell, everything else goes on to the window base.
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
