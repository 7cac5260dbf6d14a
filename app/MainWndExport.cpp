// The export commands of the main window: the text and a copy of the picture to the clipboard,
// and the picture to a PNG file.
#include "app/ClipboardExport.h"
#include "app/MainWnd.h"

#include "platform/core/Log.h"
#include "platform/core/Translation.h"
#include "toolkit/core/UIString.h"

#include <algorithm>
#include <string>

using namespace win32;
using namespace win32::Gdiplus;

namespace {

constexpr DWORD kFileBufferChars = 260;

// Two entries, each a name and a pattern, and the list's closing NUL.
std::u16string SaveFilter() {
    using translation::Translate;
    return Translate(u"PNG图片") + u'\0' + u"*.png" + u'\0' + Translate(u"所有文件") + u'\0' +
           u"*.*" + u'\0';
}

} // namespace

bool MainWnd::CopyTextToClipboard(std::u16string_view text) {
    if (!OpenClipboard(m_hwnd))
        return false;
    EmptyClipboard();
    const HGLOBAL block = ClipboardTextBlock(text);
    const bool placed = block != nullptr && SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (block != nullptr && !placed)
        GlobalFree(block);
    CloseClipboard();
    return placed;
}

void MainWnd::CopyText(std::u16string_view text) {
    if (CopyTextToClipboard(text))
        PostNotice(translation::Translate(u"文本复制成功"));
}

void MainWnd::CopyPicture() {
    BuildQrImage();
    // The picture shown is an earlier text's: copying it would hand out the wrong code.
    if (FieldTextTooLong()) {
        PostTooLongNotice();
        return;
    }
    if (m_currentPicture == nullptr)
        return;
    // The picture stays with the image table; the clipboard gets a copy it may keep.
    const HBITMAP copy = DuplicateBitmap(m_currentPicture);
    if (copy == nullptr)
        return;
    if (!OpenClipboard(m_hwnd)) {
        DeleteObject(copy);
        return;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_BITMAP, copy) != nullptr;
    CloseClipboard();
    if (!placed) {
        DeleteObject(copy);
        return;
    }
    PostNotice(translation::Translate(u"图片复制成功"));
}

void MainWnd::SavePicture() {
    // Asked before the dialog: no name is asked for a picture that cannot be the field's.
    if (FieldTextTooLong()) {
        PostTooLongNotice();
        return;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char16_t file[kFileBufferChars] = {};
    const std::u16string name = DefaultPictureName(now);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kFileBufferChars - 1), file);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = m_hwnd;
    const std::u16string filter = SaveFilter();
    const std::u16string title = translation::Translate(u"保存到");
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = kFileBufferChars;
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    dialog.lpstrDefExt = u"mv";
    if (GetSaveFileNameW(&dialog) == 0)
        return;
    // A path that fills the buffer has no NUL of its own.
    file[kFileBufferChars - 1] = u'\0';

    if (m_currentPicture == nullptr)
        return;
    GpBitmap* wrapper = nullptr;
    if (GdipCreateBitmapFromHBITMAP(m_currentPicture, nullptr, &wrapper) != Ok ||
        wrapper == nullptr) {
        log::Error("save", "the picture could not be taken for saving");
        return;
    }
    CLSID png{};
    if (GetPngEncoderClsid(&png) == -1) {
        log::Error("save", "no PNG encoder");
        GdipDisposeImage(AsImage(wrapper));
        return;
    }
    const Status saved = GdipSaveImageToFile(AsImage(wrapper), file, &png, nullptr);
    GdipDisposeImage(AsImage(wrapper));
    if (saved == Ok)
        PostNotice(translation::Translate(u"保存成功"));
    else
        log::Error("save", "the picture could not be written to " + DuiLib::Utf16ToUtf8(file) +
                               ", status " + std::to_string(static_cast<int>(saved)));
}
