// The main window's buttons: finding a QR code on the screen, the export commands, and then the
// caption buttons of the window base.
#include "app/DecoderRunner.h"
#include "app/MainWnd.h"

#include "platform/core/Translation.h"

using namespace win32;

void MainWnd::HandleClick(DuiLib::TNotifyUI& msg) {
    const std::u16string name = msg.sender != nullptr ? msg.sender->GetName() : std::u16string();
    const std::u16string text = m_textField != nullptr ? m_textField->GetText() : std::u16string();

    if (name == u"detect_qrcode") {
        // Hidden, so that the decoder does not find the window's own picture.
        ShowWindow(m_hwnd, SW_HIDE);
        std::u16string commandLine =
            m_decoderCommandLine.empty() ? DecoderCommandLine() : m_decoderCommandLine;
        const std::u16string decoded =
            commandLine.empty() ? std::u16string() : CaptureProcessOutput(commandLine.data());
        if (!decoded.empty())
            ShowWindow(m_hwnd, SW_SHOWNORMAL);
        TakeDecodedText(decoded);
        ShowWindow(m_hwnd, SW_SHOWNORMAL);
        return;
    }

    const bool needsText = name == u"copy_text" || name == u"copy_img" || name == u"save_img";
    if (needsText && text.empty()) {
        PostNotice(translation::Translate(u"请输入文本"));
    } else if (name == u"copy_text") {
        CopyText(text);
    } else if (name == u"copy_img") {
        CopyPicture();
    } else if (name == u"save_img") {
        SavePicture();
    }
    Wnd::HandleClick(msg);
}
