// The GDI+ objects behind the opaque pointers: kept in a registry, so a wrong pointer is answered.
#pragma once

#include "platform/core/GdiInternal.h"
#include "platform/core/PixelBytes.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace win32::Gdiplus::detail {

// Pixels are kept premultiplied B, G, R, A whatever the format, which only says what was asked.
struct ImageObject {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat32bppARGB;
    gdi::PixelBytes bits; // width * 4 bytes per row, top-down
};

struct GraphicsObject {
    const void* target = nullptr; // an image of the registry
    InterpolationMode mode = InterpolationModeBilinear;
};

struct Registry {
    int starts = 0;
    std::map<const void*, std::unique_ptr<ImageObject>> images;
    std::map<const void*, std::unique_ptr<GraphicsObject>> graphics;
};

Registry& GetRegistry();
ImageObject* FindImage(const void* image);
GpBitmap* AddImage(std::unique_ptr<ImageObject> image);
gdi::PixelBuffer View(ImageObject& image);

} // namespace win32::Gdiplus::detail
