// Pixels and their files: premultiplication both ways, decoding into DIB sections and plain
// pixels, PNG and BMP files, and the UTF-16 bytes of clipboard text.
#include "platform/core/Pixels.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace win32;

namespace {

// Checks the conversions between image files, premultiplied B, G, R, A pixels and DIB sections,
// and between clipboard text and its bytes. Small BMP and PNG files are built in memory and
// decoded, then compared byte by byte or, for DIB sections, as 32-bit values read at a column and
// row. stb_image, called directly, gives a second reading of BMP input and of the files the
// encoders write. Each bitmap that DecodeBitmap returns belongs to the test, which deletes it.
std::uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
    DIBSECTION dib{};
    GetObjectW(bitmap, sizeof dib, &dib);
    std::uint32_t value;
    std::memcpy(
        &value,
        static_cast<const std::uint8_t*>(dib.dsBm.bmBits) + y * dib.dsBm.bmWidthBytes + 4 * x, 4);
    return value;
}

// A 24-bit BMP of 2 x 2 pixels: top row blue, white; bottom row black, red (B, G, R bytes).
std::vector<std::uint8_t> Bmp24(bool topDown) {
    // Two pixels take 6 bytes, and BMP rows are padded to a multiple of 4, so each row has 2
    // filler bytes.
    const std::uint8_t rows[2][8] = {{255, 0, 0, 255, 255, 255, 0, 0}, {0, 0, 0, 0, 0, 255, 0, 0}};
    std::vector<std::uint8_t> file(54 + 16, 0);
    BITMAPFILEHEADER header{0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54};
    // A positive height means that the bottom row is stored first, so the copies below must swap
    // the rows together with this sign.
    BITMAPINFOHEADER info{40, 2, topDown ? -2 : 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(file.data(), &header, 14);
    std::memcpy(file.data() + 14, &info, 40);
    std::memcpy(file.data() + 54, rows[topDown ? 0 : 1], 8);
    std::memcpy(file.data() + 62, rows[topDown ? 1 : 0], 8);
    return file;
}

// A PNG from premultiplied B, G, R, A pixels in one row.
std::vector<std::uint8_t> Png(std::vector<std::uint8_t> bgra) {
    // Four bytes make a pixel, so 8 bytes give a picture 2 wide with a stride of 8. The result is
    // dereferenced unchecked, so callers must pass at least one whole pixel.
    const int width = static_cast<int>(bgra.size() / 4);
    return *pixels::EncodePng({bgra.data(), width, 1, width * 4});
}

using Rgba = std::unique_ptr<stbi_uc, void (*)(void*)>;
// A file decoded by stb_image on its own, as straight R, G, B, A.
Rgba DecodeWithStb(const std::vector<std::uint8_t>& file, int& width, int& height) {
    // Receives the channel count of the file itself; the 4 passed last makes the output R, G, B, A
    // regardless. A failed decode gives a null pointer, which callers test before reading.
    int channels = 0;
    return Rgba(stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                                      &channels, 4),
                stbi_image_free);
}

TEST(Premultiplication, RoundsBothWaysAndHoldsInvalidPixelsAt255) {
    // The colour is fed to both functions separately: once as a straight value to multiply, once
    // as a premultiplied value to divide. The second result does not undo the first.
    struct Case {
        unsigned colour, alpha;
        std::uint8_t premultiplied, unpremultiplied;
    };
    // Colour 100 at alpha 128 gives 100 * 128 / 255 = 50.2, so 50, and back 100 * 255 / 128 =
    // 199.2, so 199. Colour 200 at alpha 100 is no valid premultiplied pixel: it would give 510
    // and is held at 255. Alpha 0 gives 0 instead of dividing by it.
    const Case cases[] = {
        {255, 255, 255, 255}, {0, 0, 0, 0},   {255, 128, 128, 255}, {100, 128, 50, 199},
        {1, 2, 0, 128},       {200, 0, 0, 0}, {200, 100, 78, 255},  {128, 255, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour << " at alpha " << c.alpha);
        EXPECT_EQ(pixels::Premultiply(c.colour, c.alpha), c.premultiplied);
        EXPECT_EQ(pixels::Unpremultiply(c.colour, c.alpha), c.unpremultiplied);
    }
    // The argument is straight 0xAARRGGBB: alpha 128 turns red 255 into 128 and green 64 into 32,
    // and the bytes come out as B, G, R, A.
    EXPECT_EQ(pixels::PremultipliedBgra(0x80FF4000),
              (std::array<std::uint8_t, 4>{0, 32, 128, 128}));
}

