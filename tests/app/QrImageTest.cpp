// The QR picture's steps: UTF-8, geometry, the BMP in memory, and the composed 500 x 500 picture.
#include "app/QrImage.h"

#include "platform/core/GdiInternal.h"
#include "platform/core/Pixels.h"
#include "toolkit/core/UIString.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace win32;

namespace {

// Composing a picture needs GDI+ running, so tests that do it derive from this fixture. The token
// from the start is kept for the matching shutdown.
class GdiplusStarted : public testing::Test {
protected:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without GDI+.
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }
    ULONG_PTR m_token = 0;
};

// ---- Geometry ----

struct GeometryCase {
    int version;
    int letters; // lower-case letters that need this version at level L
    // The scale is the smallest whole number that brings the side to at least 500: 500 / 29 is
    // 17.2, so 18, and the side is 522. The stride is three bytes per pixel rounded up to a
    // multiple of 4, here 1566 to 1568. The size is stride times side, and the file adds 54 header
    // bytes.
    int width, scale, side, stride, size, bmpSize;
};

class QrGeometryTable : public testing::TestWithParam<GeometryCase> {};

TEST_P(QrGeometryTable, FollowsFromTheSymbolWidth) {
    const GeometryCase& c = GetParam();
    // Each letter is one byte, so the letter count alone decides which version the encoder picks.
    const QrSymbol symbol = EncodeQrSymbol(std::string(static_cast<std::size_t>(c.letters), 'a'));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->version, c.version);
    ASSERT_EQ(symbol->width, c.width);
    const QrGeometry g = GeometryForWidth(symbol->width);
    EXPECT_EQ(g.scale, c.scale);
    EXPECT_EQ(g.side, c.side);
    EXPECT_EQ(g.stride, c.stride);
    EXPECT_EQ(g.size, c.size);
    const auto pixels = BuildPixelArray(*symbol, g);
    const auto bmp = BuildBmpFile(pixels->bytes(), g);
    EXPECT_EQ(bmp->size(), static_cast<std::size_t>(c.bmpSize));
}

// The rows end in 0, 0, 2, 1 and 3 bytes of filler, so each possible remainder of the stride's
// rounding is met. Version 2 also covers a width that divides 500 exactly.
INSTANTIATE_TEST_SUITE_P(Versions, QrGeometryTable,
                         testing::Values(GeometryCase{1, 1, 21, 24, 504, 1512, 762048, 762102},
                                         GeometryCase{2, 20, 25, 20, 500, 1500, 750000, 750054},
                                         GeometryCase{3, 40, 29, 18, 522, 1568, 818496, 818550},
                                         GeometryCase{10, 250, 57, 9, 513, 1540, 790020, 790074},
                                         GeometryCase{40, 2953, 177, 3, 531, 1596, 847476, 847530}),
                         [](const auto& info) {
                             // gtest accepts letters and digits in such a name and needs each to
                             // be unique; the version number gives both.
                             return "Version" + std::to_string(info.param.version);
                         });

// ---- The BMP in memory ----

TEST(QrBmpFile, HeadersForTheTextAAreByteForByte) {
    const QrSymbol symbol = EncodeQrSymbol("A");
    ASSERT_TRUE(symbol);
    const QrGeometry g = GeometryForWidth(symbol->width);
    const auto bmp = BuildBmpFile(BuildPixelArray(*symbol, g)->bytes(), g);
    ASSERT_TRUE(bmp);
    // The numbers are little-endian: 762102 is 0x000BA0F6 and is stored as F6 A0 0B 00. The
    // negative height marks rows stored from the top down, in the order of the pixel array. The
    // pixels start at 54, after headers of 14 and 40 bytes.
    const std::vector<std::uint8_t> expected{
        'B',  'M',  0xF6, 0xA0, 0x0B, 0x00, 0, 0, 0, 0, 54, 0, 0, 0, // file header, size 762102
        40,   0,    0,    0,                                         // biSize
        0xF8, 0x01, 0,    0,                                         // biWidth 504
        0x08, 0xFE, 0xFF, 0xFF,                                      // biHeight -504
        1,    0,    24,   0,                                         // planes, bits
        0,    0,    0,    0,    0,    0,    0, 0,                    // compression, size image
        0,    0,    0,    0,    0,    0,    0, 0,                    // pixels per metre
        0,    0,    0,    0,    0,    0,    0, 0};                   // colours
    ASSERT_EQ(expected.size(), 54u);
    // The range compared is that of the expected bytes, so the pixels after the header play no
    // part here.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bmp->data()));
}

