// The GDI+ flat calls: start count, bitmaps, graphics contexts, scaled drawing, conversions.
#include "platform/core/Bicubic.h"
#include "platform/core/GdiObjects.h"
#include "platform/core/GdiplusObjects.h"
#include "platform/core/Pixels.h"

#include <algorithm>
#include <cstring>

namespace win32::Gdiplus {
namespace detail {

// Keeps GDI+ images and graphics contexts in one static registry and carries out the flat calls on
// them. The opaque pointers handed out are the objects' own addresses, used as map keys, so a call
// looks its arguments up before it touches an object. The Gdip calls work only while the start
// count is above zero. The usual path is to create an image, open a context on it, draw scaled
// parts of other images into it and convert the result to an HBITMAP. Pixels stay premultiplied
// with four bytes each throughout, so one blending formula serves both drawing and conversion.
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

// The pointer is only compared as a key, never dereferenced, so null or an unknown address gives
// null. The result still belongs to the registry and dies with its entry.
ImageObject* FindImage(const void* image) {
    auto& images = GetRegistry().images;
    const auto it = images.find(image);
    return it == images.end() ? nullptr : it->second.get();
}

// The map holds the object through a unique_ptr, so its address, which serves as the handle, stays
// the same however many images are added later.
GpBitmap* AddImage(std::unique_ptr<ImageObject> image) {
    auto* key = reinterpret_cast<GpBitmap*>(image.get());
    GetRegistry().images.emplace(key, std::move(image));
    return key;
}

// Borrows the pixels without copying them, so the view must not outlive the image or a resize of
// its bits.
gdi::PixelBuffer View(ImageObject& image) {
    return gdi::PixelBuffer{image.bits.data(), image.width, image.height, image.width * 4};
}

} // namespace detail

namespace {

using detail::FindImage;
using detail::GetRegistry;
using detail::GraphicsObject;
using detail::ImageObject;

bool Started() {
    return GetRegistry().starts > 0;
}

// A context found here may still need FindImage for its target, since it stores just an address.
GraphicsObject* FindGraphics(const GpGraphics* graphics) {
    auto& all = GetRegistry().graphics;
    const auto it = all.find(graphics);
    return it == all.end() ? nullptr : it->second.get();
}

std::unique_ptr<ImageObject> MakeImage(int width, int height, PixelFormat format) {
    auto image = std::make_unique<ImageObject>();
    image->width = width;
    image->height = height;
    image->format = format;
    // Widening to size_t comes first, so the product is not computed in int. Four bytes per pixel
    // are reserved even for the 24-bit format.
    image->bits.resize(static_cast<std::size_t>(width) * height * 4); // left for the caller to set
    return image;
}

// A new context starts as bilinear, which the default case turns into the triangle filter. Both
// bicubic modes share one filter.
gdi::ScaleFilter FilterFor(InterpolationMode mode) {
    switch (mode) {
    case InterpolationModeHighQualityBicubic:
    case InterpolationModeBicubic:
        return gdi::ScaleFilter::CatmullRom;
    case InterpolationModeNearestNeighbor:
        return gdi::ScaleFilter::Nearest;
    default:
        return gdi::ScaleFilter::Triangle;
    }
}

// One row of 24- or 32-bit pixels as 32-bit pixels whose alpha, the fourth byte, is 255.
void CopyOpaqueRow(const std::uint8_t* in, int bytesPerPixel, int width, std::uint8_t* out) {
    // On a little-endian machine the top byte of the word is the fourth in memory: bytes 10 20 30
    // 00 read as 0x00302010, become 0xFF302010 and are stored as 10 20 30 FF. Going through memcpy
    // puts no alignment demand on either row.
    if (bytesPerPixel == 4) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, in + x * 4, 4);
            pixel |= 0xFF000000u;
            std::memcpy(out + x * 4, &pixel, 4);
        }
        return;
    }
    // Input and output advance at different rates: with three bytes per pixel, pixel 2 is read
    // from byte 6 and written to byte 8.
    for (int x = 0; x < width; ++x) {
        std::memcpy(out + x * 4, in + x * bytesPerPixel, 3);
        out[x * 4 + 3] = 255;
    }
}

} // namespace

