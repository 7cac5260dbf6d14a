// PNG encoding of premultiplied pictures: straight alpha out, every pixel kept.
#include "platform/core/GdiInternal.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <array>
#include <memory>

using namespace win32;

namespace {

TEST(EncodePng, WritesStraightAlphaThatDecodesBackPixelForPixel) {
    // B, G, R, A premultiplied: opaque blue, half-transparent grey, fully transparent; each row
    // followed by 4 bytes that are not pixels.
    std::array<std::uint8_t, 24> bits{255, 0, 0, 255, 9, 9, 9, 9, 64, 64, 64, 128,
                                      9,   9, 9, 9,   0, 0, 0, 0, 9,  9,  9,  9};
    const auto png = gdi::EncodePng(gdi::PixelBuffer{bits.data(), 1, 3, 8});
    ASSERT_TRUE(png);
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(png->data(), static_cast<int>(png->size()), &width, &height,
                              &channels, 4),
        stbi_image_free);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 3);
    const std::array<std::uint8_t, 12> expected{0, 0, 255, 255, 128, 128, 128, 128, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rgba.get()));
}

TEST(EncodePng, RefusesAnEmptyPicture) {
    std::uint8_t pixel[4] = {};
    EXPECT_FALSE(gdi::EncodePng(gdi::PixelBuffer{pixel, 0, 1, 4}));
    EXPECT_FALSE(gdi::EncodePng(gdi::PixelBuffer{nullptr, 1, 1, 4}));
    EXPECT_FALSE(gdi::EncodePng(gdi::PixelBuffer{pixel, 2, 1, 4})) << "stride too short";
}

} // namespace
