// Device contexts: memory DCs with their selected objects, window DCs, BitBlt and AlphaBlend.
#include "platform/core/GdiObjects.h"
#include "platform/core/Pixels.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace win32::gdi {
namespace {

// Creates device contexts, selects objects into them and copies or blends pixels between them. A
// DC draws either into a window's client pixels or into its selected bitmap, and DcSurface turns
// both into one view that is addressed by row from the top. BitBlt and AlphaBlend fetch both
// surfaces, clip in their own ways, write the rows and then report the changed area if the
// destination is a window. Callers' coordinates are units, which become pixels when multiplied by
// the surface's scale. SelectObject and DeleteDC keep a DC's bitmap and that bitmap's selectedInto
// in step.
HDC MakeDc(HWND window) {
    Dc dc;
    dc.window = window;
    dc.bitmap = window ? nullptr : DefaultBitmap();
    dc.brush = GetStockObject(WHITE_BRUSH);
    dc.font = GetStockObject(DEFAULT_GUI_FONT);
    return reinterpret_cast<HDC>(InsertObject(dc));
}

// The area is in units, not pixels. A surface without a window has nobody to tell.
void Present(const Surface& surface, const RECT& area) {
    if (surface.window)
        core::WindowPixelsChanged(surface.window, area);
}

// Clips a copy of width x height from (srcX, srcY) to (x, y) against both surfaces; false when
// nothing is left.
bool ClipCopy(const Surface& dst, const Surface& src, int& x, int& y, int& width, int& height,
              int& srcX, int& srcY) {
    // Cuts one axis, moving both starting points together so the remaining pixels still match.
    // With from -3, to 5 and length 10, the copy becomes from 0, to 8, length 7. Both corrections
    // only raise the other start, so neither can become negative again.
    auto clipAxis = [](int& to, int& from, int& length, int toLimit, int fromLimit) {
        if (from < 0) {
            to -= from;
            length += from;
            from = 0;
        }
        if (to < 0) {
            from -= to;
            length += to;
            to = 0;
        }
        // A start beyond either limit makes the length negative here, which counts as nothing
        // left.
        length = std::min({length, fromLimit - from, toLimit - to});
        return length > 0;
    };
    return clipAxis(x, srcX, width, dst.width, src.width) &&
           clipAxis(y, srcY, height, dst.height, src.height);
}

// Between 32 and 24 bits only B, G and R are carried over; going to 24 bits drops the alpha.
void CopyPixel(std::uint8_t* q, const std::uint8_t* p, int toBytes, int fromBytes) {
    if (toBytes == fromBytes) {
        std::memcpy(q, p, static_cast<std::size_t>(toBytes));
        return;
    }
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
    // A 24-bit source has no alpha: its pixels are opaque.
    if (toBytes == 4)
        q[3] = 255;
}

// A copy in units between surfaces of different scales: each pixel of the destination takes the
// source pixel at the same place.
void CopyAcrossScales(const Surface& to, const Surface& from, int x, int y, int width, int height,
                      int srcX, int srcY) {
    const int ts = to.scale;
    const int fs = from.scale;
    for (int row = 0; row < height * ts; ++row) {
        // The division rounds down. From scale 1 to scale 2, rows 0 and 1 both read source row 0;
        // from scale 2 to scale 1, rows 0 and 1 read source rows 0 and 2.
        const std::uint8_t* in = from.Row(srcY * fs + row * fs / ts);
        std::uint8_t* out = to.Row(y * ts + row);
        for (int column = 0; column < width * ts; ++column)
            CopyPixel(out + static_cast<std::ptrdiff_t>(x * ts + column) * to.bytesPerPixel,
                      in + static_cast<std::ptrdiff_t>(srcX * fs + column * fs / ts) *
                               from.bytesPerPixel,
                      to.bytesPerPixel, from.bytesPerPixel);
    }
}

} // namespace

// Gives nothing for an invalid DC, a window without pixels or a DC whose bitmap is no longer
// found. The result points into memory owned elsewhere, so it is fetched afresh for each drawing
// call.
std::optional<Surface> DcSurface(HDC handle) {
    const Dc* dc = FindDc(handle);
    if (!dc)
        return std::nullopt;
    if (dc->window) {
        const auto pixels = core::WindowPixels(dc->window);
        if (!pixels)
            return std::nullopt;
        Surface surface;
        surface.top = pixels->bits;
        surface.rowStep = pixels->stride;
        // Pixels become units here: 300 pixels at scale 2 are a width of 150. Row still counts in
        // pixels.
        surface.width = pixels->width / pixels->scale;
        surface.height = pixels->height / pixels->scale;
        surface.scale = pixels->scale;
        surface.window = dc->window;
        return surface;
    }
    const Bitmap* bitmap = Find<Bitmap>(dc->bitmap);
    return bitmap ? BitmapSurface(*bitmap) : std::nullopt;
}

