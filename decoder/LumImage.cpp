// Grey images for the code readers: taken from screen pixels, inverted and rescaled.
#include "decoder/LumImage.h"

#include <algorithm>

namespace {

// Turns pixels of several layouts into one-byte grey images and derives inverted, enlarged and
// reduced copies from them. ToLum, Enlarged and Reduced size their result with Blank, then fill it
// through a pointer that advances by one per pixel, so their loops must run row by row, left to
// right. Input they cannot use gives an empty image.
LumImage Blank(int width, int height) {
    LumImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return image;
}

// The weights add up to 1024, which the shift by 10 divides out, and 512 rounds: white stays 255,
// pure red gives 78542 >> 10 = 76.
std::uint8_t Luminance(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint8_t>((r * 306 + g * 601 + b * 117 + 512) >> 10);
}

} // namespace

LumImage ToLum(const ScreenImage& screen) {
    if (screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0)
        return {};
    LumImage image = Blank(screen.width, screen.height);
    auto* out = image.pixels.data();
    for (int y = 0; y < screen.height; ++y) {
        // The offset is computed as ptrdiff_t so that a negative stride walks backwards through
        // memory.
        const std::uint8_t* row = screen.pixels + static_cast<std::ptrdiff_t>(y) * screen.stride;
        for (int x = 0; x < screen.width; ++x) {
            switch (screen.layout) {
            case PixelLayout::Lum:
                *out++ = row[x];
                break;
            case PixelLayout::Bgrx:
                *out++ = Luminance(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                break;
            case PixelLayout::Xrgb:
                *out++ = Luminance(row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
                break;
            case PixelLayout::Rgba: {
                // White fills what alpha leaves: grey 100 at alpha 128 gives 12927 / 255 = 50,
                // plus 127, so 177.
                const unsigned alpha = row[4 * x + 3];
                *out++ = static_cast<std::uint8_t>(
                    (Luminance(row[4 * x], row[4 * x + 1], row[4 * x + 2]) * alpha + 127) / 255 +
                    255 - alpha);
                break;
            }
            // The colour is already multiplied by alpha, so just the white share is added; the sum
            // can pass 255, hence the cap.
            case PixelLayout::PremultipliedBgra:
                *out++ = static_cast<std::uint8_t>(
                    std::min(255u, Luminance(row[4 * x + 2], row[4 * x + 1], row[4 * x]) + 255u -
                                       row[4 * x + 3]));
                break;
            }
        }
    }
    return image;
}

LumImage Inverted(const LumImage& image) {
    LumImage inverted = image;
    for (auto& pixel : inverted.pixels)
        pixel = static_cast<std::uint8_t>(255 - pixel);
    return inverted;
}

LumImage Enlarged(const LumImage& image, int factor) {
    if (image.Empty() || factor < 1)
        return {};
    LumImage large = Blank(image.width * factor, image.height * factor);
    auto* out = large.pixels.data();
    for (int y = 0; y < large.height; ++y)
        for (int x = 0; x < large.width; ++x)
            *out++ = image.At(x / factor, y / factor);
    return large;
}

LumImage Reduced(const LumImage& image, int factor) {
    if (image.Empty() || factor < 1 || image.width < factor || image.height < factor)
        return {};
    // Columns and rows that fill no whole block are dropped: width 5 with factor 2 gives 2.
    LumImage small = Blank(image.width / factor, image.height / factor);
    const int count = factor * factor;
    auto* out = small.pixels.data();
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            // Half of count is added to round: 10, 11, 11 and 11 give 45 / 4 = 11.
            int sum = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    sum += image.At(x * factor + dx, y * factor + dy);
            *out++ = static_cast<std::uint8_t>((sum + count / 2) / count);
        }
    return small;
}
