// Grey from the pixel layouts of screens and pictures.
#include "decoder/LumImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

TEST(ToLum, ReadsEachLayoutsChannelsInTheirOwnOrder) {
    // Pure red, green and blue, opaque, in each layout's byte order; their luminances differ.
    struct Case {
        // The unused byte of Bgrx and Xrgb is 0 here. Taken for an alpha value it would make the
        // pixels transparent and thus white, so the test also shows that it is ignored.
        PixelLayout layout;
        std::array<std::uint8_t, 12> bytes; // three pixels
    } const cases[] = {
        {PixelLayout::Bgrx, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}},
        {PixelLayout::Xrgb, {0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255}},
        {PixelLayout::Rgba, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}},
        {PixelLayout::PremultipliedBgra, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        ScreenImage view;
        view.pixels = c.bytes.data();
        view.width = 3;
        view.height = 1;
        // Three pixels of four bytes each; the stride counts bytes, not pixels.
        view.stride = 12;
        view.layout = c.layout;
        const LumImage lum = ToLum(view);
        // The three expected values differ widely, so swapped channels show: red read as blue
        // would give 29 instead of 77.
        EXPECT_EQ(lum.At(0, 0), 77) << int(c.layout);
        EXPECT_EQ(lum.At(1, 0), 149) << int(c.layout);
        EXPECT_EQ(lum.At(2, 0), 29) << int(c.layout);
    }
}

TEST(ToLum, TransparencyCountsAsLaidOverWhite) {
    // Two black pixels, one fully transparent and one with alpha 128. White shows through by 255 -
    // alpha, which gives 255 and 127.
    const std::array<std::uint8_t, 8> rgba = {0, 0, 0, 0, 0, 0, 0, 128};
    ScreenImage view;
    view.pixels = rgba.data();
    view.width = 2;
    view.height = 1;
    view.stride = 8;
    view.layout = PixelLayout::Rgba;
    const LumImage lum = ToLum(view);
    EXPECT_EQ(lum.At(0, 0), 255);
    EXPECT_EQ(lum.At(1, 0), 127);
}

TEST(ToLum, RowsBottomUpComeOutTopDown) {
    const std::array<std::uint8_t, 2> rows = {10, 20}; // bottom row first in memory
    ScreenImage view;
    // The view starts at the top row, the last in memory, and the negative stride steps back from
    // there. Starting at the front of the array would make the second row read before it.
    view.pixels = rows.data() + 1;
    view.width = 1;
    view.height = 2;
    view.stride = -1;
    view.layout = PixelLayout::Lum;
    const LumImage lum = ToLum(view);
    EXPECT_EQ(lum.At(0, 0), 20);
    EXPECT_EQ(lum.At(0, 1), 10);
}

TEST(Median3x3, IsTheMedianOfEachPixelsNeighbourhoodWithTheEdgesRepeated) {
    LumImage image(7, 5);
    // A fixed seed gives the same noise on every run. The unsigned product may wrap, which is well
    // defined, and the shift skips the low bits, which vary least in such a generator.
    unsigned seed = 12345;
    for (auto& pixel : image.pixels)
        pixel = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    // One pixel smaller than the image on every side, so that pixels exist just outside the area.
    const Area area{1, 1, 5, 3};
    const LumImage median = Median3x3(image, area);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            // The edges repeated are the area's, not the image's: columns are clamped to 1..5 and
            // rows to 1..3. A median that took in the real pixels outside would differ here. The
            // result itself is indexed from the area's corner.
            std::vector<std::uint8_t> around;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    around.push_back(image.At(std::clamp(area.left + x + dx, 1, 5),
                                              std::clamp(area.top + y + dy, 1, 3)));
            // The fifth smallest of nine values is the median.
            std::nth_element(around.begin(), around.begin() + 4, around.end());
            EXPECT_EQ(median.At(x, y), around[4]) << x << "," << y;
        }
}

} // namespace
