// 32-bit pictures and the byte forms they travel in: premultiplication, decoding PNG and BMP
// files, encoding PNG and BMP files, and the UTF-16 bytes of clipboard text.
#pragma once

#include "platform/pictures/PictureLimits.h"
#include "platform/win32.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// Borrowed pixels: top-down rows of B, G, R, A bytes, premultiplied unless said otherwise.
struct PixelView {
    const std::uint8_t* bits;
    int width;
    int height;
    int stride;
};

} // namespace win32

namespace win32::pixels {

// value * alpha / 255, rounded: a colour channel premultiplied, or two 8-bit fractions multiplied.
constexpr std::uint8_t Premultiply(unsigned value, unsigned alpha) {
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}

// A premultiplied channel back to straight, rounded. A channel above its alpha is no valid
// premultiplied pixel; it gives 255 rather than wrapping.
constexpr std::uint8_t Unpremultiply(unsigned colour, unsigned alpha) {
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return static_cast<std::uint8_t>(colour);
    const unsigned straight = (colour * 255 + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(straight > 255 ? 255 : straight);
}

// A straight 0xAARRGGBB colour as premultiplied B, G, R, A bytes.
constexpr std::array<std::uint8_t, 4> PremultipliedBgra(DWORD argb) {
    const unsigned a = argb >> 24;
    return {Premultiply(argb & 0xFF, a), Premultiply((argb >> 8) & 0xFF, a),
            Premultiply((argb >> 16) & 0xFF, a), static_cast<std::uint8_t>(a)};
}

enum class Alpha { Premultiplied, Straight };

// A decoded picture: top-down rows of B, G, R, A bytes without padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
    bool hasAlpha = false; // some pixel is not fully opaque
};

// A new 32-bit top-down DIB section, black and transparent, which the caller owns; its rows of
// width * 4 bytes start at bits.
struct NewBitmap {
    HBITMAP bitmap;
    std::uint8_t* bits;
};
// With zeroed false its pixels are left unset, for a caller that writes every one.
std::optional<NewBitmap> CreateBitmap(int width, int height, bool zeroed = true);

// Writable pixels: top-down rows of B, G, R, A bytes, premultiplied. Those of a window have
// scale pixels to each unit of its coordinates (the desktop's scale factor); width and height
// count pixels.
struct PixelBits {
    std::uint8_t* bits;
    int width;
    int height;
    int stride;
    int scale = 1;
};

// The pixels of a 32-bit top-down DIB section, as GetObjectW describes them; nothing for any
// other bitmap.
std::optional<PixelBits> DibSectionBits(HBITMAP bitmap);

// The pixels a DC draws into (its selected 32-bit top-down bitmap, or its window's client
// pixels at the desktop's scale), written directly while the lock lives. What is marked changed is
// presented when the lock goes, as drawing through the DC would be; a memory DC's bitmap needs no
// presenting.
class DcPixelLock {
public:
    explicit DcPixelLock(HDC dc);
    ~DcPixelLock();
    DcPixelLock(const DcPixelLock&) = delete;
    DcPixelLock& operator=(const DcPixelLock&) = delete;

    // Nothing when the DC has no such pixels.
    const std::optional<PixelBits>& Pixels() const { return m_pixels; }
    // The area, in the DC's coordinates, was written.
    void Changed(const RECT& area);

private:
    HWND m_window = nullptr;
    std::optional<PixelBits> m_pixels;
    RECT m_changed{};
};

using pictures::kMaxImagePixels;

// A PNG, JPEG, BMP or GIF file within the limits of pictures/PictureLimits.h as pixels. mask is a
// straight 0xAARRGGBB value: a pixel equal to it in all 32 bits becomes fully transparent (the
// default 0 changes nothing, such a pixel is transparent already). Nothing when the bytes are no
// picture that can be read.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> file,
                                 Alpha alpha = Alpha::Premultiplied, DWORD mask = 0);

// The same as a 32-bit top-down premultiplied DIB section, which the caller owns.
struct DecodedBitmap {
    HBITMAP bitmap;
    int width;
    int height;
    bool hasAlpha;
};
std::optional<DecodedBitmap> DecodeBitmap(std::span<const std::uint8_t> file, DWORD mask = 0);

// A premultiplied picture as a PNG file (straight alpha), or nothing when encoding fails.
std::optional<std::vector<std::uint8_t>> EncodePng(const PixelView& pixels);

enum class BmpForm {
    StraightAlpha32, // 32 bits with straight alpha
    OnWhite24,       // 24 bits, transparent parts laid onto white as on a page
};
// A premultiplied picture as a bottom-up BMP file; empty for an empty or invalid view.
std::vector<std::uint8_t> EncodeBmp(const PixelView& pixels, BmpForm form);

// Bytes of a PNG, or of the first PNG image inside an ICO file (an RT_GROUP_ICON resource);
// empty when there is none.
std::span<const std::uint8_t> IconImage(std::span<const std::uint8_t> bytes);

// Clipboard text as little-endian UTF-16 bytes, without a NUL.
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text);
// The text of little-endian UTF-16 bytes, up to the first NUL; an odd last byte is dropped.
std::u16string Utf16Text(std::span<const std::uint8_t> bytes);

} // namespace win32::pixels
