// Codes taken from pictures given to the main window: files dropped on it, and an image pasted
// into the text field with Ctrl+V when the clipboard holds no text.
#include "app/DecoderRunner.h"
#include "app/MainWnd.h"
#include "app/QrImage.h"

#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"

#include "platform/core/Translation.h"
#include "toolkit/core/UIString.h"

#include <string>
#include <vector>

using namespace win32;

namespace {

// The picture of a bitmap handle as the code finder reads it; empty for anything else.
std::string LargestCodeInBitmap(HBITMAP bitmap) {
    DIBSECTION section{};
    if (GetObjectW(bitmap, sizeof section, &section) != sizeof section ||
        section.dsBm.bmBits == nullptr || section.dsBm.bmBitsPixel != 32)
        return {};
    const BITMAP& bm = section.dsBm;
    ScreenImage view;
    view.width = bm.bmWidth;
    view.height = bm.bmHeight;
    view.stride = bm.bmWidthBytes;
    view.pixels = static_cast<const std::uint8_t*>(bm.bmBits);
    view.layout = PixelLayout::PremultipliedBgra;
    // Rows bottom up unless the header's height is negative.
    if (section.dsBmih.biHeight > 0) {
        view.pixels += static_cast<std::ptrdiff_t>(bm.bmHeight - 1) * bm.bmWidthBytes;
        view.stride = -bm.bmWidthBytes;
    }
    return LargestQrCodeText(view);
}

// The largest code of all the files; areas count in each picture's own pixels.
std::string LargestCodeInFiles(const std::vector<std::string>& paths) {
    std::vector<FoundCode> codes;
    for (const std::string& path : paths) {
        const std::vector<FoundCode> found = FindQrCodes(LoadImageFile(path));
        codes.insert(codes.end(), found.begin(), found.end());
    }
    return LargestCodeText(codes);
}

std::vector<std::string> DroppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::u16string path(DragQueryFileW(drop, i, nullptr, 0), u'\0');
        DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
        paths.push_back(DuiLib::Utf16ToUtf8(path));
    }
    return paths;
}

} // namespace

void MainWnd::TakeDecodedText(std::u16string_view decoded) {
    if (decoded.empty()) {
        PostNotice(translation::Translate(u"没有发现二维码"));
        return;
    }
    if (m_textField != nullptr)
        m_textField->SetText(decoded);
    BuildQrImage();
    if (m_textField != nullptr)
        m_textField->SetFocus();
    PostNotice(translation::Translate(u"检测到二维码"));
}

void MainWnd::TakeDroppedFiles(HDROP drop) {
    const std::vector<std::string> paths = DroppedPaths(drop);
    DragFinish(drop);
    TakePictureFiles(paths);
}

void MainWnd::TakePictureFiles(const std::vector<std::string>& paths) {
    TakeDecodedText(DecodedText(LargestCodeInFiles(paths)));
}

bool MainWnd::PasteImage() {
    if (m_textField == nullptr || m_paintManager.GetFocus() != m_textField ||
        IsClipboardFormatAvailable(CF_UNICODETEXT) || !IsClipboardFormatAvailable(CF_BITMAP))
        return false;
    std::string text;
    if (OpenClipboard(m_hwnd)) {
        text = LargestCodeInBitmap(reinterpret_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
        CloseClipboard();
    }
    TakeDecodedText(DecodedText(text));
    return true;
}
