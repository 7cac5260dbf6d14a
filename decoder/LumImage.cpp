// Grey images for the code readers: taken from screen pixels, cropped, inverted and halved.
#include "decoder/LumImage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Weights in 256ths: every sum fits in 16 bits, which lets the compiler vectorise the rows.
std::uint8_t Luminance(std::uint16_t r, std::uint16_t g, std::uint16_t b) {
    // The weights add up to 256 and 128 rounds to nearest, so white gives 65408, which still fits
    // in 16 bits and shifts down to 255.
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(r * 77 + g * 150 + b * 29 + 128) >>
                                     8);
}

using RowConverter = void (*)(const std::uint8_t* row, int width, std::uint8_t* out);

// Source bytes are already grey, so the row is copied without its stride padding.
void GreyRow(const std::uint8_t* row, int width, std::uint8_t* out) {
    std::memcpy(out, row, static_cast<std::size_t>(width));
}

// Four bytes a pixel, the alpha byte (if any) ignored; R, G and B give each colour's offset.
template <int R, int G, int B>
void OpaqueRow(const std::uint8_t* row, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, row += 4)
        out[x] = Luminance(row[R], row[G], row[B]);
}

// Blends each pixel over white, so a fully transparent one becomes 255 whatever its colour.
// Luminance 100 at alpha 128 gives 12927 / 255 = 50, plus 127, which is 177.
void RgbaRow(const std::uint8_t* row, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, row += 4) {
        const unsigned alpha = row[3];
        out[x] = static_cast<std::uint8_t>((Luminance(row[0], row[1], row[2]) * alpha + 127) / 255 +
                                           255 - alpha);
    }
}

// The colours already carry their alpha, so only the white share, 255 - alpha, is added. The cap
// matters when a colour exceeds its alpha: 200 at alpha 100 would be 355 and wrap to 99.
void PremultipliedBgraRow(const std::uint8_t* row, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, row += 4)
        out[x] = static_cast<std::uint8_t>(
            std::min(255u, Luminance(row[2], row[1], row[0]) + 255u - row[3]));
}

// In the order of PixelLayout.
constexpr RowConverter kRowConverters[] = {GreyRow, OpaqueRow<2, 1, 0>, OpaqueRow<1, 2, 3>, RgbaRow,
                                           PremultipliedBgraRow};

} // namespace

void WriteLum(const ScreenImage& screen, std::uint8_t* out) {
    // The layout's value is the index, so a new PixelLayout needs its converter at the same
    // position in the table.
    const RowConverter convert = kRowConverters[static_cast<int>(screen.layout)];
    // Input rows are stride bytes apart while output rows are packed at width. The offset is
    // widened before multiplying so that a large image does not overflow int.
    for (int y = 0; y < screen.height; ++y, out += screen.width)
        convert(screen.pixels + static_cast<std::ptrdiff_t>(y) * screen.stride, screen.width, out);
}

LumImage ToLum(const ScreenImage& screen) {
    // Tested before the allocation, where a negative size would turn into a huge unsigned one.
    if (screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0)
        return {};
    LumImage image(screen.width, screen.height);
    WriteLum(screen, image.pixels.data());
    return image;
}

// The area must lie inside the image, as nothing here clamps it. Flipping with 255 gives 255 -
// value, so 30 becomes 225, and flipping with 0 changes nothing.
LumImage Cropped(const LumImage& image, const Area& area, Polarity polarity) {
    LumImage piece(area.width, area.height);
    const std::uint8_t flip = polarity == Polarity::LightOnDark ? 255 : 0;
    for (int y = 0; y < area.height; ++y) {
        const std::uint8_t* in = image.Row(area.top + y) + area.left;
        std::uint8_t* out = piece.Row(y);
        for (int x = 0; x < area.width; ++x)
            out[x] = in[x] ^ flip;
    }
    return piece;
}

LumImage Halved(const LumImage& image, const Area& area) {
    // Integer division drops an odd last column or row: a 5 x 5 area gives 2 x 2, and so the reads
    // below stay inside the area.
    LumImage half(area.width / 2, area.height / 2);
    for (int y = 0; y < half.height; ++y) {
        const std::uint8_t* top = image.Row(area.top + 2 * y) + area.left;
        // Rows are packed without padding, so adding the image's width, not the area's, reaches
        // the pixel below.
        const std::uint8_t* bottom = top + image.width;
        std::uint8_t* out = half.Row(y);
        for (int x = 0; x < half.width; ++x)
            out[x] = static_cast<std::uint8_t>(
                (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) / 4);
    }
    return half;
}

LumImage Doubled(const LumImage& image, const Area& area, Polarity polarity) {
    const LumImage piece = Cropped(image, area, polarity);
    LumImage twice(2 * piece.width, 2 * piece.height);
    auto mean = [](int a, int b) { return static_cast<std::uint8_t>((a + b + 1) / 2); };
    // The first pass fills the even rows, which the second pass averages into the odd ones, so the
    // order matters. The pixels 10, 20 become 10, 15, 20, 20, the last having no right neighbour.
    for (int y = 0; y < piece.height; ++y) {
        const std::uint8_t* in = piece.Row(y);
        std::uint8_t* out = twice.Row(2 * y);
        for (int x = 0; x < piece.width; ++x) {
            out[2 * x] = in[x];
            out[2 * x + 1] = x + 1 < piece.width ? mean(in[x], in[x + 1]) : in[x];
        }
    }
    for (int y = 0; y < piece.height; ++y) {
        const std::uint8_t* above = twice.Row(2 * y);
        // The last row has nothing below it and is repeated.
        const std::uint8_t* below = y + 1 < piece.height ? twice.Row(2 * y + 2) : above;
        std::uint8_t* out = twice.Row(2 * y + 1);
        for (int x = 0; x < twice.width; ++x)
            out[x] = mean(above[x], below[x]);
    }
    return twice;
}

namespace {

// The median of nine values by a fixed network of exchanges.
std::uint8_t MedianOfNine(std::array<std::uint8_t, 9> v) {
    auto sort = [&v](int a, int b) {
        if (v[a] > v[b])
            std::swap(v[a], v[b]);
    };
    // The first nine exchanges sort each group of three. The next seven bring the largest minimum
    // to 6, the median of the middles to 4 and the smallest maximum to 2. The last three leave the
    // median of those in 4; the other places are not fully sorted.
    constexpr int kNetwork[][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2},
                                   {4, 5}, {7, 8}, {0, 3}, {5, 8}, {4, 7}, {3, 6}, {1, 4},
                                   {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};
    for (const auto& pair : kNetwork)
        sort(pair[0], pair[1]);
    return v[4];
}

} // namespace

LumImage Median3x3(const LumImage& image, const Area& area) {
    LumImage out(area.width, area.height);
    auto at = [&](int x, int y) {
        // Clamps to the area, not the image, so pixels outside the area never affect the result. A
        // corner pixel therefore counts four times among its nine.
        return image.At(std::clamp(x, area.left, area.left + area.width - 1),
                        std::clamp(y, area.top, area.top + area.height - 1));
    };
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const int ix = area.left + x, iy = area.top + y;
            out.Row(y)[x] = MedianOfNine({at(ix - 1, iy - 1), at(ix, iy - 1), at(ix + 1, iy - 1),
                                          at(ix - 1, iy), at(ix, iy), at(ix + 1, iy),
                                          at(ix - 1, iy + 1), at(ix, iy + 1), at(ix + 1, iy + 1)});
        }
    return out;
}