TEST(QrPixelArray, ModulesAreBlocksOfScaledPixelsAndRowsEndInWhiteFiller) {
    // This text gives a stride of 1596 for 1593 bytes of pixels. With a short text such as "A" the
    // rows have no filler and the last loop would check nothing.
    const QrSymbol symbol = EncodeQrSymbol(std::string(2953, 'a'));
    ASSERT_TRUE(symbol);
    const QrGeometry g = GeometryForWidth(symbol->width);
    const auto pixels = BuildPixelArray(*symbol, g);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->size(), static_cast<std::size_t>(g.size));
    for (int y = 0; y < g.side; ++y) {
        const std::uint8_t* row = pixels->data() + y * g.stride;
        for (int x = 0; x < g.side; ++x) {
            // Bit 0 of a module's byte tells dark from light. At scale 3, pixels 0 to 2 fall in
            // module 0 and pixels 3 to 5 in module 1. The modules are packed by width, without the
            // filler of the pixel rows.
            const bool dark = symbol->data[(y / g.scale) * symbol->width + x / g.scale] & 1;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(row[3 * x + c], dark ? 0 : 255) << x << "," << y;
        }
        for (int i = 3 * g.side; i < g.stride; ++i)
            ASSERT_EQ(row[i], 255);
    }
}

TEST(QrSymbolEncoding, EmptyTextAndTextOverTheVersion40CapacityGiveNoSymbol) {
    EXPECT_FALSE(EncodeQrSymbol(""));
    // One letter over the limit fails and the next line shows that the limit itself still works,
    // so the boundary is pinned from both sides.
    EXPECT_FALSE(EncodeQrSymbol(std::string(2954, 'a')));
    EXPECT_TRUE(EncodeQrSymbol(std::string(2953, 'a')));
}

// ---- The composed picture ----

// The picture of a text through the same steps as the main window's build.
HBITMAP PictureOf(std::u16string_view text) {
    // The caller owns the bitmap returned and must delete it. Null means that the text gave no
    // symbol or that a later step failed; GDI+ must be running.
    const QrSymbol symbol = EncodeQrSymbol(DuiLib::Utf16ToUtf8(text));
    if (!symbol)
        return nullptr;
    const QrGeometry g = GeometryForWidth(symbol->width);
    const auto pixels = BuildPixelArray(*symbol, g);
    const auto bmp = BuildBmpFile(pixels->bytes(), g);
    const auto decoded = win32::pixels::DecodeBitmap(bmp->bytes());
    if (!decoded)
        return nullptr;
    const HBITMAP picture = ComposeQrPicture(decoded->bitmap);
    // The decoded bitmap is deleted whether or not composing worked, so the picture must not
    // depend on it.
    DeleteObject(decoded->bitmap);
    return picture;
}

// The raw bytes are returned instead of the reader's text, so the comparison with UTF-8 does not
// depend on how the reader guesses a character set. A failed read gives a text that matches none
// of the cases.
std::string ReadCode(const ZXing::ImageView& view) {
    const auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return "<no code>";
    return std::string(result.bytes().begin(), result.bytes().end());
}

std::string Decoded(HBITMAP picture) {
    // The view refers to the pixels without copying them, so they must stay alive until the read
    // is done.
    const auto pixels = gdi::BitmapPixels(picture);
    return ReadCode(ZXing::ImageView(pixels->bits, pixels->width, pixels->height,
                                     ZXing::ImageFormat::BGRX, pixels->stride));
}

// Reads the picture at the centre of each module of the 480-pixel square and draws the modules
// again at 4 pixels each with a quiet zone of 4 modules: zxing-cpp 1.4 finds version-40 symbols
// at 2.7 pixels per module only at some sizes (zbarimg reads this picture as it is).
std::string DecodedModuleByModule(HBITMAP picture, int modules) {
    const auto pixels = gdi::BitmapPixels(picture);
    constexpr int kModule = 4;
    // The 8 extra modules are the quiet zone, 4 on each side: a version-40 symbol gives (177 + 8)
    // * 4 = 740 pixels.
    const int side = (modules + 8) * kModule;
    // All starts white, so the quiet zone and the light modules need no drawing.
    std::vector<std::uint8_t> lum(static_cast<std::size_t>(side) * side, 255);
    for (int r = 0; r < modules; ++r)
        for (int c = 0; c < modules; ++c) {
            // The half puts the sample at a module's centre, away from edges blurred by scaling.
            // With 21 modules a module is about 22.9 pixels wide, so the first is read at 21 and
            // the last at 478.
            const int x = static_cast<int>(10 + (c + 0.5) * 480 / modules);
            const int y = static_cast<int>(10 + (r + 0.5) * 480 / modules);
            // A pixel is four bytes in blue, green, red order, so the offset of 1 reads green. In
            // a black and white picture one channel is enough.
            if (pixels->bits[y * pixels->stride + 4 * x + 1] >= 128)
                continue;
            for (int dy = 0; dy < kModule; ++dy)
                for (int dx = 0; dx < kModule; ++dx)
                    lum[((r + 4) * kModule + dy) * side + (c + 4) * kModule + dx] = 0;
        }
    return ReadCode(ZXing::ImageView(lum.data(), side, side, ZXing::ImageFormat::Lum, side));
}

struct PictureCase {
    const char* name;
    std::u16string text;
    bool wholePicture = true; // zxing-cpp reads the picture as it is
};

// TestWithParam would bring in a second Test base beside the one from GdiplusStarted, so the
// parameter interface is added alone.
class ComposedPicture : public GdiplusStarted, public testing::WithParamInterface<PictureCase> {};