TEST(DecodeBitmap, BmpEitherWayUpGivesAnOpaqueTopDownDibSection) {
    // Both row orders describe the same picture, so one set of expected pixels serves for both.
    for (bool topDown : {true, false}) {
        const auto bytes = Bmp24(topDown);
        const auto image = pixels::DecodeBitmap(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 2);
        EXPECT_FALSE(image->hasAlpha);
        DIBSECTION dib{};
        // The full size comes back only for a DIB section; a plain bitmap would fill just the
        // BITMAP part.
        ASSERT_EQ(GetObjectW(image->bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
        EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
        // PixelAt counts rows from the start of the memory, so its row 0 is the top row only while
        // the section is top-down.
        EXPECT_LT(dib.dsBmih.biHeight, 0);
        EXPECT_EQ(PixelAt(image->bitmap, 0, 0), 0xFF0000FFu);
        EXPECT_EQ(PixelAt(image->bitmap, 1, 0), 0xFFFFFFFFu);
        EXPECT_EQ(PixelAt(image->bitmap, 0, 1), 0xFF000000u) << "black stays: mask 0 is not black";
        EXPECT_EQ(PixelAt(image->bitmap, 1, 1), 0xFFFF0000u);
        DeleteObject(image->bitmap);
    }
}

// A 24-bit BMP of varied pixels, with the given header size and padding bytes that are no pixels.
std::vector<std::uint8_t> VariedBmp24(int width, int height, std::uint32_t infoBytes) {
    // Rounds the row up to a multiple of 4: width 5 needs 15 bytes and gets 16, width 4 needs 12
    // and gets no padding.
    const std::size_t stride = (width * 3 + 3) & ~3;
    const std::uint32_t offset = 14 + infoBytes;
    // The filler is not zero, so padding read as pixels would show up in the comparison. The
    // height may be negative, hence its absolute value here.
    std::vector<std::uint8_t> file(offset + stride * std::abs(height), 0x77);
    BITMAPFILEHEADER header{0x4D42, static_cast<DWORD>(file.size()), 0, 0, offset};
    BITMAPINFOHEADER info{infoBytes, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(file.data(), &header, 14);
    // The header may be longer than the 40 bytes copied next; clearing it first leaves no filler
    // in the remaining fields.
    std::fill_n(file.data() + 14, infoBytes, 0);
    std::memcpy(file.data() + 14, &info, 40);
    // Neighbouring bytes and rows differ, so a shifted row or swapped channel changes the result.
    // Values beyond 255 wrap; row 1, byte 2 is 31 + 14 + 1 = 46.
    for (int y = 0; y < std::abs(height); ++y)
        for (int i = 0; i < width * 3; ++i)
            file[offset + y * stride + i] = static_cast<std::uint8_t>(y * 31 + i * 7 + 1);
    return file;
}

TEST(DecodeImage, Bmp24PixelsAreStbImagesOfAnyWidthAndRowOrder) {
    struct Case {
        int width, height;
        std::uint32_t infoBytes;
    };
    // The widths need 0, 1 or 3 padding bytes per row, negative heights are top-down files, and
    // the 124-byte header moves the pixels to offset 138.
    const Case cases[] = {{1, 1, 40},  {3, -2, 40}, {4, 3, 40},
                          {5, -3, 40}, {9, 2, 124}, {13, -4, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << ", header " << c.infoBytes);
        const auto file = VariedBmp24(c.width, c.height, c.infoBytes);
        int width = 0, height = 0;
        const Rgba rgba = DecodeWithStb(file, width, height);
        const auto image = pixels::DecodeImage(file);
        ASSERT_TRUE(rgba && image);
        ASSERT_EQ(image->width, width);
        ASSERT_EQ(image->height, height);
        EXPECT_FALSE(image->hasAlpha);
        std::vector<std::uint8_t> expected(image->bgra.size());
        for (std::size_t i = 0; i < expected.size(); i += 4) {
            // stb_image gives R, G, B, A, so red and blue change places. The pixels are opaque, so
            // premultiplication would not alter them.
            const std::uint8_t* p = rgba.get() + i;
            std::copy_n(std::array<std::uint8_t, 4>{p[2], p[1], p[0], p[3]}.data(), 4,
                        &expected[i]);
        }
        EXPECT_EQ(image->bgra, expected);
    }
}

TEST(DecodeImage, Bmp24MaskClearsEqualPixelsPremultipliedOrStraight) {
    const auto bytes = Bmp24(true); // blue, white; black, red
    // The key is read as 0xAARRGGBB. White matches and becomes four zero bytes, since a
    // premultiplied pixel without alpha has no colour.
    const auto premultiplied = pixels::DecodeImage(bytes, pixels::Alpha::Premultiplied, 0xFFFFFFFF);
    // In straight form the matching blue pixel loses only its alpha; its blue byte stays 255.
    const auto straight = pixels::DecodeImage(bytes, pixels::Alpha::Straight, 0xFF0000FF);
    ASSERT_TRUE(premultiplied && straight);
    EXPECT_TRUE(premultiplied->hasAlpha);
    EXPECT_EQ(premultiplied->bgra, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0,
                                                              255, 0, 0, 255, 255}));
    EXPECT_EQ(straight->bgra, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0,
                                                         255, 0, 0, 255, 255}));
    const auto unmasked = pixels::DecodeImage(bytes, pixels::Alpha::Premultiplied, 0x00FFFFFF);
    ASSERT_TRUE(unmasked);
    EXPECT_FALSE(unmasked->hasAlpha) << "a key without alpha matches no opaque pixel";
}

