// The clipboard: the core holds what the program put there; the driver holds what others did.
#include "platform/core/GdiInternal.h"
#include "platform/core/Pixels.h"
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace win32 {
namespace core {
namespace {

// What kMostForeignTextBytes of text can become: a unit for each byte, two for a LF (CR LF).
constexpr std::size_t kMostForeignTextUnits = 2 * kMostForeignTextBytes;

// The format alone decides how a handle is released, which is why SetClipboardData checks that the
// two agree before it stores an entry.
void FreeEntry(const ClipboardEntry& entry) {
    if (entry.format == CF_BITMAP)
        DeleteObject(reinterpret_cast<HBITMAP>(entry.data));
    else
        GlobalFree(entry.data);
}

void FreeAll(std::vector<ClipboardEntry>& entries) {
    for (const ClipboardEntry& entry : entries)
        FreeEntry(entry);
    entries.clear();
}

// The pointer leads into the vector and holds only until that list changes.
ClipboardEntry* FindEntry(std::vector<ClipboardEntry>& entries, UINT format) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const ClipboardEntry& e) { return e.format == format; });
    return it == entries.end() ? nullptr : &*it;
}

HGLOBAL BlockOf(std::span<const std::uint8_t> bytes, bool addNul) {
    const std::size_t size = bytes.size() + (addNul ? sizeof(char16_t) : 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr)
        return nullptr;
    auto* target = static_cast<std::uint8_t*>(GlobalLock(block));
    if (target == nullptr) {
        // Nobody else has the block yet, so it must be freed here when it cannot be locked.
        GlobalFree(block);
        return nullptr;
    }
    if (!bytes.empty())
        std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// A PNG from another program as a 32-bit premultiplied bitmap.
HBITMAP BitmapFromPng(std::span<const std::uint8_t> png) {
    const auto decoded = pixels::DecodeBitmap(png);
    return decoded ? decoded->bitmap : nullptr;
}

// Copies the whole block by its allocated size, which can be larger than what the program wrote. A
// block that cannot be locked gives an empty vector.
std::vector<std::uint8_t> BlockBytes(HGLOBAL block) {
    const SIZE_T size = GlobalSize(block);
    const auto* data = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (data == nullptr)
        return {};
    std::vector<std::uint8_t> bytes(data, data + size);
    GlobalUnlock(block);
    return bytes;
}

} // namespace

// Closing comes first, so that a change made by this window is still announced to the driver. The
// content itself stays after its owner is forgotten.
void ForgetWindowClipboard(HWND hwnd) {
    State& s = S();
    if (s.clipboardOpen && s.clipboardOpener == hwnd)
        CloseClipboard();
    if (s.clipboardOwner == hwnd)
        s.clipboardOwner = nullptr;
}

// Unlike CloseClipboard, this drops everything without telling the driver, even when a change is
// pending.
void ResetClipboard() {
    State& s = S();
    FreeAll(s.clipboard);
    FreeAll(s.clipboardForeign);
    s.clipboardOpen = false;
    s.clipboardOpener = nullptr;
    s.clipboardOwner = nullptr;
    s.clipboardChanged = false;
    s.clipboardOurs = false;
}

} // namespace core

BOOL OpenClipboard(HWND owner) {
    using namespace core;
    State& s = S();
    if (owner != nullptr && Find(owner) == nullptr)
        return FALSE;
    // Opening again for the same owner succeeds and keeps the pending change. Opens are not
    // counted, so a single CloseClipboard ends them all.
    if (s.clipboardOpen) {
        if (s.clipboardOpener == owner)
            return TRUE;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (D().ClipboardHeldOutside()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.clipboardOpen = true;
    s.clipboardOpener = owner;
    s.clipboardChanged = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    using namespace core;
    State& s = S();
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeAll(s.clipboard);
    FreeAll(s.clipboardForeign);
    s.clipboardOwner = s.clipboardOpener;
    // From here the clipboard is ours though it is empty: reads find nothing and no longer ask the
    // driver for other programs' data.
    s.clipboardOurs = true;
    s.clipboardChanged = true;
    return TRUE;
}

// On success the clipboard owns the handle and frees it when it is replaced or emptied, so the
// caller must not. On failure the handle remains the caller's.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    using namespace core;
    State& s = S();
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // Opened without a window, the clipboard has no owner to hold data for.
    if (s.clipboardOpener == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (format == CF_BITMAP) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(data)) != OBJ_BITMAP) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    } else {
        // Locking serves only as a test that the handle is a usable block, so it is undone at
        // once.
        if (GlobalLock(data) == nullptr)
            return nullptr;
        GlobalUnlock(data);
    }
    if (!s.clipboardOurs) {
        // Adding to what another program left starts our own content.
        FreeAll(s.clipboard);
        s.clipboardOurs = true;
        s.clipboardOwner = s.clipboardOpener;
    }
    if (ClipboardEntry* entry = FindEntry(s.clipboard, format)) {
        // Storing the same handle again must not free it, or the entry would keep a dead handle.
        if (entry->data != data)
            FreeEntry(*entry);
        entry->data = data;
    } else {
        s.clipboard.push_back({format, data});
    }
    s.clipboardChanged = true;
    return data;
}

