// Fuzzes a whole skin: markup built into a window of the headless desktop with its resources
// and window attributes, laid out and painted, then the window destroyed.
#include "toolkit/core/UIString.h"
#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintManagerUI.h"

#include "platform/drivers/headless/Desktop.h"

#include <cstddef>
#include <cstdint>

namespace {

// Finds the manager through the window's user data. The pointer is null while the window is being
// created and again when it is destroyed, and messages then get default handling.
win32::LRESULT Procedure(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam,
                         win32::LPARAM lParam) {
    auto* manager = reinterpret_cast<DuiLib::CPaintManagerUI*>(
        win32::GetWindowLongPtrW(hwnd, win32::GWLP_USERDATA));
    win32::LRESULT result = 0;
    if (manager != nullptr && manager->MessageHandler(msg, wParam, lParam, result))
        return result;
    return win32::DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one desktop serves all inputs of the process and exists before the first window
    // call.
    static win32::headless::Desktop desk;
    // Done once, because registering the same class name again would fail.
    static const bool registered = [] {
        win32::WNDCLASSW wc{};
        wc.lpfnWndProc = &Procedure;
        wc.lpszClassName = u"SkinFuzzWindow";
        return win32::RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    // Shared styles, fonts, images and strings outlive a window, so they are cleared to keep one
    // input from affecting the next.
    DuiLib::ResetForTests();
    DuiLib::CPaintManagerUI::RemoveAllSharedStyles();
    DuiLib::CPaintManagerUI::RemoveAllSharedFonts();
    DuiLib::CPaintManagerUI::RemoveAllSharedImages();
    DuiLib::CPaintManagerUI::RemoveAllMultiLanguageStrings();

    // Markup text: the builder takes a text that begins with "<" as the document itself.
    DuiLib::UiString markup = DuiLib::Utf8ToUtf16(std::span(data, size));
    // Makes any input a document, so it is not taken as a file name. Empty input becomes a lone
    // "<".
    if (!markup.starts_with(u'<'))
        markup.insert(markup.begin(), u'<');
    const win32::HWND hwnd =
        win32::CreateWindowExW(0, u"SkinFuzzWindow", u"skin", win32::WS_POPUP | win32::WS_VISIBLE,
                               10, 10, 200, 120, nullptr, nullptr, nullptr, nullptr);
    {
        // The inner block ends the manager's life after the window is destroyed but before the
        // final reset.
        DuiLib::CPaintManagerUI manager;
        win32::SetWindowLongPtrW(hwnd, win32::GWLP_USERDATA,
                                 reinterpret_cast<win32::LONG_PTR>(&manager));
        manager.Init(hwnd);
        DuiLib::CDialogBuilder builder;
        if (manager.AttachDialog(builder.Create(DuiLib::CDialogBuilder::Source::Markup(markup),
                                                nullptr, &manager))) {
            win32::InvalidateRect(hwnd, nullptr, FALSE);
            // Sends WM_PAINT at once, so painting happens here without a message loop.
            win32::UpdateWindow(hwnd);
        }
        // Cleared first, so the messages sent by DestroyWindow do not reach the manager.
        win32::SetWindowLongPtrW(hwnd, win32::GWLP_USERDATA, 0);
        win32::DestroyWindow(hwnd);
    }
    DuiLib::ResetForTests();
    return 0;
}
