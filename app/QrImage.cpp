// The steps of the QR picture, each one function, in the order the picture is built.
#include "app/QrImage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

using namespace win32;
using namespace win32::Gdiplus;

namespace {

// Turns bytes into a QR symbol and the symbol into a framed bitmap. The symbol's width sets the
// geometry, the geometry lays out the pixel array, and the array gets BMP headers; the caller
// decodes that file and hands the bitmap back to be scaled onto a white canvas. Steps that can
// fail return null or an empty optional, and errno tells a text that is too long from other
// failures.
constexpr int kCanvasSide = 500;
constexpr int kDrawLeft = 10;
constexpr ARGB kCanvasBackground = 0xFFFFFFFF;
constexpr ARGB kConversionBackground = 0;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kHeadersSize = 54;
constexpr std::uint8_t kLight = 255;
constexpr std::uint8_t kDark = 0;

// The low byte goes first, as BMP requires, whatever the byte order of the host: 0x4D42 is stored
// as 0x42, 0x4D.
void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The GDI+ objects of one composition, released in the order graphics, canvas, wrapped picture.
struct Composition {
    GpGraphics* graphics = nullptr;
    GpBitmap* canvas = nullptr;
    GpBitmap* wrapped = nullptr;

    Composition() = default;
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;
    // The members start as null, so an early return releases just what had been made by then.
    ~Composition() {
        if (graphics)
            GdipDeleteGraphics(graphics);
        if (canvas)
            GdipDisposeImage(AsImage(canvas));
        if (wrapped)
            GdipDisposeImage(AsImage(wrapped));
    }
};

} // namespace

QrSymbol EncodeQrSymbol(std::string_view bytes, QRecLevel level) {
    if (bytes.size() > kMaxQrTextBytes) {
        errno = ERANGE;
        return nullptr;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // QRcode_encodeString stops at the first NUL, so a text holding one goes to QRcode_encodeData
    // with its length.
    if (bytes.find('\0') != bytes.npos)
        return QrSymbol(QRcode_encodeData(static_cast<int>(bytes.size()), data, 1, level));
    const std::string text(bytes);
    return QrSymbol(QRcode_encodeString(text.c_str(), 1, level, QR_MODE_8, 1));
}

bool Utf16TooLongForQr(std::u16string_view text) {
    // Every unit gives at least one byte; below the bound, each may give three.
    if (text.size() > kMaxQrTextBytes)
        return true;
    // Each half of a surrogate pair counts two, four for the character. 2,363 euro signs make
    // 7,089 bytes and pass; one more makes 7,092, which is too long.
    std::size_t bytes = 0;
    for (const char16_t unit : text)
        bytes += unit < 0x80 ? 1 : unit < 0x800 || (unit >= 0xD800 && unit < 0xE000) ? 2 : 3;
    return bytes > kMaxQrTextBytes;
}

bool ExceedsQrCapacity(std::string_view bytes) {
    if (bytes.empty())
        return false;
    // Cleared first, or an ERANGE left by an earlier call could make another failure look like a
    // text that is too long.
    errno = 0;
    const QrSymbol symbol = EncodeQrSymbol(bytes);
    // The library's answer for data beyond version 40; other failures are not about the text.
    return !symbol && errno == ERANGE;
}

// The scale is rounded up to whole pixels, so the side is not below the least asked for. 29
// modules for 500 give scale 18 and side 522; the 1,566 bytes of a row are padded to a stride of
// 1,568, which makes 818,496 bytes in all. The width must not be zero.
QrGeometry GeometryForWidth(int width, int least) {
    QrGeometry geometry{};
    geometry.scale = static_cast<int>(std::ceil(double(least) / width));
    geometry.side = width * geometry.scale;
    geometry.stride = (3 * geometry.side + 3) / 4 * 4;
    geometry.size = geometry.stride * geometry.side;
    return geometry;
}

std::optional<ByteBuffer> ByteBuffer::Allocate(std::size_t size) {
    ByteBuffer buffer;
    // malloc(0) may return null, which would read as a failure, so one byte is requested while the
    // recorded size stays 0.
    buffer.m_bytes.reset(static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size)));
    if (!buffer.m_bytes)
        return std::nullopt;
    buffer.m_size = size;
    return buffer;
}

