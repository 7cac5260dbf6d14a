// GDI: bitmaps (32-bit premultiplied DIB sections), device contexts, regions, stock objects.
#pragma once

#include "platform/api/Types.h"

namespace win32 {

constexpr DWORD BI_RGB = 0;
// In this case three DWORD colour masks follow the 40-byte header, so the pixels of a packed
// bitmap start at least 12 bytes later than with BI_RGB.
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

#pragma pack(push, 2)
// The 2-byte packing keeps the fields at offsets 0, 2, 6, 8 and 10, as a BMP file stores them.
// With default alignment bfSize would move to offset 4 and the struct would grow to 16 bytes.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file: 14 + 40 = 54 for a BI_RGB bitmap without a colour table.
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// Nine 4-byte fields and two WORDs make 40, so this also stops the build if LONG ever became a
// 64-bit type.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a tail of variable length. A bitmap with a longer colour table, or with three
    // masks, needs a larger block than sizeof(BITMAPINFO).
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// Bitmaps. The pixels of a 32-bit bitmap are B, G, R, A bytes, premultiplied; a negative height
// in a BITMAPINFOHEADER asks for a top-down bitmap.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
BOOL DeleteObject(HGDIOBJ object);
// The handle kinds are distinct types, so that overloads can tell them apart; the cast changes
// only the static type, not the handle's value.
inline HGDIOBJ ToGdiObject(HBITMAP b) {
    return reinterpret_cast<HGDIOBJ>(b);
}
inline HGDIOBJ ToGdiObject(HRGN r) {
    return reinterpret_cast<HGDIOBJ>(r);
}
inline HGDIOBJ ToGdiObject(HBRUSH b) {
    return reinterpret_cast<HGDIOBJ>(b);
}
// The argument becomes an HGDIOBJ first, so the call goes to the general DeleteObject and does not
// recurse.
inline BOOL DeleteObject(HBITMAP b) {
    return DeleteObject(ToGdiObject(b));
}
inline BOOL DeleteObject(HRGN r) {
    return DeleteObject(ToGdiObject(r));
}
inline int GetObjectW(HBITMAP b, int size, LPVOID buffer) {
    return GetObjectW(ToGdiObject(b), size, buffer);
}

// Device contexts.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Gives back the bitmap that was selected before. Keep it and select it again before deleting the
// DC or the new bitmap.
inline HBITMAP SelectObject(HDC dc, HBITMAP b) {
    return reinterpret_cast<HBITMAP>(SelectObject(dc, ToGdiObject(b)));
}
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// With AC_SRC_ALPHA the source is already premultiplied, so a channel becomes src + dst * (255 -
// alpha) / 255: 100 at alpha 128 over 200 gives about 200. SourceConstantAlpha scales the source
// further, and 255 leaves it as it is.
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;
constexpr DWORD SRCCOPY = 0x00CC0020;
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, BLENDFUNCTION blend);

// Regions.
constexpr int ERROR = 0;
// An empty region is a valid result, not a failure, which is ERROR (0).
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
// Order matters here: src1 without the part that src2 covers.
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight);
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* rect);

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int index);

// Object types of GetObjectType and GetCurrentObject.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_DC = 3;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;
constexpr UINT OBJ_REGION = 8;
constexpr UINT OBJ_MEMDC = 10;
DWORD GetObjectType(HGDIOBJ object);

// Rectangle helpers.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
// The right and bottom edges are outside: a rectangle from 0 to 10 holds 0 to 9.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);

} // namespace win32

namespace win32::gdi {

// Live GDI objects by kind, for leak checks.
struct LiveObjects {
    int bitmaps = 0;
    int dcs = 0;
    int regions = 0;
    int brushes = 0;
    // A new kind of object needs its counter added here too, or a leak of it would not show in the
    // sum.
    int total() const { return bitmaps + dcs + regions + brushes; }
};
LiveObjects CountLiveObjects();

} // namespace win32::gdi
