// What the window core and the GDI objects know of each other.
#pragma once

#include "platform/Driver.h"
#include "platform/win32.h"

#include <optional>
#include <vector>

namespace win32::gdi {

// Writable pixels: top-down rows of B, G, R, A bytes, premultiplied. A window's pixels have
// scale device pixels to each unit of its coordinates.
struct PixelBuffer {
    std::uint8_t* bits;
    int width;
    int height;
    int stride;
    int scale = 1;

    PixelView View() const { return {bits, width, height, stride}; }
};

// A DC that draws into a window's client pixels (GetDC, BeginPaint). Drawing into it marks the
// area changed, so that the window presents it.
HDC CreateWindowDC(HWND hwnd);
void DeleteWindowDC(HDC dc);

// The pixels a DC draws into: its selected bitmap, or its window's pixels.
std::optional<PixelBuffer> DcPixels(HDC dc);
// The pixels of a 32-bit bitmap.
std::optional<PixelBuffer> BitmapPixels(HBITMAP bitmap);

// A region as rectangles that do not overlap, or nothing for an invalid handle.
std::optional<std::vector<RECT>> RegionRects(HRGN region);

} // namespace win32::gdi

namespace win32::core {

// The client pixels of a window, kept at its client size; nothing when there is no window.
std::optional<gdi::PixelBuffer> WindowPixels(HWND hwnd);
// A window DC wrote into these client pixels: present them.
void WindowPixelsChanged(HWND hwnd, const RECT& clientArea);

} // namespace win32::core
