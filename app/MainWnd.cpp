// The main window: its skin settings, binding its controls, and the end of the program.
#include "app/MainWnd.h"
#include "app/QrImage.h"
#include "app/ResourceIds.h"

#include <memory>

using namespace win32;

MainWnd::MainWnd() {
    DuiLib::Toast::Registry().toastResourceId = static_cast<int>(kSkinResourceId);
    m_pictureCacheName = u"MainWnd_bkimg.bmp";
}

MainWnd::~MainWnd() = default;

std::u16string MainWnd::WindowClassName() const {
    return u"MainWnd";
}

DuiLib::UiString MainWnd::SkinFolder() const {
    return u"skin/Vellora";
}

DuiLib::UiString MainWnd::SkinFile() const {
    return u"QrcodeWnd.xml";
}

const char* MainWnd::SkinPassword() const {
    return VELLORA_SKIN_PASSWORD;
}

int MainWnd::SkinSource() const {
    return DuiLib::FromPackageResource;
}

LPCWSTR MainWnd::SkinResourceId() const {
    return MAKEINTRESOURCEW(kSkinResourceId);
}

void MainWnd::OnSkinReady() {
    m_textField = dynamic_cast<DuiLib::CRichEditUI*>(m_paintManager.FindControl(u"qrcode_content"));
    m_pictureLabel = dynamic_cast<DuiLib::CLabelUI*>(m_paintManager.FindControl(u"qrcode_img"));
    if (m_pictureLabel != nullptr)
        m_skinPicture = m_pictureLabel->GetBkImage();
    SetTopmost(true);
    // The skin shows the window on top; a desktop that cannot keep it there gets the other look.
    RefreshTopmostButton();
    DragAcceptFiles(m_hwnd, TRUE);
    if (m_textField != nullptr) {
        // A paste longer than any code can hold is refused before the field takes its memory.
        m_textField->SetLimitText(kMaxQrTextBytes);
        m_textField->SetFocus();
    }
    DescribePicture();
}

LRESULT MainWnd::HandleDestroy(UINT, WPARAM, LPARAM, bool&) {
    PostQuitMessage(0);
    m_paintManager.RemoveImage(m_pictureCacheName, false);
    m_currentPicture = nullptr;
    DropPendingNotices();
    return 0;
}

// The messages of a destroyed window are dropped: the notice texts they carry are freed here.
void MainWnd::DropPendingNotices() {
    MSG msg{};
    while (PeekMessageW(&msg, m_hwnd, WM_NOTICE, WM_NOTICE, PM_REMOVE)) {
        // The quit message passes every filter: it goes back for the loops.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        std::unique_ptr<char16_t[]>(reinterpret_cast<char16_t*>(msg.lParam)).reset();
    }
}

LRESULT MainWnd::HandleOtherMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (msg == WM_NOTICE)
        ShowNotice(lParam);
    if (msg == WM_DROPFILES) {
        TakeDroppedFiles(reinterpret_cast<HDROP>(wParam));
        handled = true;
        return 0;
    }
    if (msg == WM_KEYDOWN && wParam == 'V' && GetKeyState(VK_CONTROL) < 0 && PasteImage()) {
        handled = true;
        return 0;
    }
    return Wnd::HandleOtherMessage(msg, wParam, lParam, handled);
}
