// Deferred notices: a command posts its text to the main window, and the window opens a timed
// notice when its message loop takes it.
#include "app/MainWnd.h"

#include "platform/core/Translation.h"

#include <algorithm>
#include <memory>

using namespace win32;

void MainWnd::PostNotice(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    // Copied character for character: a "%" in the text stays as it is.
    auto buffer = std::make_unique<char16_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer.get());
    if (PostMessageW(m_hwnd, WM_NOTICE, 0, reinterpret_cast<LPARAM>(buffer.get())))
        buffer.release(); // the message owns it now
}

void MainWnd::PostTooLongNotice() {
    if (m_tooLongNoticeQueued ||
        (IsWindow(m_tooLongNoticeWindow) && IsWindowVisible(m_tooLongNoticeWindow)))
        return;
    m_tooLongNoticeQueued = true;
    PostNotice(translation::Translate(kTooLongNotice));
}

void MainWnd::ShowNotice(LPARAM lParam) {
    const std::unique_ptr<char16_t[]> buffer(reinterpret_cast<char16_t*>(lParam));
    if (buffer == nullptr)
        return;
    const bool tooLong =
        std::u16string_view(buffer.get()) == translation::Translate(kTooLongNotice);
    if (tooLong)
        m_tooLongNoticeQueued = false;
    // A notice of its own, not owned by the main window.
    if (DuiLib::Toast* toast = DuiLib::Toast::Open(nullptr, buffer.get(), DuiLib::ToastTimed)) {
        if (tooLong)
            m_tooLongNoticeWindow = toast->GetHWND();
        toast->Run();
    }
}
