// The GDI+ calls of the QR picture and the PNG export: canvases, scaling, conversion, saving.
#include "platform/core/Bicubic.h"
#include "platform/core/GdiInternal.h"
#include "tests/platform/gdiplus/support/GdiplusCalls.h"

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace win32;
using namespace win32::Gdiplus;
using namespace win32::Gdiplus::testing_support;

namespace {

// Checks the GDI+ calls and gdi::Scale on small pictures whose right pixels the tests can work
// out. Checkerboard and MakeDib supply sources, Draw takes one through a wrapped image and a
// graphics onto a canvas and back to an HBITMAP, and PixelAt reads the outcome as 0xAARRGGBB.
// Tests on the GdiplusCalls fixture run inside a started GDI+ and must dispose every image and
// graphics they make, as its teardown counts them. The scaling tests call gdi::Scale directly and
// need no start. The saving tests decode the written file with stb_image.
std::uint32_t PixelAt(HBITMAP bitmap, int x, int y) {
    const auto pixels = gdi::BitmapPixels(bitmap);
    std::uint32_t value;
    std::memcpy(&value, pixels->bits + y * pixels->stride + 4 * x, 4);
    return value;
}

// The negative height makes the rows run top down, so row y starts at y * stride. The caller frees
// the bitmap with DeleteObject.
HBITMAP MakeDib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Blocks of `block` pixels, black where (bx + by) is odd, opaque.
HBITMAP Checkerboard(int side, int block) {
    HBITMAP bitmap = MakeDib(side, side);
    const auto pixels = gdi::BitmapPixels(bitmap);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // With blocks of 2, pixel (2, 0) gives 1 + 0, odd, so black; (2, 2) gives 1 + 1, even,
            // so white. Pixel (0, 0) is white for any block size.
            const std::uint32_t v = ((x / block + y / block) & 1) ? 0xFF000000 : 0xFFFFFFFF;
            std::memcpy(pixels->bits + y * pixels->stride + 4 * x, &v, 4);
        }
    return bitmap;
}

TEST(GdiplusStart, CallsBeforeAnyStartAreRefusedAndStartsAreCounted) {
    GpBitmap* bitmap = nullptr;
    // The count belongs to the process, so this holds only while no other test has left a start
    // open.
    EXPECT_EQ(GdiplusStartCount(), 0);
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap),
              GdiplusNotInitialized);
    GdiplusStartupInput input;
    ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_EQ(GdiplusStartCount(), 2);
    GdiplusShutdown(first);
    // One start is still open, so the call works. This bitmap is not disposed here: the second
    // shutdown has to end it, which the image count below checks.
    EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GdiplusShutdown(second);
    EXPECT_EQ(GdiplusStartCount(), 0);
    EXPECT_EQ(Gdiplus::CountLiveObjects().images, 0) << "the last shutdown ends every object";
    // A shutdown too many must leave the count at 0 and not take it to -1, or the next start would
    // not count as the first.
    GdiplusShutdown(second);
    EXPECT_EQ(GdiplusStartCount(), 0);
    input.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), UnsupportedGdiplusVersion);
}