TEST(DecodeBitmap, PngAlphaIsPremultipliedAndReported) {
    // Half-transparent red and opaque green. The file stores the red straight, as 255 at alpha
    // 128, and decoding has to multiply it back to 128.
    const auto bytes = Png({0, 0, 128, 128, 0, 255, 0, 255});
    const auto image = pixels::DecodeBitmap(bytes);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(PixelAt(image->bitmap, 0, 0), 0x80800000u);
    EXPECT_EQ(PixelAt(image->bitmap, 1, 0), 0xFF00FF00u);
    DeleteObject(image->bitmap);
}

TEST(DecodeImage, GivesPremultipliedOrStraightPixels) {
    const auto bytes = Png({0, 0, 128, 128, 0, 255, 0, 255});
    const auto premultiplied = pixels::DecodeImage(bytes);
    const auto straight = pixels::DecodeImage(bytes, pixels::Alpha::Straight);
    ASSERT_TRUE(premultiplied && straight);
    EXPECT_EQ(premultiplied->bgra, (std::vector<std::uint8_t>{0, 0, 128, 128, 0, 255, 0, 255}));
    // Red is the only byte that differs from the premultiplied form: 128 * 255 / 128 = 255.
    EXPECT_EQ(straight->bgra, (std::vector<std::uint8_t>{0, 0, 255, 128, 0, 255, 0, 255}));
    EXPECT_TRUE(straight->hasAlpha);
}

struct MaskCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    DWORD mask;
    std::uint32_t expected; // pixel 0, opaque magenta
    bool hasAlpha;
};

