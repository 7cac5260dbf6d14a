// Drawing image descriptors: destination cut, source limits, nine-grid, hole, tiles and fade.
#include "toolkit/render/ImageDescriptor.h"
#include "toolkit/render/RenderTarget.h"

#include "tests/toolkit/render/Canvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace DuiLib {
namespace {

using testing::Canvas;
using testing::SameRect;

// Opaque colours read the same straight or premultiplied, so they can stand both for source pixels
// and for expected ones. The canvases start white, so whatever is not white counts as ink.
constexpr win32::DWORD kWhite = 0xFFFFFFFF;
constexpr win32::DWORD kRed = 0xFFFF0000;
constexpr win32::DWORD kGreen = 0xFF00FF00;
constexpr win32::DWORD kBlue = 0xFF0000FF;

// A test image of premultiplied AARRGGBB pixels made by a function of x and y.
struct TestImage {
    int width;
    int height;
    std::vector<win32::DWORD> pixels;

    // Fills the pixels row by row from the top, so pixel (x, y) lies at y * w + x. The count is
    // widened before the multiplication.
    TestImage(int w, int h, const std::function<win32::DWORD(int, int)>& pixel)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                pixels[y * w + x] = pixel(x, y);
            }
        }
    }
    // The view points into this object's pixels and is valid only while the image lives. A view of
    // a temporary is fine within one call, since the temporary lasts to the end of the full
    // expression. Without the argument the pixels are declared opaque.
    ImageView View(bool hasAlpha = false) const {
        return {reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, width * 4,
                hasAlpha};
    }
};

// The nine-grid sample: 3-pixel red corners, green edges, a blue middle, in a 10 x 10 image.
TestImage NineGrid() {
    // Columns and rows 0 to 2 and 7 to 9 are the edges, which leaves a middle of 4 x 4 pixels.
    return TestImage(10, 10, [](int x, int y) {
        const bool edgeX = x < 3 || x >= 7;
        const bool edgeY = y < 3 || y >= 7;
        return edgeX && edgeY ? kRed : (edgeX || edgeY ? kGreen : kBlue);
    });
}

TEST(DrawImage, DestinationIsCutAtTheControlsEdgeAndThePartStretchedIntoIt) {
    // The caption button sprite: rows 224 to 251 hold a part red on the left, blue on the right.
    const TestImage sprite(35, 251,
                           [](int x, int y) { return y < 224 ? kGreen : (x < 18 ? kRed : kBlue); });
    Canvas canvas(40, 30, kWhite);
    // The control is 20 wide, so the destination is cut from 35 to 20, but the source keeps its
    // full 35 columns and is squeezed. Canvas column 15 then shows source column 15.5 * 35 / 20,
    // about 27, which is blue. If the picture were only clipped, column 15 would show source
    // column 15 and be red. Green anywhere would mean that rows above 224 were taken.
    const bool drawn = canvas.Target().DrawImage(
        sprite.View(),
        ParseImageDescriptor(u"file='com/sbtn/tbtn.png' source='0,224,35,251' dest='0,0,35,27'"),
        {0, 0, 20, 27});
    EXPECT_TRUE(drawn);
    EXPECT_PRED2(SameRect, canvas.InkBounds(kWhite), (win32::RECT{0, 0, 20, 27}));
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(19, 26), kBlue); // the part's right edge reached the cut edge
    EXPECT_EQ(canvas.At(5, 13), kRed);
    EXPECT_EQ(canvas.At(15, 13), kBlue);
    EXPECT_EQ(canvas.CountNot(kWhite, {0, 0, 40, 30}), canvas.CountNot(kWhite, {0, 0, 20, 27}));
}

// Control and expected ink are both in canvas coordinates, with right and bottom just outside the
// area. An empty expected rectangle means that nothing was drawn.
struct PlacementCase {
    const char* name;
    const char16_t* descriptor;
    win32::RECT control;
    win32::RECT expectedInk;
};

class ImagePlacement : public ::testing::TestWithParam<PlacementCase> {};

// The image is one plain colour, so the test looks at the place of the ink and says nothing about
// how the source was scaled.
TEST_P(ImagePlacement, DrawsWhereTheDescriptorSays) {
    const TestImage image(10, 10, [](int, int) { return kRed; });
    Canvas canvas(40, 30, kWhite);
    canvas.Target().DrawImage(image.View(), ParseImageDescriptor(GetParam().descriptor),
                              GetParam().control);
    EXPECT_PRED2(SameRect, canvas.InkBounds(kWhite), GetParam().expectedInk);
}

