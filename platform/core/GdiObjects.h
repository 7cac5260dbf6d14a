// The GDI objects behind the handles, and the handle table that owns them.
#pragma once

#include "platform/core/GdiInternal.h"

#include <cstdlib>
#include <memory>
#include <variant>
#include <vector>

namespace win32::gdi {

struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using PixelMemory = std::unique_ptr<std::uint8_t, FreeDeleter>;

// Zeroed memory, or null when it cannot be had; the system's bitmaps start black.
// CreateDIBSection, whose pixels are left unset when zeroed is false.
HBITMAP MakeDibSection(const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                       bool zeroed);

// Zeroed unless zeroed is false, when the caller writes every byte.
PixelMemory AllocatePixels(std::size_t size, bool zeroed = true);

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32; // 24 or 32
    int stride = 0;        // bytes per row in memory
    bool topDown = true;   // memory order of the rows
    bool dibSection = false;
    DIBSECTION dib{}; // what GetObjectW reports for a DIB section
    PixelMemory bits; // never moves while the bitmap lives
    HDC selectedInto = nullptr;

    // Row y counted from the top, whatever the memory order.
    std::uint8_t* Row(int y) const {
        return bits.get() + static_cast<std::ptrdiff_t>(topDown ? y : height - 1 - y) * stride;
    }
};

struct Dc {
    HWND window = nullptr; // a window DC draws into this window's client pixels
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
};

struct Region {
    // Bands from top to bottom; within a band, rectangles from left to right that neither
    // touch nor overlap; bands of equal spans are merged.
    std::vector<RECT> rects;
};

struct Brush {
    COLORREF colour = 0;
    bool hollow = false;
};

struct Font {};

using ObjectData = std::variant<Bitmap, Dc, Region, Brush, Font>;

struct Object {
    ObjectData data;
    bool stock = false;
};

// Takes ownership; returns the new handle, or null when the table is full.
HGDIOBJ InsertObject(ObjectData data, bool stock = false);
// The object of a live handle, or null for a stale, foreign or null handle.
Object* FindObject(HGDIOBJ handle);
void EraseObject(HGDIOBJ handle);

template <class T> T* Find(HGDIOBJ handle) {
    Object* object = FindObject(handle);
    return object ? std::get_if<T>(&object->data) : nullptr;
}
inline Bitmap* FindBitmap(HBITMAP b) {
    return Find<Bitmap>(ToGdiObject(b));
}
inline Dc* FindDc(HDC dc) {
    return Find<Dc>(reinterpret_cast<HGDIOBJ>(dc));
}
inline Region* FindRegion(HRGN r) {
    return Find<Region>(ToGdiObject(r));
}

// The 1 x 1 bitmap every memory DC starts with.
HGDIOBJ DefaultBitmap();

// A surface to read or write 32-bit or 24-bit pixels by row from the top.
struct Surface {
    std::uint8_t* top = nullptr; // the top row
    std::ptrdiff_t rowStep = 0;  // negative for bottom-up memory
    int width = 0;               // in units of the DC's coordinates
    int height = 0;
    int bytesPerPixel = 4;
    int scale = 1;         // pixels to a unit each way: a window's at the desktop's scale
    HWND window = nullptr; // set when writes must be presented

    std::uint8_t* Row(int y) const { return top + y * rowStep; }
};
std::optional<Surface> BitmapSurface(const Bitmap& bitmap);
std::optional<Surface> DcSurface(HDC dc);

// A region built from rectangles in any order, overlapping or not.
std::vector<RECT> NormalizeRects(const std::vector<RECT>& rects);

} // namespace win32::gdi
