// What the export commands build on: a text's clipboard block, a copy of a bitmap, the PNG
// encoder, the default file name.
#include "app/ClipboardExport.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace win32;
using namespace win32::Gdiplus;

namespace {

// DefaultPictureName passes this size to snprintf, so a name cannot outgrow the buffer and its NUL
// is counted in.
constexpr std::size_t kNameChars = 260; // the save dialog's file-name buffer

} // namespace

// The block comes back unlocked and belongs to the caller. A null return leaves nothing to free.
HGLOBAL ClipboardTextBlock(std::u16string_view text) {
    // One extra unit holds the NUL: "abc" takes (3 + 1) * 2 = 8 bytes. An empty text still gets a
    // block, of 2 bytes.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    auto* chars = block != nullptr ? static_cast<char16_t*>(GlobalLock(block)) : nullptr;
    // Either the allocation or the lock may have failed; after a failed lock the block exists and
    // has to be freed here.
    if (chars == nullptr) {
        if (block != nullptr)
            GlobalFree(block);
        return nullptr;
    }
    std::copy(text.begin(), text.end(), chars);
    chars[text.size()] = u'\0';
    GlobalUnlock(block);
    return block;
}

// The caller owns the returned bitmap and must delete it; the source stays the caller's as well.
HBITMAP DuplicateBitmap(HBITMAP source) {
    BITMAP info{};
    if (GetObjectW(source, sizeof(info), &info) != static_cast<int>(sizeof(info)))
        return nullptr;
    // CreateBitmapIndirect would read initial pixels through this pointer, so it is cleared and
    // BitBlt alone fills the copy.
    info.bmBits = nullptr;
    const HBITMAP copy = CreateBitmapIndirect(&info);
    if (copy == nullptr)
        return nullptr;
    const HDC from = CreateCompatibleDC(nullptr);
    const HDC to = CreateCompatibleDC(nullptr);
    bool copied = false;
    if (from != nullptr && to != nullptr) {
        const HBITMAP oldFrom = SelectObject(from, source);
        const HBITMAP oldTo = SelectObject(to, copy);
        copied = BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY) != FALSE;
        // The old bitmaps go back before the contexts are deleted, as GDI cannot delete a bitmap
        // that is still selected, which the failure path below does with the copy.
        SelectObject(from, oldFrom);
        SelectObject(to, oldTo);
    }
    if (from != nullptr)
        DeleteDC(from);
    if (to != nullptr)
        DeleteDC(to);
    if (!copied) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

// *clsid is written only when the encoder is found, so a caller must look at the result before
// using it.
int GetPngEncoderClsid(CLSID* clsid) {
    UINT count = 0;
    UINT size = 0;
    GdipGetImageEncodersSize(&count, &size);
    // The call's status is not looked at: both numbers start at zero, and a zero in either ends
    // the search.
    if (size == 0 || count == 0)
        return -1;
    // Raw bytes: the strings of the entries live in the same block, after the array.
    auto bytes = std::make_unique<std::byte[]>(size);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(bytes.get());
    if (GdipGetImageEncoders(count, size, encoders) != Ok)
        return -1;
    for (UINT i = 0; i < count; ++i) {
        const WCHAR* mime = encoders[i].MimeType;
        if (mime != nullptr && std::u16string_view(mime) == u"image/png") {
            *clsid = encoders[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::u16string DefaultPictureName(const SYSTEMTIME& time) {
    char name[kNameChars] = {};
    // Padding to two digits makes names of the same year sort by time: month 3 is written as 03.
    // The text is plain ASCII, so widening it char by char below gives valid UTF-16.
    std::snprintf(name, sizeof(name), "Movanta-qrcode-%d-%02d-%02d_%02d-%02d-%02d", time.wYear,
                  time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
    return std::u16string(name, name + std::char_traits<char>::length(name));
}