TEST_F(GdiplusCalls, ClearedCanvasBecomesATopDownDibCompositedOverTheBackground) {
    GpBitmap* white = Canvas(3, 2, 0xFFFFFFFF);
    GpBitmap* clear = Canvas(3, 2, 0x00000000);
    HBITMAP fromWhite = ToHbitmap(white, 0);
    // The canvas has alpha 0 everywhere, so only the background shows: opaque green comes out
    // unchanged. The white canvas above is opaque and hides its background of 0.
    HBITMAP fromClear = ToHbitmap(clear, 0xFF00FF00);
    DIBSECTION dib{};
    // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section; for other
    // bitmaps it returns the smaller size of a BITMAP.
    ASSERT_EQ(GetObjectW(fromWhite, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 3);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    // A negative height is how the header marks rows stored top down.
    EXPECT_EQ(dib.dsBmih.biHeight, -2);
    EXPECT_EQ(PixelAt(fromWhite, 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(fromClear, 0, 0), 0xFF00FF00u);
    DeleteObject(fromWhite);
    DeleteObject(fromClear);
    GdipDisposeImage(AsImage(white));
    GdipDisposeImage(AsImage(clear));
}

TEST_F(GdiplusCalls, BitmapFromHbitmapCopiesThePixelsAndTakesThemAsOpaque) {
    HBITMAP source = MakeDib(2, 1);
    const std::uint32_t translucent = 0x40102030;
    // Only the first of the two pixels is written. Its alpha of 0x40 must be dropped and its
    // colour kept as it is, neither multiplied nor divided: 0x40102030 comes back as 0xFF102030.
    std::memcpy(gdi::BitmapPixels(source)->bits, &translucent, 4);
    GpBitmap* wrapped = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(source, nullptr, &wrapped), Ok);
    // The source changes after the wrap. Had the image kept a reference to these bits, the pixels
    // read below would show 0x77 in every colour.
    std::memset(gdi::BitmapPixels(source)->bits, 0x77, 8);
    UINT width = 0, height = 0;
    EXPECT_EQ(GdipGetImageWidth(AsImage(wrapped), &width), Ok);
    EXPECT_EQ(GdipGetImageHeight(AsImage(wrapped), &height), Ok);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    HBITMAP back = ToHbitmap(wrapped);
    EXPECT_EQ(PixelAt(back, 0, 0), 0xFF102030u);
    // The second pixel was left at 0 and is taken as opaque too, so it turns black instead of
    // staying transparent.
    EXPECT_EQ(PixelAt(back, 1, 0), 0xFF000000u);
    DeleteObject(back);
    DeleteObject(source);
    GdipDisposeImage(AsImage(wrapped));
    // The source handle is already deleted and `wrapped` still holds the disposed image. The call
    // must refuse the handle and also reset the output to null, so that no stale pointer is left
    // with the caller.
    EXPECT_EQ(GdipCreateBitmapFromHBITMAP(source, nullptr, &wrapped), InvalidParameter);
    EXPECT_EQ(wrapped, nullptr);
}

TEST_F(GdiplusCalls, StalePointersAndAnImageInUseAreRefused) {
    GpBitmap* canvas = Canvas(2, 2, 0xFFFFFFFF);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(AsImage(canvas), &graphics), Ok);
    // An image cannot go while a graphics draws on it. The refusal leaves it alive, and the same
    // call succeeds below once the graphics is deleted.
    EXPECT_EQ(GdipDisposeImage(AsImage(canvas)), ObjectBusy);
    EXPECT_EQ(GdipSetInterpolationMode(graphics, InterpolationModeInvalid), InvalidParameter);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
    // From here on the pointers are stale; each call must recognise that and answer
    // InvalidParameter.
    EXPECT_EQ(GdipDeleteGraphics(graphics), InvalidParameter);
    EXPECT_EQ(GdipDisposeImage(AsImage(canvas)), Ok);
    UINT width = 0;
    EXPECT_EQ(GdipGetImageWidth(AsImage(canvas), &width), InvalidParameter);
    EXPECT_EQ(GdipDisposeImage(AsImage(canvas)), InvalidParameter);
}

// What Draw hands back. The caller deletes the picture, which is made even when the drawing is
// refused, so a test can see what the canvas holds then. The status is that of the drawing call
// alone.
struct Drawn {
    HBITMAP picture;
    Status status;
};

// Draws `source` with the mode into a white 40 x 40 canvas at the rectangle given.
Drawn Draw(HBITMAP source, InterpolationMode mode, int x, int y, int width, int height,
           int srcWidth, int srcHeight) {
    GpBitmap* canvas = nullptr;
    GdipCreateBitmapFromScan0(40, 40, 0, PixelFormat32bppARGB, nullptr, &canvas);
    GpGraphics* graphics = nullptr;
    GdipGetImageGraphicsContext(AsImage(canvas), &graphics);
    GdipSetInterpolationMode(graphics, mode);
    GdipGraphicsClear(graphics, 0xFFFFFFFF);
    GpBitmap* wrapped = nullptr;
    // The image gets its own copy of the pixels, so `source` stays with the caller and can be
    // drawn again.
    GdipCreateBitmapFromHBITMAP(source, nullptr, &wrapped);
    const Status status =
        GdipDrawImageRectRectI(graphics, AsImage(wrapped), x, y, width, height, 0, 0, srcWidth,
                               srcHeight, UnitPixel, nullptr, nullptr, nullptr);
    HBITMAP result = nullptr;
    // The canvas was cleared to opaque white, so the background of 0 does not show in the picture.
    GdipCreateHBITMAPFromBitmap(canvas, &result, 0);
    // The graphics goes first: while it exists, disposing of the canvas is refused with
    // ObjectBusy.
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(AsImage(canvas));
    GdipDisposeImage(AsImage(wrapped));
    return {result, status};
}