std::optional<ByteBuffer> BuildPixelArray(const QRcode& symbol, const QrGeometry& geometry) {
    auto pixels = ByteBuffer::Allocate(static_cast<std::size_t>(geometry.size));
    if (!pixels)
        return std::nullopt;
    std::memset(pixels->data(), kLight, pixels->size());
    const int width = symbol.width;
    const int s = geometry.scale;
    for (int r = 0; r < width; ++r) {
        // The first pixel row of the module row; the other s - 1 rows repeat it.
        std::uint8_t* first = pixels->data() + static_cast<std::size_t>(r) * s * geometry.stride;
        // Only the lowest bit of a module's byte tells dark from light. At scale 18, column 2
        // starts at byte 108 and darkens 54 bytes.
        for (int c = 0; c < width; ++c)
            if (symbol.data[r * width + c] & 1)
                std::memset(first + 3 * c * s, kDark, static_cast<std::size_t>(3) * s);
        for (int k = 1; k < s; ++k)
            std::memcpy(first + static_cast<std::size_t>(k) * geometry.stride, first,
                        static_cast<std::size_t>(geometry.stride));
    }
    return pixels;
}

std::optional<ByteBuffer> BuildBmpFile(std::span<const std::uint8_t> pixels,
                                       const QrGeometry& geometry) {
    auto file = ByteBuffer::Allocate(kHeadersSize + pixels.size());
    if (!file)
        return std::nullopt;
    std::uint8_t* b = file->data();
    std::memset(b, 0, kHeadersSize); // the pixels follow in full
    // BITMAPFILEHEADER
    Put16(b + 0, 0x4D42); // "BM"
    Put32(b + 2, static_cast<std::uint32_t>(file->size()));
    Put32(b + 10, kHeadersSize);
    // BITMAPINFOHEADER: negative height, so the first row is the top row.
    std::uint8_t* info = b + kFileHeaderSize;
    Put32(info + 0, 40);
    Put32(info + 4, static_cast<std::uint32_t>(geometry.side));
    // The cast keeps the two's complement bits: a side of 522 is stored as 0xFFFFFDF6, which is
    // -522.
    Put32(info + 8, static_cast<std::uint32_t>(-geometry.side));
    Put16(info + 12, 1);
    Put16(info + 14, 24);
    Put32(info + 16, BI_RGB);
    std::memcpy(b + kHeadersSize, pixels.data(), pixels.size());
    return file;
}

// A margin lies on both sides: 21 modules with margin 4 span 29, so a side of 500 gets a border of
// 500 * 4 / 29, rounded to 69 pixels. Without a margin the border keeps the proportion of 10 to
// 500, and a side of 1,000 gets 20.
QrFrame FrameFor(const QrStyle& style, int modules) {
    QrFrame frame;
    frame.side = style.side.value_or(kCanvasSide);
    const double border = style.margin
                              ? double(frame.side) * *style.margin / (modules + 2 * *style.margin)
                              : double(frame.side) * kDrawLeft / kCanvasSide;
    // At least one pixel for the modules, however small the side.
    frame.border = std::min(static_cast<int>(std::lround(border)), (frame.side - 1) / 2);
    return frame;
}

HBITMAP ComposeQrPicture(HBITMAP decoded, const QrFrame& frame) {
    Composition c;
    GdipCreateBitmapFromScan0(frame.side, frame.side, 0, PixelFormat32bppARGB, nullptr, &c.canvas);
    if (!c.canvas)
        return nullptr;
    GdipGetImageGraphicsContext(AsImage(c.canvas), &c.graphics);
    if (!c.graphics)
        return nullptr;
    GdipSetInterpolationMode(c.graphics, InterpolationModeHighQualityBicubic);
    GdipCreateBitmapFromHBITMAP(decoded, nullptr, &c.wrapped);
    if (!c.wrapped)
        return nullptr;
    // The white border comes from this clear, which must come before the drawing or it would wipe
    // out the code.
    GdipGraphicsClear(c.graphics, kCanvasBackground);
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(AsImage(c.wrapped), &width);
    GdipGetImageHeight(AsImage(c.wrapped), &height);
    const int inner = frame.side - 2 * frame.border;
    GdipDrawImageRectRectI(c.graphics, AsImage(c.wrapped), frame.border, frame.border, inner, inner,
                           0, 0, static_cast<INT>(width), static_cast<INT>(height), UnitPixel,
                           nullptr, nullptr, nullptr);
    HBITMAP picture = nullptr;
    // This makes a separate bitmap, which outlives the canvas released on return.
    if (GdipCreateHBITMAPFromBitmap(c.canvas, &picture, kConversionBackground) != Ok)
        return nullptr;
    return picture;
}