// The destination counts from the control's corner: with the control at 5,5, dest 2,3,12,8 lands
// on 5 + 2, 5 + 3, 5 + 12, 5 + 8, which is 7,8,17,13. A source of 5,5,100,100 is limited to
// 5,5,10,10, and that quarter of the image still fills the whole 20 x 20 control.
INSTANTIATE_TEST_SUITE_P(Descriptors, ImagePlacement,
                         ::testing::Values(PlacementCase{"AllZeroDestIsTheWholeControl",
                                                         u"file='a.png'",
                                                         {5, 5, 25, 20},
                                                         {5, 5, 25, 20}},
                                           PlacementCase{"DestFromTheControlsCorner",
                                                         u"file='a.png' dest='2,3,12,8'",
                                                         {5, 5, 25, 20},
                                                         {7, 8, 17, 13}},
                                           PlacementCase{"DestCutAtTheBottom",
                                                         u"file='a.png' dest='0,10,10,40'",
                                                         {0, 0, 30, 20},
                                                         {0, 10, 10, 20}},
                                           PlacementCase{"SourceBeyondTheImageIsLimitedToIt",
                                                         u"file='a.png' source='5,5,100,100'",
                                                         {0, 0, 20, 20},
                                                         {0, 0, 20, 20}},
                                           PlacementCase{"DestOutsideTheControlDrawsNothing",
                                                         u"file='a.png' dest='30,0,40,10'",
                                                         {0, 0, 20, 20},
                                                         {}},
                                           PlacementCase{"SourceOutsideTheImageDrawsNothing",
                                                         u"file='a.png' source='20,20,30,30'",
                                                         {0, 0, 20, 20},
                                                         {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawImage, NothingIsDrawnOutsideTheAreaBeingPainted) {
    const TestImage image(10, 10, [](int, int) { return kRed; });
    Canvas canvas(40, 30, kWhite);
    // Columns 30 to 40 do not meet the control, which ends at 20, and the false result reports
    // that nothing was drawn.
    canvas.Target().SetClip({30, 0, 40, 30});
    EXPECT_FALSE(
        canvas.Target().DrawImage(image.View(), ParseImageDescriptor(u"a.png"), {0, 0, 20, 20}));
    // This clip replaces the earlier one. If the two were intersected, only columns from 30 on
    // would remain and the image would not appear at all. The overlap with the control is
    // 10,10,20,20.
    canvas.Target().SetClip({10, 10, 40, 30});
    EXPECT_TRUE(
        canvas.Target().DrawImage(image.View(), ParseImageDescriptor(u"a.png"), {0, 0, 20, 20}));
    EXPECT_PRED2(SameRect, canvas.InkBounds(kWhite), (win32::RECT{10, 10, 20, 20}));
}

TEST(DrawImage, NineGridCopiesCornersUnscaledAndStretchesTheRest) {
    Canvas canvas(40, 30, kWhite);
    canvas.Target().DrawImage(NineGrid().View(), ParseImageDescriptor(u"file='g' corner='3,3,3,3'"),
                              {0, 0, 40, 30});
    // On the 40 x 30 canvas the corners cover columns 0 to 2 and 37 to 39, and rows 0 to 2 and 27
    // to 29. The points include the innermost pixels, such as 2,2, to show that the corners kept
    // their size.
    for (auto [x, y] : {std::pair{0, 0}, {2, 2}, {37, 0}, {39, 2}, {0, 27}, {2, 29}, {39, 29}}) {
        EXPECT_EQ(canvas.At(x, y), kRed) << x << "," << y;
    }
    // The edges run over columns 3 to 36 and rows 3 to 26. Points 3,0 and 36,2 lie right beside a
    // corner, so a stretch that blended in the neighbouring red would be noticed.
    for (auto [x, y] : {std::pair{3, 0}, {36, 2}, {0, 3}, {2, 26}, {39, 15}, {20, 29}}) {
        EXPECT_EQ(canvas.At(x, y), kGreen) << x << "," << y;
    }
    // The first and last pixel of the middle: 4 x 4 source pixels now fill 34 x 24.
    EXPECT_EQ(canvas.At(3, 3), kBlue);
    EXPECT_EQ(canvas.At(36, 26), kBlue);
}

TEST(DrawImage, HoleLeavesTheMiddleOut) {
    Canvas canvas(40, 30, kWhite);
    canvas.Target().DrawImage(NineGrid().View(),
                              ParseImageDescriptor(u"file='g' corner='3,3,3,3' hole='true'"),
                              {0, 0, 40, 30});
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(20, 0), kGreen);
    // The middle runs from 3,3 up to but not including 37,27. All of it must still be background,
    // not just its centre.
    EXPECT_EQ(canvas.CountNot(kWhite, {3, 3, 37, 27}), 0);
}

TEST(DrawImage, WithoutCornersTheWholeSourceIsStretched) {
    Canvas canvas(40, 30, kWhite);
    // Without corners there is no middle to leave out, so the hole flag has no effect and the
    // centre is painted blue.
    canvas.Target().DrawImage(NineGrid().View(), ParseImageDescriptor(u"file='g' hole='true'"),
                              {0, 0, 40, 30});
    EXPECT_EQ(canvas.At(20, 15), kBlue);
    EXPECT_EQ(canvas.At(0, 0), kRed);
    // The image is stretched from 10 to 40 columns, so column 8 comes from source column 2, the
    // last red one. With a nine-grid it would be green.
    EXPECT_EQ(canvas.At(8, 0), kRed); // a 3-pixel corner stretched four times
}

// One red column, then four green ones.
TestImage Stripe() {
    // The top row is red as well as the left column, so one image shows the tiling along one axis
    // and the stretching along the other.
    return TestImage(5, 5, [](int x, int y) { return x == 0 || y == 0 ? kRed : kGreen; });
}

TEST(DrawImage, XTiledRepeatsAcrossAtItsSizeAndCutsTheLastCopy) {
    Canvas canvas(40, 30, kWhite);
    // Copies 5 wide start at 0, 5 and 10, and the last is cut to 2 columns at the control's edge.
    // The height is stretched from 5 to 20, so row 15 comes from source row 3, below the red top
    // row, and the red pixels found there mark where each copy starts.
    canvas.Target().DrawImage(Stripe().View(), ParseImageDescriptor(u"file='s' xtiled='true'"),
                              {0, 0, 12, 20});
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(canvas.At(x, 15), x % 5 == 0 ? kRed : kGreen) << x;
    }
    EXPECT_EQ(canvas.At(12, 15), kWhite);
    EXPECT_EQ(canvas.At(3, 0), kRed); // stretched down: the red top row is now 4 rows high
    EXPECT_EQ(canvas.At(3, 1), kRed);
    EXPECT_EQ(canvas.At(3, 8), kGreen);
}

TEST(DrawImage, YTiledRepeatsDown) {
    Canvas canvas(40, 30, kWhite);
    // The same with the axes exchanged: copies start at rows 0, 5 and 10, and the last keeps 2
    // rows. Column 10 comes from source column 2, clear of the red left column.
    canvas.Target().DrawImage(Stripe().View(), ParseImageDescriptor(u"file='s' ytiled='true'"),
                              {0, 0, 20, 12});
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(canvas.At(10, y), y % 5 == 0 ? kRed : kGreen) << y;
    }
    EXPECT_EQ(canvas.At(10, 12), kWhite);
}