TEST_F(GdiplusCalls, DrawingAtTheSameSizeIsExactAndStaysInsideItsRectangle) {
    HBITMAP board = Checkerboard(8, 2);
    for (InterpolationMode mode : {InterpolationModeHighQualityBicubic, InterpolationModeBilinear,
                                   InterpolationModeNearestNeighbor}) {
        // Rows 35..42 are asked for and the canvas ends at 39, so the last three rows of the board
        // are cut off.
        const Drawn drawn = Draw(board, mode, 30, 35, 8, 8, 8, 8);
        ASSERT_EQ(drawn.status, Ok);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // There is no lower bound to test, as y stops at 39 and the rectangle reaches
                // beyond it. Inside, pixel (32, 35) is board pixel (2, 0), which is black.
                const bool inside = x >= 30 && x < 38 && y >= 35;
                const std::uint32_t expected = !inside                             ? 0xFFFFFFFF
                                               : ((x - 30) / 2 + (y - 35) / 2) & 1 ? 0xFF000000
                                                                                   : 0xFFFFFFFF;
                ASSERT_EQ(PixelAt(drawn.picture, x, y), expected)
                    << mode << " at " << x << "," << y;
            }
        DeleteObject(drawn.picture);
    }
    DeleteObject(board);
}

// A picture inside the canvas is scaled straight into it, one over an edge through a copy that is
// clipped: both must put the same pixels at the same places.
TEST_F(GdiplusCalls, AReductionInsideTheCanvasMatchesOneClippedAtItsEdge) {
    HBITMAP board = Checkerboard(27, 3);
    for (InterpolationMode mode :
         {InterpolationModeHighQualityBicubic, InterpolationModeBilinear}) {
        // This one covers columns 13..37 and rows 3..27, all on the canvas. The next covers
        // columns 20..44 and rows -4..20, which leaves its first 20 columns and its rows from 4
        // on: 20 x 21 pixels to compare.
        const Drawn inside = Draw(board, mode, 13, 3, 25, 25, 27, 27);
        const Drawn clipped = Draw(board, mode, 20, -4, 25, 25, 27, 27);
        ASSERT_EQ(inside.status, Ok);
        ASSERT_EQ(clipped.status, Ok);
        // Row 4 + y of the picture lies at canvas row 7 + y in the first drawing and at row y in
        // the second; column x lies at 13 + x and 20 + x.
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(PixelAt(inside.picture, 13 + x, 7 + y),
                          PixelAt(clipped.picture, 20 + x, y))
                    << mode << " at " << x << "," << y;
        // Pixels just outside the left, right and lower edges must stay white, so the reduction
        // does not spill over its rectangle.
        EXPECT_EQ(PixelAt(inside.picture, 12, 3), 0xFFFFFFFFu);
        EXPECT_EQ(PixelAt(inside.picture, 38, 27), 0xFFFFFFFFu);
        EXPECT_EQ(PixelAt(inside.picture, 13, 28), 0xFFFFFFFFu);
        DeleteObject(inside.picture);
        DeleteObject(clipped.picture);
    }
    DeleteObject(board);
}

TEST_F(GdiplusCalls, BadSourceRectanglesAreRefusedAndLeaveTheCanvas) {
    HBITMAP board = Checkerboard(8, 2);
    // The source rectangle is 9 wide on a board of 8, one column too many.
    const Drawn outside = Draw(board, InterpolationModeHighQualityBicubic, 0, 0, 8, 8, 9, 8);
    EXPECT_EQ(outside.status, InvalidParameter);
    EXPECT_EQ(PixelAt(outside.picture, 1, 0), 0xFFFFFFFFu);
    // A source of no width is refused like one that is too large.
    const Drawn empty = Draw(board, InterpolationModeHighQualityBicubic, 0, 0, 8, 8, 0, 8);
    EXPECT_EQ(empty.status, InvalidParameter);
    DeleteObject(outside.picture);
    DeleteObject(empty.picture);
    DeleteObject(board);
}