class MaskColour : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskColour, MakesOnlyPixelsEqualInAll32BitsTransparent) {
    // Opaque magenta, which the masks are aimed at, and opaque green, which has to survive each of
    // them.
    const auto bytes = Png({255, 0, 255, 255, 0, 255, 0, 255});
    const auto image = pixels::DecodeBitmap(bytes, GetParam().mask);
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelAt(image->bitmap, 0, 0), GetParam().expected);
    EXPECT_EQ(PixelAt(image->bitmap, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(image->hasAlpha, GetParam().hasAlpha);
    DeleteObject(image->bitmap);
}

// The second key differs from the pixel only in alpha and the third only in the lowest bit of
// blue. Neither clears anything, so the picture also reports no alpha.
INSTANTIATE_TEST_SUITE_P(Cases, MaskColour,
                         testing::Values(MaskCase{"OpaqueKey", 0xFFFF00FF, 0x00000000, true},
                                         MaskCase{"KeyWithoutAlpha", 0x00FF00FF, 0xFFFF00FF, false},
                                         MaskCase{"OtherColour", 0xFFFF00FE, 0xFFFF00FF, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeBitmap, BytesThatAreNoImageGiveNothingAndLeakNothing) {
    // A bitmap created before a decode fails and not deleted again would raise this count.
    const int before = gdi::CountLiveObjects().bitmaps;
    auto bytes = Bmp24(true);
    // The headers alone take 54 bytes, so 40 end inside them, before any pixel.
    EXPECT_FALSE(pixels::DecodeBitmap(std::span(bytes).first(40))) << "cut short";
    const std::vector<std::uint8_t> garbage(100, 0x5A);
    EXPECT_FALSE(pixels::DecodeBitmap(garbage));
    EXPECT_FALSE(pixels::DecodeBitmap({}));
    EXPECT_FALSE(pixels::DecodeImage(garbage));
    EXPECT_EQ(gdi::CountLiveObjects().bitmaps, before);
}

TEST(EncodePng, WritesStraightAlphaThatDecodesBackPixelForPixel) {
    // B, G, R, A premultiplied: opaque blue, half-transparent grey, fully transparent; each row
    // followed by 4 bytes that are not pixels.
    std::array<std::uint8_t, 24> bits{255, 0, 0, 255, 9, 9, 9, 9, 64, 64, 64, 128,
                                      9,   9, 9, 9,   0, 0, 0, 0, 9,  9,  9,  9};
    // One pixel wide, three high, with a stride of 8: the encoder must step over the four 9s after
    // each pixel.
    const auto png = pixels::EncodePng({bits.data(), 1, 3, 8});
    ASSERT_TRUE(png);
    int width = 0, height = 0;
    const Rgba rgba = DecodeWithStb(*png, width, height);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 3);
    // In R, G, B, A order. The grey is 64 * 255 / 128 = 127.5, rounded up to 128.
    const std::array<std::uint8_t, 12> expected{0, 0, 255, 255, 128, 128, 128, 128, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rgba.get()));
}

TEST(EncodePng, OpaquePicturesTakeTheSmallestColourTypeAndDecodeBackPixelForPixel) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bgra; // two pixels in a row, the row followed by 4 other bytes
        int colourType;                 // of the IHDR chunk
    };
    // One step more blue in the second pixel rules out grey, and a single alpha of 254 forces the
    // type with alpha.
    const Case cases[] = {
        {"grey", {0, 0, 0, 255, 130, 130, 130, 255, 7, 7, 7, 7}, 0},
        {"colour", {0, 0, 0, 255, 130, 130, 131, 255, 7, 7, 7, 7}, 2},
        {"alpha", {0, 0, 0, 254, 130, 130, 130, 255, 7, 7, 7, 7}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto png = pixels::EncodePng({c.bgra.data(), 2, 1, 12});
        ASSERT_TRUE(png);
        // The colour type is at offset 25: 8 bytes of signature, 8 of chunk length and name, 8 of
        // width and height, then 1 of bit depth.
        ASSERT_GT(png->size(), 25u);
        EXPECT_EQ((*png)[25], c.colourType);
        int width = 0, height = 0;
        const Rgba rgba = DecodeWithStb(*png, width, height);
        ASSERT_TRUE(rgba);
        for (int i = 0; i < 2; ++i) {
            const std::uint8_t* in = &c.bgra[i * 4];
            const std::uint8_t* out = rgba.get() + i * 4;
            EXPECT_EQ(out[3], in[3]);
            // Below full alpha the file holds straight colours, which need not equal the
            // premultiplied input, so only opaque pixels are compared.
            if (in[3] == 255) {
                EXPECT_EQ((std::array{out[2], out[1], out[0]}), (std::array{in[0], in[1], in[2]}));
            }
        }
    }
}

