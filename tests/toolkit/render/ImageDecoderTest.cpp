// Loading images from memory: BMP and PNG into premultiplied top-down DIB sections, with mask.
#include "toolkit/render/ImageDecoder.h"
#include "platform/core/GdiInternal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace win32;
using DuiLib::LoadImageFromMemory;

namespace {

// Takes x and y from the top left and steps by the stride. The result of BitmapPixels is used
// unchecked, so the handle must be a live bitmap.
std::uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
    const auto pixels = gdi::BitmapPixels(bitmap);
    std::uint32_t value;
    std::memcpy(&value, pixels->bits + y * pixels->stride + 4 * x, 4);
    return value;
}

// A 24-bit BMP of 2 x 2 pixels: top row blue, white; bottom row black, red (B, G, R bytes).
std::vector<std::uint8_t> Bmp24(bool topDown) {
    // Two pixels take 6 bytes, and BMP rows are padded to a multiple of 4, hence the two zero
    // bytes that end each row of 8.
    const std::uint8_t rows[2][8] = {{255, 0, 0, 255, 255, 255, 0, 0}, {0, 0, 0, 0, 0, 255, 0, 0}};
    std::vector<std::uint8_t> file(54 + 16, 0);
    // The pixels start at 14 + 40 = 54, right after the two headers, and two rows of 8 bytes bring
    // the file to 70.
    BITMAPFILEHEADER header{0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54};
    BITMAPINFOHEADER info{40, 2, topDown ? -2 : 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(file.data(), &header, 14);
    std::memcpy(file.data() + 14, &info, 40);
    // A positive height means that the bottom row is stored first. Swapping the rows together with
    // the sign keeps the picture the same, so one set of expected pixels serves both kinds.
    std::memcpy(file.data() + 54, rows[topDown ? 0 : 1], 8);
    std::memcpy(file.data() + 62, rows[topDown ? 1 : 0], 8);
    return file;
}

// A PNG from premultiplied B, G, R, A pixels in one row.
std::vector<std::uint8_t> Png(std::vector<std::uint8_t> bgra) {
    const int width = static_cast<int>(bgra.size() / 4);
    // The width comes from the byte count, so the input must hold whole pixels of 4 bytes. A
    // failed encoding is not handled here.
    return *gdi::EncodePng(gdi::PixelBuffer{bgra.data(), width, 1, width * 4});
}

TEST(LoadImageFromMemory, BmpEitherWayUpGivesAnOpaqueTopDownDibSection) {
    for (bool topDown : {true, false}) {
        const auto bytes = Bmp24(topDown);
        const auto image = LoadImageFromMemory(bytes, 0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 2);
        EXPECT_FALSE(image->hasAlpha);
        DIBSECTION dib{};
        // GetObjectW fills a whole DIBSECTION only for a DIB section; for another kind of bitmap
        // it returns the smaller size of a BITMAP.
        ASSERT_EQ(GetObjectW(image->bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
        EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
        EXPECT_LT(dib.dsBmih.biHeight, 0);
        EXPECT_EQ(PixelAt(image->bitmap, 0, 0), 0xFF0000FFu);
        EXPECT_EQ(PixelAt(image->bitmap, 1, 0), 0xFFFFFFFFu);
        EXPECT_EQ(PixelAt(image->bitmap, 0, 1), 0xFF000000u) << "black stays: mask 0 is not black";
        EXPECT_EQ(PixelAt(image->bitmap, 1, 1), 0xFFFF0000u);
        // The caller owns the loaded bitmap, so each pass of the loop deletes its own.
        DeleteObject(image->bitmap);
    }
}

TEST(LoadImageFromMemory, PngAlphaIsPremultipliedAndReported) {
    // PNG stores straight colours, so red 128 at alpha 128 is written as about 255, and loading
    // must multiply it back to 128, giving 0x80800000. The opaque green pixel passes unchanged.
    const auto bytes = Png({0, 0, 128, 128, 0, 255, 0, 255});
    const auto image = LoadImageFromMemory(bytes, 0);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(PixelAt(image->bitmap, 0, 0), 0x80800000u);
    EXPECT_EQ(PixelAt(image->bitmap, 1, 0), 0xFF00FF00u);
    DeleteObject(image->bitmap);
}

struct MaskCase {
    const char* name;
    DWORD mask;
    std::uint32_t expected; // pixel 0, opaque magenta
    bool hasAlpha;
};

class MaskColour : public testing::TestWithParam<MaskCase> {};

// The second pixel is green and matches none of the masks, so it shows in each case that the rest
// of the image is left alone.
TEST_P(MaskColour, MakesOnlyPixelsEqualInAll32BitsTransparent) {
    const auto bytes = Png({255, 0, 255, 255, 0, 255, 0, 255});
    const auto image = LoadImageFromMemory(bytes, GetParam().mask);
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAt(image->bitmap, 0, 0), GetParam().expected);
    EXPECT_EQ(PixelAt(image->bitmap, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(image->hasAlpha, GetParam().hasAlpha);
    DeleteObject(image->bitmap);
}

// KeyWithoutAlpha differs from the opaque magenta pixel only in the alpha byte, and OtherColour
// only in the lowest bit of blue. Neither may match, and the image then stays without alpha.
INSTANTIATE_TEST_SUITE_P(Cases, MaskColour,
                         testing::Values(MaskCase{"OpaqueKey", 0xFFFF00FF, 0x00000000, true},
                                         MaskCase{"KeyWithoutAlpha", 0x00FF00FF, 0xFFFF00FF, false},
                                         MaskCase{"OtherColour", 0xFFFF00FE, 0xFFFF00FF, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadImageFromMemory, BytesThatAreNoImageGiveNothingAndLeakNothing) {
    // The check compares counts before and after, so bitmaps that were alive already do not
    // disturb it.
    const int before = gdi::CountLiveObjects().bitmaps;
    auto bytes = Bmp24(true);
    // 40 bytes hold the 14-byte file header but only 26 of the 40 bytes of the info header, so the
    // input starts like a real BMP and then breaks off.
    EXPECT_FALSE(LoadImageFromMemory(std::span(bytes).first(40), 0)) << "cut short";
    const std::vector<std::uint8_t> garbage(100, 0x5A);
    EXPECT_FALSE(LoadImageFromMemory(garbage, 0));
    EXPECT_FALSE(LoadImageFromMemory({}, 0));
    EXPECT_EQ(gdi::CountLiveObjects().bitmaps, before);
}

} // namespace