// The token is the new start count, so 1 for the first call and 2 for a nested one. A refused call
// changes neither the count nor the token.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    *token = static_cast<ULONG_PTR>(++GetRegistry().starts);
    return Ok;
}

// The token is ignored, since only the number of calls counts. A surplus call returns early, which
// keeps the count from going negative.
void GdiplusShutdown(ULONG_PTR) {
    auto& registry = GetRegistry();
    if (registry.starts == 0)
        return;
    // The last shutdown ends GDI+: whatever is still alive goes with it.
    if (--registry.starts == 0) {
        // Contexts go before the images they name, the same order that GdipDisposeImage demands of
        // callers.
        registry.graphics.clear();
        registry.images.clear();
    }
}

int GdiplusStartCount() {
    return GetRegistry().starts;
}

LiveObjects CountLiveObjects() {
    return LiveObjects{static_cast<int>(GetRegistry().images.size()),
                       static_cast<int>(GetRegistry().graphics.size())};
}

// Once the basic arguments pass, the output is set to null, so the later refusals leave a null
// bitmap behind.
Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                 GpBitmap** bitmap) {
    if (!Started())
        return GdiplusNotInitialized;
    if (!bitmap || width <= 0 || height <= 0)
        return InvalidParameter;
    *bitmap = nullptr;
    if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB &&
        format != PixelFormat32bppRGB && format != PixelFormat24bppRGB)
        return InvalidParameter;
    // Drawing into the caller's own memory is not offered; only GDI+-allocated canvases.
    if (scan0 || stride != 0)
        return NotImplemented;
    // The limit is 2^28 pixels, or 1 GiB at four bytes each: 16384 x 16384 just passes. The
    // product is taken in 64 bits because 65536 x 65536 would overflow an int.
    if (static_cast<std::int64_t>(width) * height > (std::int64_t{1} << 28))
        return OutOfMemory;
    auto image = MakeImage(width, height, format);
    std::fill(image->bits.begin(), image->bits.end(), 0); // transparent black
    *bitmap = detail::AddImage(std::move(image));
    return Ok;
}

Status GdipCreateBitmapFromHBITMAP(HBITMAP hbitmap, void*, GpBitmap** bitmap) {
    if (!Started())
        return GdiplusNotInitialized;
    if (!bitmap)
        return InvalidParameter;
    *bitmap = nullptr;
    const gdi::Bitmap* source = gdi::FindBitmap(hbitmap);
    if (!source)
        return InvalidParameter;
    const auto surface = gdi::BitmapSurface(*source);
    // The pixels are copied; like GDI+, the bitmap's alpha bytes are not taken as alpha.
    auto image = MakeImage(source->width, source->height,
                           source->bitsPerPixel == 32 ? PixelFormat32bppRGB : PixelFormat24bppRGB);
    const int width = image->width;
    // Rows are fetched one at a time because the source has its own row layout and pixel size,
    // while the image is packed at width * 4.
    for (int y = 0; y < image->height; ++y)
        CopyOpaqueRow(surface->Row(y), surface->bytesPerPixel, width,
                      image->bits.data() + static_cast<std::size_t>(y) * width * 4);
    *bitmap = detail::AddImage(std::move(image));
    return Ok;
}

Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbitmap, ARGB background) {
    if (!Started())
        return GdiplusNotInitialized;
    if (!hbitmap)
        return InvalidParameter;
    *hbitmap = nullptr;
    ImageObject* image = FindImage(bitmap);
    if (!image)
        return InvalidParameter;
    // The new bitmap gets its own pixels, so the image can be drawn on or disposed of afterwards
    // without changing it.
    const std::optional<pixels::NewBitmap> made =
        pixels::CreateBitmap(image->width, image->height, false);
    if (!made)
        return OutOfMemory;
    // Composited over the background: result = pixel + background * (1 - pixel alpha).
    const auto back = pixels::PremultipliedBgra(background);
    const std::uint8_t* in = image->bits.data();
    std::uint8_t* out = made->bits;
    if (back[3] == 0) { // a transparent background adds nothing
        std::memcpy(out, in, image->bits.size());
        *hbitmap = made->bitmap;
        return Ok;
    }
    // A pixel 0, 0, 128, 128 over opaque white has inverse 127, which is added to each channel and
    // gives 127, 127, 255, 255. No sum passes 255, because a premultiplied colour is at most its
    // alpha and the added part at most the inverse.
    for (std::size_t i = 0; i < image->bits.size(); i += 4) {
        const unsigned inverse = 255 - in[i + 3];
        if (inverse == 0) {
            std::memcpy(out + i, in + i, 4);
            continue;
        }
        for (int c = 0; c < 4; ++c)
            out[i + c] =
                static_cast<std::uint8_t>(in[i + c] + pixels::Premultiply(back[c], inverse));
    }
    *hbitmap = made->bitmap;
    return Ok;
}

Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    if (!Started())
        return GdiplusNotInitialized;
    if (!graphics)
        return InvalidParameter;
    *graphics = nullptr;
    if (!FindImage(image))
        return InvalidParameter;
    auto context = std::make_unique<GraphicsObject>();
    // Only the address is kept, without ownership. GdipDisposeImage searches the contexts for it
    // and refuses while one still matches.
    context->target = image;
    auto* key = reinterpret_cast<GpGraphics*>(context.get());
    GetRegistry().graphics.emplace(key, std::move(context));
    *graphics = key;
    return Ok;
}

