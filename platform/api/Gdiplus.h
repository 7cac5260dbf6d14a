// The GDI+ flat calls the program uses: canvases, bicubic scaling, PNG encoding.
#pragma once

#include "platform/api/Types.h"

namespace win32 {

// Declares a flat C interface for drawing on images and saving them. GdiplusStartup yields a token
// that GdiplusShutdown takes back, and the other drawing calls belong between the two. An image
// comes from raw pixels or an HBITMAP, lends out a graphics object to draw through, and ends as an
// HBITMAP or as a file written by the encoder whose CLSID is given. The Gdip functions report
// success through Status and hand their results back through pointer parameters.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using CLSID = GUID;
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    // Built-in arrays do not compare by content with ==, so the last eight bytes are checked one
    // by one.
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

} // namespace win32

namespace win32::Gdiplus {

// Success is zero, so a Status used directly as a condition is true on failure.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

using PixelFormat = INT;
// The second-lowest byte holds the bits per pixel: 0x18 is 24 here, and 0x20 is 32 in the three
// formats below.
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
// Colour channels are already multiplied by alpha, so white at alpha 128 is stored as 128, 128,
// 128, 128. PixelFormat32bppARGB stores the same pixel as 255, 255, 255 with alpha 128.
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
};

using ARGB = DWORD;

struct GdiplusStartupInput {
    // The defaults make a value-initialised struct ready to pass to GdiplusStartup.
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

struct EncoderParameters;
struct ImageAttributes;

// Opaque GDI+ objects.
struct GpImage;
// To the compiler this type is unrelated to GpImage, so a bitmap goes through AsImage before it
// reaches the calls that take an image.
struct GpBitmap;
struct GpGraphics;
using DrawImageAbort = BOOL (*)(void*);

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);
// How many starts are not yet matched by a shutdown.
int GdiplusStartCount();
// Live GDI+ objects, for leak checks.
struct LiveObjects {
    int images = 0;
    int graphics = 0;
};
LiveObjects CountLiveObjects();

// With a null scan0, GDI+ allocates the pixels itself. Otherwise the bitmap uses the caller's
// memory, which must outlive it.
Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                 GpBitmap** bitmap);
Status GdipCreateBitmapFromHBITMAP(HBITMAP hbitmap, void* palette, GpBitmap** bitmap);
// The new HBITMAP belongs to the caller and is released with DeleteObject, independently of the
// GpBitmap.
Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmap, ARGB background);
Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
Status GdipGraphicsClear(GpGraphics* graphics, ARGB colour);
Status GdipGetImageWidth(GpImage* image, UINT* width);
Status GdipGetImageHeight(GpImage* image, UINT* height);
Status GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY,
                              INT dstWidth, INT dstHeight, INT srcX, INT srcY, INT srcWidth,
                              INT srcHeight, Unit srcUnit, const ImageAttributes* attributes,
                              DrawImageAbort callback, void* callbackData);
Status GdipDeleteGraphics(GpGraphics* graphics);
Status GdipDisposeImage(GpImage* image);
// Call this first and allocate size bytes for GdipGetImageEncoders. In GDI+ that can be more than
// count * sizeof(ImageCodecInfo), because the strings the entries point to share the buffer.
Status GdipGetImageEncodersSize(UINT* count, UINT* size);
Status GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);
Status GdipSaveImageToFile(GpImage* image, const WCHAR* fileName, const CLSID* encoder,
                           const EncoderParameters* parameters);

// A GpBitmap is a GpImage.
inline GpImage* AsImage(GpBitmap* bitmap) {
    // Both types are incomplete here, so a static_cast between them would not compile. The pointer
    // is only retyped, and ownership stays where it was.
    return reinterpret_cast<GpImage*>(bitmap);
}

} // namespace win32::Gdiplus