// The reduction of the QR picture: 504 pixels of 24-pixel modules into 480.
TEST(BicubicScaling, ReducingKeepsFlatAreasExactAndEdgesSharp) {
    // 504 / 24 gives 21 modules a side, each 480 / 21, about 22.9 pixels, wide after scaling, so
    // most edges fall between target pixels.
    HBITMAP board = Checkerboard(504, 24);
    const auto scaled =
        gdi::Scale(*gdi::BitmapPixels(board), 480, 480, gdi::ScaleFilter::CatmullRom);
    ASSERT_TRUE(scaled);
    // Counts the pixels that are neither black nor white. The limit below is 60480 of the 230400
    // in the picture.
    int grey = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 480; ++x) {
            const std::uint8_t* p = &scaled->bits[(y * 480 + x) * 4];
            ASSERT_EQ(p[3], 255);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
            // Module (bx, by) covers target pixels [bx * 480 / 21, (bx + 1) * 480 / 21).
            const double mx = (x + 0.5) * 21 / 480.0, my = (y + 0.5) * 21 / 480.0;
            // Distance from the pixel's centre to the nearest module edge, in modules. For x = y =
            // 11, mx is 11.5 * 21 / 480 = 0.503, so the edge is 0.497 modules or about 11.4 pixels
            // away.
            const double edge = std::min(
                {mx - std::floor(mx), std::ceil(mx) - mx, my - std::floor(my), std::ceil(my) - my});
            const bool dark = (static_cast<int>(mx) + static_cast<int>(my)) & 1;
            // The Catmull-Rom kernel reaches two pixels each way, so beyond 2.5 it sees one colour
            // only and must return it exactly. Nearer to an edge, blending and overshoot are
            // allowed.
            if (edge * 480 / 21 > 2.5) {
                ASSERT_EQ(p[0], dark ? 0 : 255) << "at " << x << "," << y;
            }
            if (p[0] != 0 && p[0] != 255)
                ++grey;
        }
    // Only a band of about two pixels along each module edge is in between.
    EXPECT_LT(grey, 480 * 21 * 2 * 3);
    DeleteObject(board);
}

TEST(BicubicScaling, AgreesWithPixmansCubicConvolution) {
    // 531 is no multiple of 21, so the last block in each direction is cut short, and the
    // reduction to 480 is not a simple ratio.
    HBITMAP board = Checkerboard(531, 3 * 7);
    const auto pixels = *gdi::BitmapPixels(board);
    const auto ours = gdi::Scale(pixels, 480, 480, gdi::ScaleFilter::CatmullRom);
    const auto theirs = gdi::ScaleWithPixman(pixels, 480, 480);
    ASSERT_TRUE(ours && theirs);
    double difference = 0;
    for (std::size_t i = 0; i < ours->bits.size(); ++i)
        difference += std::abs(ours->bits[i] - theirs->bits[i]);
    // This is a mean over all bytes: single pixels at the block edges may differ by more than 2
    // between the two scalers.
    EXPECT_LT(difference / ours->bits.size(), 2.0);
    DeleteObject(board);
}

// Opaque grey pictures take a one-channel path: it must give what the four channels give.
TEST(BicubicScaling, GreyPicturesScaleAsTheirColouredTwinsDo) {
    constexpr int kSide = 64;
    std::vector<std::uint8_t> grey(kSide * kSide * 4);
    for (int i = 0; i < kSide * kSide; ++i) {
        // Neighbours differ by 37 and each row adds a shift of 11, so few areas are flat. Pixel
        // 64, the first of row 1, gets (2368 + 11) % 256 = 75.
        const auto level = static_cast<std::uint8_t>((i * 37 + i / kSide * 11) % 256);
        grey[i * 4] = grey[i * 4 + 1] = grey[i * 4 + 2] = level;
        grey[i * 4 + 3] = 255;
    }
    std::vector<std::uint8_t> coloured = grey;
    coloured[1] ^= 1; // the top left pixel is no grey: the whole picture takes four channels
    // The first size reduces both directions, the second enlarges both.
    for (const auto& [width, height] : {std::pair{45, 50}, std::pair{100, 71}}) {
        const auto fromGrey = gdi::Scale({grey.data(), kSide, kSide, kSide * 4}, width, height,
                                         gdi::ScaleFilter::CatmullRom);
        const auto fromColour = gdi::Scale({coloured.data(), kSide, kSide, kSide * 4}, width,
                                           height, gdi::ScaleFilter::CatmullRom);
        // The kernel spreads the changed pixel a little, so the first 8 rows and columns are
        // skipped. At 100 wide, column 8 is centred on source column 8.5 * 64 / 100 = 5.4, out of
        // the kernel's reach.
        ASSERT_TRUE(fromGrey && fromColour);
        // Far from the changed pixel the two agree exactly.
        for (int y = 8; y < height; ++y)
            for (int x = 8; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(fromGrey->bits[(y * width + x) * 4 + c],
                              fromColour->bits[(y * width + x) * 4 + c])
                        << width << " x " << height << " at " << x << "," << y;
    }
}

TEST(BicubicScaling, TinySourcesAndEnlargingStayInBounds) {
    // A single white pixel: nearly every place the kernel reads lies outside the source, and all 7
    // * 3 * 4 = 84 bytes must still be 255.
    HBITMAP one = Checkerboard(1, 1);
    const auto scaled = gdi::Scale(*gdi::BitmapPixels(one), 7, 3, gdi::ScaleFilter::CatmullRom);
    ASSERT_TRUE(scaled);
    for (std::uint8_t byte : scaled->bits)
        EXPECT_EQ(byte, 255);
    // A target without width gives no picture.
    EXPECT_FALSE(gdi::Scale(*gdi::BitmapPixels(one), 0, 3, gdi::ScaleFilter::CatmullRom));
    DeleteObject(one);
}

TEST_F(GdiplusCalls, EncoderListNamesPngWithItsStringsInsideTheBuffer) {
    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    ASSERT_GT(count, 0u);
    // `size` is in bytes and covers the strings as well as the array of ImageCodecInfo, so it is
    // not count * sizeof(ImageCodecInfo).
    std::vector<std::uint8_t> buffer(size);
    auto* list = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GdipGetImageEncoders(count, size, list), Ok);
    int png = -1;
    for (UINT i = 0; i < count; ++i) {
        // The string pointers must lead into the caller's own buffer, so that they stay good
        // exactly as long as it does.
        const auto* mime = reinterpret_cast<const std::uint8_t*>(list[i].MimeType);
        EXPECT_TRUE(mime >= buffer.data() && mime < buffer.data() + size);
        if (std::u16string_view(list[i].MimeType) == u"image/png")
            png = static_cast<int>(i);
    }
    ASSERT_GE(png, 0);
    // One byte less than the size asked for is refused.
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, list), InvalidParameter);
}