// The mode is stored in the context and read by each later draw; pictures already drawn are not
// affected.
Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
    if (!Started())
        return GdiplusNotInitialized;
    GraphicsObject* context = FindGraphics(graphics);
    if (!context || mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return InvalidParameter;
    context->mode = mode;
    return Ok;
}

Status GdipGraphicsClear(GpGraphics* graphics, ARGB colour) {
    if (!Started())
        return GdiplusNotInitialized;
    GraphicsObject* context = FindGraphics(graphics);
    ImageObject* target = context ? FindImage(context->target) : nullptr;
    if (!target)
        return InvalidParameter;
    const auto pixel = pixels::PremultipliedBgra(colour);
    // One pixel, then the filled part doubled until the picture is full.
    std::uint8_t* bits = target->bits.data();
    const std::size_t size = target->bits.size();
    std::memcpy(bits, pixel.data(), 4);
    // Each copy takes at most what is already filled, so source and destination never overlap.
    // With three pixels, 12 bytes, the copies are 4 and then min(8, 4) = 4 bytes.
    for (std::size_t filled = 4; filled < size; filled *= 2)
        std::memcpy(bits + filled, bits, std::min(filled, size - filled));
    return Ok;
}

Status GdipGetImageWidth(GpImage* image, UINT* width) {
    if (!Started())
        return GdiplusNotInitialized;
    const ImageObject* found = FindImage(image);
    if (!found || !width)
        return InvalidParameter;
    *width = static_cast<UINT>(found->width);
    return Ok;
}

Status GdipGetImageHeight(GpImage* image, UINT* height) {
    if (!Started())
        return GdiplusNotInitialized;
    const ImageObject* found = FindImage(image);
    if (!found || !height)
        return InvalidParameter;
    *height = static_cast<UINT>(found->height);
    return Ok;
}

