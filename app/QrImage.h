// The steps of the QR picture: text to UTF-8, symbol, module-scaled BMP, 500 x 500 composition.
#pragma once

#include "platform/win32.h"

#include <qrencode.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct QrSymbolDeleter {
    void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};
using QrSymbol = std::unique_ptr<QRcode, QrSymbolDeleter>;

// The most bytes a text can have and still fit a QR code: 7,089 digits in numeric mode at
// version 40, level L. Longer texts are refused before libqrencode sees them, whose memory grows
// with the length of what it is given.
constexpr std::size_t kMaxQrTextBytes = 7089;

// The smallest symbol from version 1 up at the level (L unless asked) holding the bytes; null for
// an empty text, one too long for version 40 (errno ERANGE), or when memory runs out. A text
// holding a NUL byte is encoded whole, in 8-bit mode.
QrSymbol EncodeQrSymbol(std::string_view bytes, QRecLevel level = QR_ECLEVEL_L);

// True for a text that no symbol up to version 40 at level L can hold.
bool ExceedsQrCapacity(std::string_view bytes);

// True for a UTF-16 text whose UTF-8 form is longer than kMaxQrTextBytes, found without
// converting it.
bool Utf16TooLongForQr(std::u16string_view text);

// The intermediate picture's measures for a symbol of `width` modules on a side.
struct QrGeometry {
    int scale;  // pixels per module
    int side;   // pixels on a side
    int stride; // bytes per row, a multiple of 4
    int size;   // bytes of the pixel array
};
// The pixels per module make it at least `least` pixels on a side (the window's 500).
QrGeometry GeometryForWidth(int width, int least = 500);

// Bytes of malloc'ed memory: an allocation failure is a result here, not an exception.
class ByteBuffer {
public:
    static std::optional<ByteBuffer> Allocate(std::size_t size);
    std::uint8_t* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    std::span<const std::uint8_t> bytes() const { return {m_bytes.get(), m_size}; }
    void Release() {
        m_bytes.reset();
        m_size = 0;
    }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> m_bytes;
    std::size_t m_size = 0;
};

// 24-bit rows, top row first: dark modules black, light modules and row filler 255.
std::optional<ByteBuffer> BuildPixelArray(const QRcode& symbol, const QrGeometry& geometry);

// The pixel array as a complete BMP file: file header, info header (negative height), pixels.
std::optional<ByteBuffer> BuildBmpFile(std::span<const std::uint8_t> pixels,
                                       const QrGeometry& geometry);

// How the command line may ask for a code other than the window's: its level, the picture's
// side in pixels and its white border in modules.
struct QrStyle {
    QRecLevel level = QR_ECLEVEL_L;
    std::optional<int> side;
    std::optional<int> margin;
};

// The picture's square: pixels on a side, and of white border around the modules.
struct QrFrame {
    int side = 500;
    int border = 10;
};

// The frame of a symbol of `modules` on a side in the style: the window's 500 x 500 with a border
// of 10 pixels unless asked otherwise; a border of whole modules where a margin is asked.
QrFrame FrameFor(const QrStyle& style, int modules);

// The decoded picture scaled into the frame's inner square on a white canvas (by default
// (10, 10, 480, 480) of 500 x 500), as a new 32-bit bitmap; null when a GDI+ object cannot be
// made or the conversion fails. Every GDI+ object made here is released before it returns; the
// decoded picture stays the caller's.
win32::HBITMAP ComposeQrPicture(win32::HBITMAP decoded, const QrFrame& frame = {});

// Every step above for the text up to its first NUL: a new 500 x 500 bitmap the caller owns,
// or null for an empty text, one too long for version 40, or a failed step.
win32::HBITMAP BuildQrPicture(std::u16string_view text);

// The same for bytes taken as they are, NUL bytes and bytes that are not UTF-8 included.
win32::HBITMAP BuildQrPictureFromBytes(std::string_view bytes, const QrStyle& style = {});