TEST(DrawImage, FadeBlendsEvenAnOpaqueImage) {
    const TestImage image(10, 10, [](int, int) { return kRed; });
    Canvas canvas(40, 30, kWhite);
    // The view says that the image has no alpha, so a shortcut that copies opaque images must not
    // be taken when the fade is below 255.
    canvas.Target().DrawImage(image.View(), ParseImageDescriptor(u"file='a' fade='180'"),
                              {0, 0, 40, 30});
    // 180 / 255 is about 71 % red over white.
    EXPECT_EQ(canvas.Alpha(20, 15), 255);
    EXPECT_EQ(canvas.Red(20, 15), 255);
    // Red and alpha come back to 180 + 75 = 255, while green and blue keep only the 75 that white
    // contributes. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(canvas.Green(20, 15), 255 - 180, 1);
    EXPECT_NEAR(canvas.Blue(20, 15), 255 - 180, 1);
}

TEST(DrawImage, TransparentPixelsLeaveTheBackground) {
    // The left half is fully transparent, the right half is premultiplied red at alpha 128. Over
    // white the red is 128 + 127 = 255, and green keeps about 127.
    const TestImage image(10, 10, [](int x, int) { return x < 5 ? 0u : 0x80800000u; });
    Canvas canvas(40, 30, kWhite);
    canvas.Target().DrawImage(image.View(true), ParseImageDescriptor(u"a"), {0, 0, 10, 10});
    EXPECT_EQ(canvas.At(2, 5), kWhite);
    EXPECT_EQ(canvas.Red(8, 5), 255);
    EXPECT_NEAR(canvas.Green(8, 5), 127, 1);
}

TEST(DrawImage, EmptyImageOrZeroFadeDrawsNothing) {
    const TestImage image(10, 10, [](int, int) { return kRed; });
    Canvas canvas(40, 30, kWhite);
    // Both ways of having nothing to draw return false and leave the canvas untouched; the count
    // at the end covers the two calls together.
    EXPECT_FALSE(
        canvas.Target().DrawImage(ImageView{}, ParseImageDescriptor(u"a"), {0, 0, 40, 30}));
    EXPECT_FALSE(canvas.Target().DrawImage(image.View(), ParseImageDescriptor(u"file='a' fade='0'"),
                                           {0, 0, 40, 30}));
    EXPECT_EQ(canvas.CountNot(kWhite), 0);
}

TEST(DrawImage, CornersLargerThanTheDestinationDoNotCrash) {
    Canvas canvas(40, 30, kWhite);
    // Two corners of 9 need 18 pixels, more than the 10 of the image and the 4 of the control, so
    // the plain sums for the middle would be negative: 10 - 18 = -8 and 4 - 18 = -14. Tiling is
    // switched on too, since it has to cope with such a width. The ink must still fill the control
    // and stay inside it.
    canvas.Target().DrawImage(NineGrid().View(),
                              ParseImageDescriptor(u"file='g' corner='9,9,9,9' xtiled='true'"),
                              {0, 0, 4, 4});
    EXPECT_PRED2(SameRect, canvas.InkBounds(kWhite), (win32::RECT{0, 0, 4, 4}));
}

} // namespace
} // namespace DuiLib
