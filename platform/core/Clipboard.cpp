// The clipboard: the core holds what the program put there; the driver holds what others did.
#include "platform/core/GdiInternal.h"
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stb_image.h>

namespace win32 {
namespace core {
namespace {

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
    if (png.empty() || png.size() > static_cast<std::size_t>(INT32_MAX))
        return nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                          &channels, 4);
    if (rgba == nullptr)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        auto* out = static_cast<std::uint8_t*>(bits);
        const std::size_t count = static_cast<std::size_t>(width) * height;
        for (std::size_t i = 0; i < count; ++i) {
            const stbi_uc* p = rgba + i * 4;
            const unsigned a = p[3];
            out[i * 4 + 0] = static_cast<std::uint8_t>((p[2] * a + 127) / 255);
            out[i * 4 + 1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
            out[i * 4 + 2] = static_cast<std::uint8_t>((p[0] * a + 127) / 255);
            out[i * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    }
    stbi_image_free(rgba);
    return bitmap;
}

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

void ForgetWindowClipboard(HWND hwnd) {
    State& s = S();
    if (s.clipboardOpen && s.clipboardOpener == hwnd)
        CloseClipboard();
    if (s.clipboardOwner == hwnd)
        s.clipboardOwner = nullptr;
}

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
    s.clipboardOurs = true;
    s.clipboardChanged = true;
    return TRUE;
}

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
        if (entry->data != data)
            FreeEntry(*entry);
        entry->data = data;
    } else {
        s.clipboard.push_back({format, data});
    }
    s.clipboardChanged = true;
    return data;
}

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
    if (const ClipboardEntry* cached = FindEntry(s.clipboardForeign, format))
        return cached->data;
    const auto bytes = D().ReadForeignClipboard(format);
    if (!bytes)
        return nullptr;
    HANDLE data = nullptr;
    if (format == CF_BITMAP)
        data = BitmapFromPng(*bytes);
    else
        data = BlockOf(std::span(bytes->data(), bytes->size() & ~std::size_t{1}),
                       format == CF_UNICODETEXT);
    if (data != nullptr)
        s.clipboardForeign.push_back({format, data});
    return data;
}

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
    s.clipboardOpen = false;
    s.clipboardOpener = nullptr;
    // What was read from other programs is valid only while the clipboard is open.
    FreeAll(s.clipboardForeign);
    if (s.clipboardChanged) {
        s.clipboardChanged = false;
        D().ClipboardChanged();
    }
    return TRUE;
}

HWND GetClipboardOwner() {
    using namespace core;
    State& s = S();
    return s.clipboardOurs && FindQuiet(s.clipboardOwner) != nullptr ? s.clipboardOwner : nullptr;
}

namespace host {

std::vector<UINT> ClipboardFormats() {
    using namespace core;
    std::vector<UINT> formats;
    if (S().clipboardOurs)
        for (const ClipboardEntry& entry : S().clipboard)
            formats.push_back(entry.format);
    return formats;
}

std::optional<std::vector<std::uint8_t>> ClipboardData(UINT format) {
    using namespace core;
    State& s = S();
    if (!s.clipboardOurs)
        return std::nullopt;
    const ClipboardEntry* entry = FindEntry(s.clipboard, format);
    if (entry == nullptr)
        return std::nullopt;
    if (format == CF_BITMAP) {
        const auto pixels = gdi::BitmapPixels(reinterpret_cast<HBITMAP>(entry->data));
        if (!pixels)
            return std::nullopt;
        return gdi::EncodePng(*pixels);
    }
    std::vector<std::uint8_t> bytes = BlockBytes(entry->data);
    if (format == CF_UNICODETEXT) {
        // Up to the terminating NUL; a block without one ends where the block does.
        std::size_t units = bytes.size() / 2;
        for (std::size_t i = 0; i < units; ++i)
            if (bytes[i * 2] == 0 && bytes[i * 2 + 1] == 0) {
                units = i;
                break;
            }
        bytes.resize(units * 2);
    }
    return bytes;
}

void ClipboardTakenOutside() {
    using namespace core;
    State& s = S();
    FreeAll(s.clipboard);
    FreeAll(s.clipboardForeign);
    s.clipboardOurs = false;
    s.clipboardOwner = nullptr;
}

} // namespace host
} // namespace win32