TEST(EncodePngAndBmp, RefuseAnEmptyPicture) {
    std::uint8_t pixel[4] = {};
    // Zero width, no pixel data, and a stride of 4 where two pixels need 8. Each has to be refused
    // before any pixel is read.
    for (const PixelView view : {PixelView{pixel, 0, 1, 4}, PixelView{nullptr, 1, 1, 4},
                                 PixelView{pixel, 2, 1, 4} /* stride too short */}) {
        EXPECT_FALSE(pixels::EncodePng(view));
        EXPECT_TRUE(pixels::EncodeBmp(view, pixels::BmpForm::StraightAlpha32).empty());
        EXPECT_TRUE(pixels::EncodeBmp(view, pixels::BmpForm::OnWhite24).empty());
    }
}

TEST(EncodeBmp, WritesStraightAlphaOrLaysThePictureOntoWhite) {
    // A 3 x 2 picture, premultiplied B, G, R, A: opaque blue, half-transparent red, transparent;
    // the second row opaque green. An odd width pads the 24-bit rows.
    const std::array<std::uint8_t, 24> bits{255, 0,   0, 255, 0, 0,   128, 128, 0, 0,   0, 0,
                                            0,   255, 0, 255, 0, 255, 0,   255, 0, 255, 0, 255};
    struct Case {
        pixels::BmpForm form;
        std::array<std::uint8_t, 12> firstRow; // R, G, B, A as decoded
    };
    // On white, each channel gains 255 - alpha. Half-transparent red becomes 128 + 127 = 255 in
    // red and 0 + 127 = 127 in green and blue, and the transparent pixel turns white.
    const Case cases[] = {
        {pixels::BmpForm::StraightAlpha32, {0, 0, 255, 255, 255, 0, 0, 128, 0, 0, 0, 0}},
        {pixels::BmpForm::OnWhite24, {0, 0, 255, 255, 255, 127, 127, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        const auto bmp = pixels::EncodeBmp({bits.data(), 3, 2, 12}, c.form);
        // Three pixels take 12 bytes at 32 bits, and 9 padded to 12 at 24 bits, so both forms have
        // the same size.
        ASSERT_EQ(bmp.size(), 54u + 2 * 12) << "rows of 12 bytes either way";
        int width = 0, height = 0;
        const Rgba rgba = DecodeWithStb(bmp, width, height);
        ASSERT_TRUE(rgba);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_TRUE(std::equal(c.firstRow.begin(), c.firstRow.end(), rgba.get()));
        // Byte 12 starts the second row, and the next one is its green channel.
        EXPECT_EQ(rgba.get()[12 + 1], 255) << "the second row stays below the first";
    }
}

TEST(ClipboardText, GoesToUtf16BytesAndBackUpToTheFirstNul) {
    // The low byte of each unit comes first, so U+4E2D is written as 2D 4E.
    EXPECT_EQ(pixels::Utf16Bytes(u"a中"), (std::vector<std::uint8_t>{'a', 0, 0x2D, 0x4E}));
    // In the second case the unit after 'a' is zero, so the 'b' behind it is dropped.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::u16string text;
    } cases[] = {
        {{'a', 0, 0x2D, 0x4E}, u"a中"},
        {{'a', 0, 0, 0, 'b', 0}, u"a"},
        {{'a', 0, 'b'}, u"a"}, // an odd last byte is no unit
        {{}, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixels::Utf16Text(c.bytes), c.text);
}

} // namespace