TEST_F(SavingToAFile, TheBmpEncoderWritesABmpOfThePixels) {
    GpBitmap* canvas = Canvas(3, 2, 0xFF2040C0);
    // The name ends in .png on purpose of the check: the encoder's class id decides the format,
    // not the extension.
    ASSERT_EQ(GdipSaveImageToFile(AsImage(canvas), PathOf("picture.png").c_str(), &m_bmp, nullptr),
              Ok);
    const auto bytes = ReadFile(m_folder / "picture.png");
    // The file header of 14 bytes and the info header of 40 come before the pixels of a BMP.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                              &channels, 4),
        stbi_image_free);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // stb_image returns R, G, B, A. The canvas colour is 0xAARRGGBB, so 0x20 must come first; with
    // red and blue swapped it would be 0xC0.
    EXPECT_EQ(rgba.get()[0], 0x20);
    EXPECT_EQ(rgba.get()[1], 0x40);
    EXPECT_EQ(rgba.get()[2], 0xC0);
    GdipDisposeImage(AsImage(canvas));
}

TEST_F(SavingToAFile, WritesPngDataWhateverTheExtension) {
    GpBitmap* canvas = Canvas(5, 4, 0xFF2040C0);
    ASSERT_EQ(GdipSaveImageToFile(AsImage(canvas), PathOf("picture.bmp").c_str(), &m_png, nullptr),
              Ok);
    std::ifstream file(m_folder / "picture.bmp", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                              &channels, 4),
        stbi_image_free);
    ASSERT_TRUE(rgba);
    // A PNG has "PNG" from its second byte on, where a BMP has 'M'.
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(rgba.get()[0], 0x20);
    EXPECT_EQ(rgba.get()[2], 0xC0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
    GdipDisposeImage(AsImage(canvas));
}

TEST_F(SavingToAFile, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    GpBitmap* canvas = Canvas(2, 2, 0xFFFFFFFF);
    // The parent folder does not exist and must not be made: the count of entries below would show
    // it.
    EXPECT_EQ(GdipSaveImageToFile(AsImage(canvas), PathOf("missing/picture.png").c_str(), &m_png,
                                  nullptr),
              Win32Error);
    std::filesystem::create_directory(m_folder / "folder");
    // A folder already has this name, so the save must fail and leave the folder in place.
    EXPECT_NE(GdipSaveImageToFile(AsImage(canvas), PathOf("folder").c_str(), &m_png, nullptr), Ok);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "folder"));
    // The one entry is "folder" itself; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder),
                            std::filesystem::directory_iterator()),
              1);
    // A class id that belongs to no encoder.
    const CLSID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_NE(GdipSaveImageToFile(AsImage(canvas), PathOf("x.png").c_str(), &unknown, nullptr), Ok);
    GdipDisposeImage(AsImage(canvas));
}

} // namespace