// The returned handle still belongs to the clipboard. Our own content is answered from the list
// alone, even when the format is missing; other programs' data is fetched from the driver on
// request and cached.
HANDLE GetClipboardData(UINT format) {
    using namespace core;
    State& s = S();
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (s.clipboardOurs) {
        const ClipboardEntry* entry = FindEntry(s.clipboard, format);
        return entry != nullptr ? entry->data : nullptr;
    }
    // Asking twice while the clipboard is open gives the same handle, and the driver is not read
    // again.
    if (const ClipboardEntry* cached = FindEntry(s.clipboardForeign, format))
        return cached->data;
    const auto bytes = D().ReadForeignClipboard(format);
    if (!bytes)
        return nullptr;
    HANDLE data = nullptr;
    if (format == CF_BITMAP)
        data = BitmapFromPng(*bytes);
    else if (format == CF_UNICODETEXT)
        data = BlockOf(std::span(bytes->data(), std::min(bytes->size() & ~std::size_t{1},
                                                         kMostForeignTextUnits * sizeof(char16_t))),
                       true);
    else
        data = BlockOf(*bytes, false);
    // A failed conversion is not cached, so a later call asks the driver again.
    if (data != nullptr)
        s.clipboardForeign.push_back({format, data});
    return data;
}

// Works without opening the clipboard, and for foreign content asks only for the list of formats,
// not the data.
BOOL IsClipboardFormatAvailable(UINT format) {
    using namespace core;
    State& s = S();
    if (s.clipboardOurs)
        return FindEntry(s.clipboard, format) != nullptr ? TRUE : FALSE;
    const auto formats = D().ForeignClipboardFormats();
    return std::find(formats.begin(), formats.end(), format) != formats.end() ? TRUE : FALSE;
}

BOOL CloseClipboard() {
    using namespace core;
    State& s = S();
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    // The state is closed before the driver is told, so a driver that calls back finds the
    // clipboard free.
    s.clipboardOpen = false;
    s.clipboardOpener = nullptr;
    // What was read from other programs is valid only while the clipboard is open.
    FreeAll(s.clipboardForeign);
    // However many formats were set, the driver hears of them once, here. Opening just to read
    // announces nothing.
    if (s.clipboardChanged) {
        s.clipboardChanged = false;
        D().ClipboardChanged();
    }
    return TRUE;
}

HWND GetClipboardOwner() {
    using namespace core;
    State& s = S();
    // The stored owner is looked up again, so a window that no longer exists is not returned.
    return s.clipboardOurs && FindQuiet(s.clipboardOwner) != nullptr ? s.clipboardOwner : nullptr;
}

namespace host {

// Lists our own formats in the order they were first set; the list is empty while another
// program's content is current.
std::vector<UINT> ClipboardFormats() {
    using namespace core;
    std::vector<UINT> formats;
    if (S().clipboardOurs)
        for (const ClipboardEntry& entry : S().clipboard)
            formats.push_back(entry.format);
    return formats;
}

// Gives the driver a copy in the form it passes on: a picture as PNG, text cut at its NUL, and
// other formats as the bytes of the whole block. This needs no open clipboard.
std::optional<std::vector<std::uint8_t>> ClipboardData(UINT format) {
    using namespace core;
    State& s = S();
    if (!s.clipboardOurs)
        return std::nullopt;
    const ClipboardEntry* entry = FindEntry(s.clipboard, format);
    if (entry == nullptr)
        return std::nullopt;
    if (format == CF_BITMAP) {
        const auto bitmap = gdi::BitmapPixels(reinterpret_cast<HBITMAP>(entry->data));
        if (!bitmap)
            return std::nullopt;
        return pixels::EncodePng(bitmap->View());
    }
    std::vector<std::uint8_t> bytes = BlockBytes(entry->data);
    if (format == CF_UNICODETEXT) // up to the terminating NUL, or the end of a block without one
        return pixels::Utf16Bytes(pixels::Utf16Text(bytes));
    return bytes;
}

// Offers the picture's pixels without the PNG encoding that ClipboardData does.
std::optional<PixelView> ClipboardPicture() {
    using namespace core;
    State& s = S();
    const ClipboardEntry* entry = s.clipboardOurs ? FindEntry(s.clipboard, CF_BITMAP) : nullptr;
    if (entry == nullptr)
        return std::nullopt;
    const auto bitmap = gdi::BitmapPixels(reinterpret_cast<HBITMAP>(entry->data));
    if (!bitmap)
        return std::nullopt;
    return bitmap->View();
}

void ClipboardTakenOutside() {
    using namespace core;
    State& s = S();
    // The owner is kept aside because the field is cleared before the message is posted.
    const HWND owner = s.clipboardOwner;
    FreeAll(s.clipboard);
    FreeAll(s.clipboardForeign);
    s.clipboardOurs = false;
    s.clipboardOwner = nullptr;
    // Posted: the driver calls this while it reads its events.
    if (owner != nullptr)
        PostMessageW(owner, WM_DESTROYCLIPBOARD, 0, 0);
}

} // namespace host
} // namespace win32
