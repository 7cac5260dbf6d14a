// Bitmaps: DIB sections and device-dependent bitmaps, their descriptions and pixels.
#include "platform/core/GdiObjects.h"

#include <climits>
#include <cstring>

namespace win32::gdi {
namespace {

// Larger pictures than this are refused rather than half-allocated; sizes stay in an int.
constexpr std::int64_t kMaxBytes = INT_MAX;

// Rounds a row up to a multiple of alignment, which is in bytes. Three pixels of 24 bits are 72
// bits: with alignment 4 that is (72 + 31) / 32 = 3 units, or 12 bytes; with alignment 2 it is (72
// + 15) / 16 = 5 units, or 10 bytes. The sum is done in 64 bits, so a huge width gives nullopt and
// does not wrap.
std::optional<int> RowBytes(int width, int bitsPerPixel, int alignment) {
    const std::int64_t bits = static_cast<std::int64_t>(width) * bitsPerPixel;
    const std::int64_t alignBits = alignment * 8;
    const std::int64_t bytes = (bits + alignBits - 1) / alignBits * alignment;
    if (bytes > kMaxBytes)
        return std::nullopt;
    return static_cast<int>(bytes);
}

// The common path of all new bitmaps here. Only 24 and 32 bits per pixel are accepted, and height
// must already be positive, with the row order given by topDown. Each failure sets the last error
// and returns null before anything is inserted in the object table.
HBITMAP MakeBitmap(int width, int height, int bitsPerPixel, int alignment, bool topDown,
                   bool dibSection, bool zeroed = true) {
    if (width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto stride = RowBytes(width, bitsPerPixel, alignment);
    // The stride fits an int by itself, but the product with height may not, hence the 64-bit
    // multiplication.
    if (!stride || static_cast<std::int64_t>(*stride) * height > kMaxBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = bitsPerPixel;
    bitmap.stride = *stride;
    bitmap.topDown = topDown;
    bitmap.dibSection = dibSection;
    bitmap.bits = AllocatePixels(static_cast<std::size_t>(*stride) * height, zeroed);
    if (!bitmap.bits) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HBITMAP>(InsertObject(std::move(bitmap)));
}

// Device-dependent bitmaps have rows aligned to 2 bytes, as the system's do.
constexpr int kDdbAlignment = 2;

} // namespace

std::optional<Surface> BitmapSurface(const Bitmap& bitmap) {
    Surface surface;
    surface.top = bitmap.Row(0);
    // A bottom-up bitmap stores its top row last, so going down the picture means going back in
    // memory: with a stride of 12, each next row lies 12 bytes earlier.
    surface.rowStep = bitmap.topDown ? bitmap.stride : -static_cast<std::ptrdiff_t>(bitmap.stride);
    surface.width = bitmap.width;
    surface.height = bitmap.height;
    surface.bytesPerPixel = bitmap.bitsPerPixel / 8;
    return surface;
}

std::optional<PixelBuffer> BitmapPixels(HBITMAP handle) {
    const Bitmap* bitmap = FindBitmap(handle);
    // A PixelBuffer is filled with a start, a size and a stride, but no pixel format or direction,
    // so only 32-bit top-down bitmaps can be described by one. The pointer is borrowed and lasts
    // no longer than the bitmap.
    if (!bitmap || bitmap->bitsPerPixel != 32 || !bitmap->topDown)
        return std::nullopt;
    return PixelBuffer{bitmap->bits.get(), bitmap->width, bitmap->height, bitmap->stride};
}

} // namespace win32::gdi

namespace win32 {

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    // The device context and the section offset play no part; pixels start zeroed, which direct
    // callers of MakeDibSection can decline.
    return gdi::MakeDibSection(info, usage, bits, section, true);
}

} // namespace win32

namespace win32::gdi {

HBITMAP MakeDibSection(const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                       bool zeroed) {
    // Cleared first, so that the caller holds a null pointer after any failure below.
    if (bits)
        *bits = nullptr;
    // File-mapped sections and palettes are not offered; nothing here asks for them.
    if (!info || usage != DIB_RGB_COLORS || section != nullptr ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biPlanes != 1 ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biHeight == INT_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const bool topDown = header.biHeight < 0;
    // The sign of biHeight gives only the row order: -2 means two rows, top one first. INT_MIN was
    // refused above because it has no positive counterpart in an int.
    const int height = topDown ? -header.biHeight : header.biHeight;
    HBITMAP handle =
        MakeBitmap(header.biWidth, height, header.biBitCount, 4, topDown, true, zeroed);
    if (!handle)
        return nullptr;
    // The pixels now belong to the stored object, so the description is filled in there, where
    // GetObjectW later copies it from.
    gdi::Bitmap* bitmap = FindBitmap(handle);
    bitmap->dib.dsBm = BITMAP{0,
                              bitmap->width,
                              bitmap->height,
                              bitmap->stride,
                              1,
                              static_cast<WORD>(bitmap->bitsPerPixel),
                              bitmap->bits.get()};
    bitmap->dib.dsBmih = header;
    // A caller may pass a longer header, but only the basic part is copied, so the size has to say
    // so. biHeight keeps its sign here, while bmHeight above is positive.
    bitmap->dib.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->dib.dsBmih.biSizeImage = static_cast<DWORD>(bitmap->stride) * bitmap->height;
    if (bits)
        *bits = bitmap->bits.get();
    return handle;
}

} // namespace win32::gdi

namespace win32 {

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // An empty size gives the shared default bitmap and not a new one, so callers must not write
    // to the result as if it were their own.
    if (width == 0 || height == 0)
        return reinterpret_cast<HBITMAP>(gdi::DefaultBitmap());
    if (planes != 1 || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP handle = gdi::MakeBitmap(width, height, static_cast<int>(bitsPerPixel),
                                     gdi::kDdbAlignment, true, false);
    if (handle && bits) {
        gdi::Bitmap* bitmap = gdi::FindBitmap(handle);
        // The caller's rows must have the same 2-byte alignment as the bitmap's, since the block
        // is copied in one go.
        std::memcpy(bitmap->bits.get(), bits, static_cast<std::size_t>(bitmap->stride) * height);
    }
    return handle;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
    if (!bitmap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The caller's rows may be wider than ours (a DIB's 4-byte alignment): copy row by row.
    HBITMAP handle = CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes,
                                  bitmap->bmBitsPixel, nullptr);
    gdi::Bitmap* made = gdi::FindBitmap(handle);
    // The shared default bitmap is never written to. Source rows shorter than the stride are not
    // read either, which leaves the new bitmap zeroed.
    if (made && handle != reinterpret_cast<HBITMAP>(gdi::DefaultBitmap()) && bitmap->bmBits &&
        bitmap->bmWidthBytes >= made->stride) {
        const auto* source = static_cast<const std::uint8_t*>(bitmap->bmBits);
        for (int y = 0; y < made->height; ++y)
            std::memcpy(made->Row(y),
                        source + static_cast<std::ptrdiff_t>(y) * bitmap->bmWidthBytes,
                        static_cast<std::size_t>(made->stride));
    }
    return handle;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // Always the screen's 32-bit format, also for a fresh memory DC (where the system would
    // give a monochrome bitmap, a classic trap nothing here wants).
    return CreateBitmap(width, height, 1, 32, nullptr);
}

// Describes bitmaps only: another kind of live object gives ERROR_INVALID_PARAMETER, an unknown
// handle ERROR_INVALID_HANDLE. A null buffer asks for the size needed.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    const gdi::Bitmap* bitmap = gdi::Find<gdi::Bitmap>(object);
    if (!bitmap) {
        SetLastError(gdi::FindObject(object) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!buffer)
        return bitmap->dibSection ? sizeof(DIBSECTION) : sizeof(BITMAP);
    // A DIB section fills the long structure only if the buffer has room for it; a smaller one
    // still receives the plain BITMAP below.
    if (bitmap->dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
        std::memcpy(buffer, &bitmap->dib, sizeof(DIBSECTION));
        return sizeof(DIBSECTION);
    }
    if (size < static_cast<int>(sizeof(BITMAP))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const BITMAP description{0,
                             bitmap->width,
                             bitmap->height,
                             bitmap->stride,
                             1,
                             static_cast<WORD>(bitmap->bitsPerPixel),
                             bitmap->dibSection ? bitmap->bits.get() : nullptr};
    std::memcpy(buffer, &description, sizeof(BITMAP));
    return sizeof(BITMAP);
}

} // namespace win32