TEST_P(ComposedPicture, DecodesBackToTheTextsBytesInsideAWhiteBorder) {
    const HBITMAP picture = PictureOf(GetParam().text);
    ASSERT_NE(picture, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(picture, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 500);
    EXPECT_EQ(bm.bmHeight, 500);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    const std::string utf8 = DuiLib::Utf16ToUtf8(GetParam().text);
    if (GetParam().wholePicture) {
        EXPECT_EQ(Decoded(picture), utf8);
    }
    // The symbol is encoded again to learn how many modules to sample. This check runs for each
    // text, also where the whole picture is not read.
    EXPECT_EQ(DecodedModuleByModule(picture, EncodeQrSymbol(utf8)->width), utf8);

    const auto pixels = gdi::BitmapPixels(picture);
    int darkInside = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) {
            std::uint32_t v;
            // The copy reads four bytes as one number without alignment concerns; on a
            // little-endian machine alpha ends up in the top byte and blue in the lowest.
            std::memcpy(&v, pixels->bits + y * pixels->stride + 4 * x, 4);
            ASSERT_EQ(v >> 24, 0xFFu) << "opaque at " << x << "," << y;
            // The symbol fills pixels 10 to 489 in both directions, which makes the square of 480.
            const bool border = x < 10 || y < 10 || x >= 490 || y >= 490;
            if (border) {
                ASSERT_EQ(v, 0xFFFFFFFFu) << "white border at " << x << "," << y;
            }
            // The symbol's finder patterns are dark in all three corners right at the edge.
            if (!border && (v & 0xFF) < 128)
                ++darkInside;
        }
    // More than a quarter of the square, 57600 pixels, must be dark, so a blank or nearly blank
    // picture fails.
    EXPECT_GT(darkInside, 480 * 480 / 4);
    // A QR symbol has no finder pattern at the bottom right, so that corner is left out. The limit
    // of 64 allows for slight grey from scaling.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{489, 10}, std::pair{10, 489}}) {
        std::uint32_t v;
        std::memcpy(&v, pixels->bits + y * pixels->stride + 4 * x, 4);
        EXPECT_LT(v & 0xFF, 64u) << "finder corner at " << x << "," << y;
    }
    DeleteObject(picture);
}

// The texts cover one to four UTF-8 bytes per character, surrogate pairs and line breaks. The 2953
// letters reach version 40, whose small modules are the reason for its false flag.
INSTANTIATE_TEST_SUITE_P(
    Texts, ComposedPicture,
    testing::Values(PictureCase{"Ascii", u"A"}, PictureCase{"Url", u"https://example.com/a?b=c"},
                    PictureCase{"Chinese", u"二维码测试：你好，世界"},
                    PictureCase{"Emoji", u"\U0001F600\U0001F44D ok"},
                    PictureCase{"CrLf", u"first line\r\nsecond line"},
                    PictureCase{"Version40Limit", std::u16string(2953, u'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GdiplusStarted, ComposingReleasesEveryObjectItMakesWhenItFails) {
    // The count is taken before the test makes its first object, so the comparison at the end
    // covers the picture and the filler as well.
    const gdi::LiveObjects gdiBefore = gdi::CountLiveObjects();
    EXPECT_EQ(ComposeQrPicture(nullptr), nullptr) << "no picture to wrap";
    EXPECT_EQ(Gdiplus::CountLiveObjects().images, 0);
    EXPECT_EQ(Gdiplus::CountLiveObjects().graphics, 0);

    // Fill the GDI quota, so that the final conversion cannot make its bitmap.
    HBITMAP decoded = PictureOf(u"A");
    // The picture has to exist before the quota is filled, since making it needs GDI objects
    // itself.
    ASSERT_NE(decoded, nullptr);
    std::vector<HBITMAP> filler;
    // CreateBitmap returns null once the quota is used up, and that ends the loop.
    while (HBITMAP b = CreateBitmap(1, 1, 1, 32, nullptr))
        filler.push_back(b);
    EXPECT_EQ(ComposeQrPicture(decoded), nullptr);
    EXPECT_EQ(Gdiplus::CountLiveObjects().images, 0);
    EXPECT_EQ(Gdiplus::CountLiveObjects().graphics, 0);
    // The filler is released before the final count; what then remains above the first count was
    // left behind by composing.
    for (HBITMAP b : filler)
        DeleteObject(b);
    DeleteObject(decoded);
    EXPECT_EQ(gdi::CountLiveObjects().total(), gdiBefore.total());
}

TEST(ComposingWithoutGdiplus, GivesNoPicture) {
    // A program that ended through ExitProcess earlier in this process keeps its labels, and
    // with them GDI+; ctest runs each test in a process of its own.
    if (Gdiplus::GdiplusStartCount() > 0)
        GTEST_SKIP() << "GDI+ is still started by an earlier test in this process";
    // The bitmap is a valid one, so the missing GDI+ is the reason for the null result and not the
    // input.
    HBITMAP decoded = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_EQ(ComposeQrPicture(decoded), nullptr);
    DeleteObject(decoded);
}

} // namespace