Status GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY,
                              INT dstWidth, INT dstHeight, INT srcX, INT srcY, INT srcWidth,
                              INT srcHeight, Unit srcUnit, const ImageAttributes* attributes,
                              DrawImageAbort, void*) {
    if (!Started())
        return GdiplusNotInitialized;
    GraphicsObject* context = FindGraphics(graphics);
    ImageObject* target = context ? FindImage(context->target) : nullptr;
    ImageObject* source = FindImage(image);
    if (!target || !source || srcUnit != UnitPixel)
        return InvalidParameter;
    // Mirroring by negative sizes and image attributes are not offered.
    if (attributes || dstWidth < 0 || dstHeight < 0)
        return NotImplemented;
    // Subtracting the size avoids the overflow that srcX + srcWidth could cause. In a source 100
    // wide, a part 40 wide may start at 60 at the latest.
    if (srcWidth <= 0 || srcHeight <= 0 || srcX < 0 || srcY < 0 ||
        srcX > source->width - srcWidth || srcY > source->height - srcHeight)
        return InvalidParameter;
    if (dstWidth == 0 || dstHeight == 0)
        return Ok;
    // Checked on the full destination size, even if most of it is clipped, because Scale produces
    // the whole picture.
    if (static_cast<std::int64_t>(dstWidth) * dstHeight > (std::int64_t{1} << 28))
        return OutOfMemory;
    const gdi::PixelBuffer whole = detail::View(*source);
    // The part keeps the stride of the whole image, so stepping down a row skips the pixels
    // outside the source rectangle.
    const gdi::PixelBuffer part{whole.bits + static_cast<std::ptrdiff_t>(srcY) * whole.stride +
                                    srcX * 4,
                                srcWidth, srcHeight, whole.stride};
    const gdi::ScaleFilter filter = FilterFor(context->mode);
    // An opaque result inside another target is scaled into it: no picture of its own to copy.
    if (source != target && dstX >= 0 && dstY >= 0 && dstX <= target->width - dstWidth &&
        dstY <= target->height - dstHeight) {
        // Fitting entirely inside the target makes clipping unnecessary. An image drawn onto
        // itself is kept out of this path, since writing would change pixels still to be read.
        const gdi::PixelBuffer region{
            target->bits.data() + (static_cast<std::size_t>(dstY) * target->width + dstX) * 4,
            dstWidth, dstHeight, target->width * 4};
        // A false answer is no error: the draw goes on through a separate picture and blending.
        if (gdi::ScaleOpaqueInto(part, region, filter))
            return Ok;
    }
    const auto scaled = gdi::Scale(part, dstWidth, dstHeight, filter);
    if (!scaled)
        return OutOfMemory;
    // Source over destination, clipped to the target.
    const int left = std::max(dstX, 0);
    const int top = std::max(dstY, 0);
    // Added in 64 bits, since dstX + dstWidth may exceed an int; the minimum with the target's
    // width brings it back into range.
    const int right = static_cast<int>(
        std::min<std::int64_t>(static_cast<std::int64_t>(dstX) + dstWidth, target->width));
    const int bottom = static_cast<int>(
        std::min<std::int64_t>(static_cast<std::int64_t>(dstY) + dstHeight, target->height));
    for (int y = top; y < bottom; ++y) {
        // Skips what is clipped at the left and top: with dstX = -10, left is 0 and reading starts
        // 10 pixels into the scaled row.
        const std::uint8_t* in =
            scaled->bits.data() +
            (static_cast<std::size_t>(y - dstY) * dstWidth + (left - dstX)) * 4;
        std::uint8_t* out =
            target->bits.data() + (static_cast<std::size_t>(y) * target->width + left) * 4;
        if (scaled->opaque) { // covers what lies beneath
            // Right can lie before left when the picture misses the target sideways. For dstX =
            // 120 on a target 100 wide the difference is -20, which as a size_t would be an
            // enormous length.
            std::memcpy(out, in, static_cast<std::size_t>(std::max(right - left, 0)) * 4);
            continue;
        }
        for (int x = left; x < right; ++x, in += 4, out += 4) {
            const unsigned inverse = 255 - in[3];
            if (inverse == 0) {
                std::memcpy(out, in, 4);
                continue;
            }
            // The target's alpha, channel 3, goes through the same sum as the colours, so the
            // result stays premultiplied.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t>(in[c] + pixels::Premultiply(out[c], inverse));
        }
    }
    return Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics) {
    if (!Started())
        return GdiplusNotInitialized;
    // Erasing destroys the context and stops it from holding its target busy. Zero erased entries
    // means the pointer was unknown or already deleted.
    if (GetRegistry().graphics.erase(graphics) == 0)
        return InvalidParameter;
    return Ok;
}

// Contexts on the image must be deleted first; until then the image stays registered and usable.
Status GdipDisposeImage(GpImage* image) {
    if (!Started())
        return GdiplusNotInitialized;
    if (!FindImage(image))
        return InvalidParameter;
    // A graphics context still draws into it.
    for (const auto& [key, context] : GetRegistry().graphics)
        if (context->target == image)
            return ObjectBusy;
    GetRegistry().images.erase(image);
    return Ok;
}

} // namespace win32::Gdiplus
