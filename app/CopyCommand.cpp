// --copy: the text and its picture on the clipboard, kept there after the command returns.
#include "app/ClipboardExport.h"
#include "app/CommandSupport.h"
#include "app/QrImage.h"

#include "platform/Driver.h"
#include "toolkit/core/UIString.h"

#include <algorithm>

using namespace win32;

namespace {

constexpr char16_t kOwnerClass[] = u"VelloraClipboardOwner";

HWND CreateOwner() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kOwnerClass;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, kOwnerClass, u"Vellora", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           nullptr, nullptr);
}

bool PutOnClipboard(HWND owner, const std::u16string& text, HBITMAP picture) {
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    const HGLOBAL block = ClipboardTextBlock(text);
    const bool textPlaced = block != nullptr && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (block != nullptr && !textPlaced)
        GlobalFree(block);
    const bool placed = textPlaced && SetClipboardData(CF_BITMAP, picture) != nullptr;
    CloseClipboard();
    return placed;
}

} // namespace

int RunCopyCommand(const CommandLine& line, const DriverFactory& openDisplay) {
    const GdiplusSession gdiplus;
    const std::string bytes = TextOperand(line, 0);
    // The clipboard's text is Unicode: bytes it cannot carry would be changed there.
    if (!bytes.empty() && bytes.size() <= kMaxQrTextBytes && !IsClipboardText(bytes))
        return Fail("the text holds a NUL byte or bytes that are not UTF-8; the clipboard "
                    "takes only UTF-8 text (--png encodes any bytes)");
    const std::u16string text = DuiLib::Utf8ToUtf16(bytes);
    const Picture picture = PictureOf(bytes);
    if (picture.bitmap == nullptr)
        return Fail(picture.error);
    std::string error;
    const std::unique_ptr<Driver> driver = openDisplay(&error);
    if (!driver)
        return Fail(error);
    SetDriver(driver.get());
    const HWND owner = CreateOwner();
    if (owner == nullptr || !PutOnClipboard(owner, text, picture.bitmap)) {
        DeleteObject(picture.bitmap);
        return Fail("cannot put the text on the clipboard");
    }
    // The clipboard owns the picture now, and keeps it after the process has ended.
    ExitProcess(kDone);
}