std::optional<PixelBuffer> DcPixels(HDC handle) {
    const Dc* dc = FindDc(handle);
    if (!dc)
        return std::nullopt;
    if (dc->window)
        return core::WindowPixels(dc->window);
    return BitmapPixels(reinterpret_cast<HBITMAP>(dc->bitmap));
}

HDC CreateWindowDC(HWND hwnd) {
    return hwnd ? MakeDc(hwnd) : nullptr;
}

// Leaves memory DCs alone, just as DeleteDC refuses window DCs.
void DeleteWindowDC(HDC handle) {
    const Dc* dc = FindDc(handle);
    if (dc && dc->window)
        EraseObject(reinterpret_cast<HGDIOBJ>(handle));
}

} // namespace win32::gdi

namespace win32 {

// The given DC is only checked, and null is accepted; nothing of it is carried into the new DC.
HDC CreateCompatibleDC(HDC dc) {
    if (dc && !gdi::FindDc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return gdi::MakeDc(nullptr);
}

BOOL DeleteDC(HDC handle) {
    gdi::Dc* dc = gdi::FindDc(handle);
    // A window DC goes back through ReleaseDC or EndPaint.
    if (!dc || dc->window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Without this the bitmap would go on naming a deleted DC, and SelectObject would refuse it
    // everywhere else. The bitmap itself is not deleted.
    if (gdi::Bitmap* bitmap = gdi::Find<gdi::Bitmap>(dc->bitmap);
        bitmap && bitmap->selectedInto == handle)
        bitmap->selectedInto = nullptr;
    gdi::EraseObject(reinterpret_cast<HGDIOBJ>(handle));
    return TRUE;
}

// Replaces the DC's object of the same kind and returns the former one, which the caller can
// select again later. On failure it returns null and the DC is unchanged.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    gdi::Dc* dc = gdi::FindDc(handle);
    gdi::Object* found = gdi::FindObject(object);
    if (!dc || !found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (auto* bitmap = std::get_if<gdi::Bitmap>(&found->data)) {
        // Only a memory DC takes a bitmap, and a bitmap draws in one DC at a time.
        if (dc->window || (bitmap->selectedInto && bitmap->selectedInto != handle)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const HGDIOBJ previous = dc->bitmap;
        // The old bitmap is released before the new one is marked. When the same bitmap is
        // selected again, the opposite order would leave it unmarked.
        if (gdi::Bitmap* old = gdi::Find<gdi::Bitmap>(previous); old && old->selectedInto == handle)
            old->selectedInto = nullptr;
        // A stock bitmap is never marked, so several DCs can hold it at once.
        if (!found->stock)
            bitmap->selectedInto = handle;
        dc->bitmap = object;
        return previous;
    }
    if (std::holds_alternative<gdi::Brush>(found->data))
        return std::exchange(dc->brush, object);
    if (std::holds_alternative<gdi::Font>(found->data))
        return std::exchange(dc->font, object);
    // Clip regions are not offered.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    const gdi::Dc* dc = gdi::FindDc(handle);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_BITMAP:
        // Null for a window DC, which never receives a bitmap.
        return dc->bitmap;
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_FONT:
        return dc->font;
    default:
        return nullptr;
    }
}

// Copies without stretching, and only for SRCCOPY. A rectangle that is clipped away entirely is a
// success that writes nothing.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    const auto to = gdi::DcSurface(dst);
    const auto from = gdi::DcSurface(src);
    if (rop != SRCCOPY || !to || !from || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!gdi::ClipCopy(*to, *from, x, y, width, height, srcX, srcY))
        return TRUE;
    // Taken after clipping but before the scaling below, because Present expects units.
    const RECT changed{x, y, x + width, y + height};
    if (to->scale != from->scale) {
        gdi::CopyAcrossScales(*to, *from, x, y, width, height, srcX, srcY);
        gdi::Present(*to, changed);
        return TRUE;
    }
    const int scale = to->scale;
    x *= scale;
    y *= scale;
    width *= scale;
    height *= scale;
    srcX *= scale;
    srcY *= scale;
    // Copying within one surface goes through a copy, so overlapping areas stay right.
    std::vector<std::uint8_t> staged;
    // Compares the memory and not the DC handles: two DCs of one window have different handles but
    // the same pixels.
    const bool sameSurface = to->top == from->top;
    // Four bytes is the widest pixel, so a staged row also has room for 24-bit data; 10 such
    // pixels use 30 of its 40 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (sameSurface)
        staged.resize(rowBytes * height);
    auto sourceRow = [&](int row) -> const std::uint8_t* {
        return from->Row(srcY + row) + static_cast<std::ptrdiff_t>(srcX) * from->bytesPerPixel;
    };
    // All source rows are read before the first one is written.
    if (sameSurface)
        for (int row = 0; row < height; ++row)
            std::memcpy(staged.data() + row * rowBytes, sourceRow(row),
                        static_cast<std::size_t>(width) * from->bytesPerPixel);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = sameSurface ? staged.data() + row * rowBytes : sourceRow(row);
        std::uint8_t* out = to->Row(y + row) + static_cast<std::ptrdiff_t>(x) * to->bytesPerPixel;
        if (to->bytesPerPixel == from->bytesPerPixel) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * to->bytesPerPixel);
            continue;
        }
        for (int i = 0; i < width; ++i)
            gdi::CopyPixel(out + i * to->bytesPerPixel, in + i * from->bytesPerPixel,
                           to->bytesPerPixel, from->bytesPerPixel);
    }
    gdi::Present(*to, changed);
    return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, BLENDFUNCTION blend) {
    const auto to = gdi::DcSurface(dst);
    const auto from = gdi::DcSurface(src);
    // As the system does, a source rectangle outside the source is refused, not clipped.
    if (!to || !from || blend.BlendOp != AC_SRC_OVER || width <= 0 || height <= 0 ||
        srcWidth <= 0 || srcHeight <= 0 || srcX < 0 || srcY < 0 || srcX > from->width - srcWidth ||
        srcY > from->height - srcHeight ||
        ((blend.AlphaFormat & AC_SRC_ALPHA) && from->bytesPerPixel != 4)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // In pixels from here on: units times each surface's scale.
    const int ts = to->scale;
    const int fs = from->scale;
    // Each rectangle takes the scale of its own surface. The sampling below absorbs any
    // difference, so unlike BitBlt no separate path is needed: 10 units at scale 1 simply fill 20
    // pixels at scale 2.
    x *= ts, y *= ts, width *= ts, height *= ts;
    srcX *= fs, srcY *= fs, srcWidth *= fs, srcHeight *= fs;
    // Only the loop bounds are clipped. x, y, width and height stay whole, so a partly hidden
    // image keeps its sampling positions.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min<std::int64_t>(static_cast<std::int64_t>(x) + width, to->width * ts);
    const int bottom =
        std::min<std::int64_t>(static_cast<std::int64_t>(y) + height, to->height * ts);
    if (left >= right || top >= bottom)
        return TRUE;
    const unsigned constant = blend.SourceConstantAlpha;
    const bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
    for (int dy = top; dy < bottom; ++dy) {
        // Nearest source pixel to the centre of each destination pixel.
        const int sy = srcY + static_cast<int>((2 * std::int64_t(dy - y) + 1) * srcHeight /
                                               (2 * std::int64_t(height)));
        const std::uint8_t* in = from->Row(sy);
        std::uint8_t* out = to->Row(dy);
        for (int dx = left; dx < right; ++dx) {
            // Stretching 2 source pixels over 4 gives the offsets 0, 0, 1, 1. The result stays
            // below srcWidth, so the read never leaves the source rectangle.
            const int sx = srcX + static_cast<int>((2 * std::int64_t(dx - x) + 1) * srcWidth /
                                                   (2 * std::int64_t(width)));
            const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(sx) * from->bytesPerPixel;
            std::uint8_t* q = out + static_cast<std::ptrdiff_t>(dx) * to->bytesPerPixel;
            const unsigned sourceAlpha = from->bytesPerPixel == 4 ? p[3] : 255;
            // The share of the destination that gets covered: the pixel's own alpha combined with
            // the constant, or the constant alone when AC_SRC_ALPHA is not set.
            const unsigned alpha = perPixel ? pixels::Premultiply(sourceAlpha, constant) : constant;
            // Source colours are weighted by the constant only. With AC_SRC_ALPHA they are already
            // premultiplied, and applying their alpha again would darken them. The cap keeps a sum
            // above 255 from wrapping round in a byte.
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<std::uint8_t>(
                    std::min(255u, unsigned(pixels::Premultiply(p[c], constant)) +
                                       pixels::Premultiply(q[c], 255 - alpha)));
            if (to->bytesPerPixel == 4)
                q[3] = static_cast<std::uint8_t>(
                    std::min(255u, unsigned(pixels::Premultiply(sourceAlpha, constant)) +
                                       pixels::Premultiply(q[3], 255 - alpha)));
        }
    }
    // Back to units for Present. The edges are whole multiples of ts, so nothing is lost: at scale
    // 2, pixels 6 to 14 become units 3 to 7.
    gdi::Present(*to, RECT{left / ts, top / ts, (right + ts - 1) / ts, (bottom + ts - 1) / ts});
    return TRUE;
}

} // namespace win32
