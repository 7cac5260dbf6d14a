// Fills, gradients and borders, checked pixel by pixel.
#include "toolkit/render/RenderTarget.h"

#include "tests/toolkit/render/Canvas.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

using testing::Canvas;

// Each test paints on a small Canvas through its RenderTarget, then reads back single pixels,
// counts of changed pixels or the bounds of the ink. A canvas starts white where ink has to stand
// out and fully transparent where the resulting alpha matters. Rectangles are half-open, so right
// and bottom name the first column and row left unpainted. Colours are ARGB: a fill or gradient
// band of alpha zero paints nothing, while a border of alpha zero is still drawn opaque.
constexpr win32::DWORD kWhite = 0xFFFFFFFF;

struct FillCase {
    const char* name;
    win32::DWORD colour;
    win32::DWORD expected; // premultiplied result over white
};

class FillAlphaRule : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillAlphaRule, PaintsByTheColoursAlpha) {
    Canvas canvas(40, 30, kWhite);
    canvas.Target().FillRect({0, 0, 40, 30}, GetParam().colour);
    EXPECT_EQ(canvas.At(5, 5), GetParam().expected);
    // This is the last pixel of the 40 by 30 canvas, so a fill that stops one row or column short
    // fails here.
    EXPECT_EQ(canvas.At(39, 29), GetParam().expected);
}

// In the half-alpha case black covers 0x80 of 0xFF, which leaves white 255 - 128 = 127, or 0x7F,
// in each channel, while the alpha stays 0xFF.
INSTANTIATE_TEST_SUITE_P(Fills, FillAlphaRule,
                         ::testing::Values(FillCase{"AlphaZeroPaintsNothing", 0x00FF0000, kWhite},
                                           FillCase{"SixDigitGreyPaintsNothing", 0x00CCCCCC,
                                                    kWhite},
                                           FillCase{"OpaqueReplaces", 0xFF123456, 0xFF123456},
                                           FillCase{"HalfAlphaBlends", 0x80000000, 0xFF7F7F7F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderTarget, OpaqueFillOverTransparentPixelsIsOpaque) {
    Canvas canvas(40, 30);
    canvas.Target().FillRect({10, 10, 20, 20}, 0xFF00FF00);
    EXPECT_EQ(canvas.At(10, 10), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(9, 10), 0u);
    // Column 20 is the exclusive right edge; row 19 is still inside, so only the column keeps this
    // pixel clear.
    EXPECT_EQ(canvas.At(20, 19), 0u);
}

TEST(RenderTarget, TranslucentFillOverTransparentPixelsStaysPremultiplied) {
    Canvas canvas(40, 30);
    canvas.Target().FillRect({0, 0, 40, 30}, 0x80FF0000);
    EXPECT_EQ(canvas.Alpha(0, 0), 0x80);
    // Premultiplied storage scales red by the alpha: 0xFF * 0x80 / 0xFF is 0x80, not 0xFF.
    EXPECT_EQ(canvas.Red(0, 0), 0x80);
}

TEST(RenderTarget, NothingIsDrawnOutsideTheClip) {
    Canvas canvas(40, 30, kWhite);
    canvas.Target().SetClip({10, 5, 20, 15});
    canvas.Target().FillRect({0, 0, 40, 30}, 0xFF000000);
    // The fill covers the whole canvas, so the ink's bounds can equal the clip only if the clip
    // cut all four sides.
    EXPECT_PRED2(testing::SameRect, canvas.InkBounds(kWhite), (win32::RECT{10, 5, 20, 15}));
}

TEST(RenderTarget, TargetOverBadPixelsIsInvalidAndDrawsNothing) {
    std::vector<std::uint8_t> pixels(40 * 30 * 4);
    // A row of 40 pixels at 4 bytes each needs 160 bytes, so a stride of 100 would make rows
    // overlap.
    RenderTarget shortStride(pixels.data(), 40, 30, 100);
    EXPECT_FALSE(shortStride.IsValid());
    shortStride.FillRect({0, 0, 40, 30}, 0xFF000000);
    RenderTarget noPixels(nullptr, 40, 30, 160);
    EXPECT_FALSE(noPixels.IsValid());
    // Opaque black carries an alpha byte of 0xFF, so even one painted pixel would bring the count
    // of zero bytes below 4800.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 40 * 30 * 4);
}

TEST(Gradient, SixteenBandsRunFromTopToBottomColour) {
    Canvas canvas(40, 32);
    // Sixteen bands have fifteen steps between them, so 0xF0 / 15 gives 0x10 a step and the last
    // band lands exactly on the bottom colour.
    canvas.Target().FillGradient({0, 0, 40, 32}, 0xFF000000, 0xFFF0F0F0);
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(39, 31), 0xFFF0F0F0u);
    // Bands two rows high, each one step of 0x10 brighter.
    for (int band = 0; band < 16; ++band) {
        EXPECT_EQ(canvas.Red(0, band * 2), band * 0x10) << "band " << band;
        EXPECT_EQ(canvas.At(0, band * 2), canvas.At(20, band * 2 + 1));
    }
}

TEST(Gradient, ThreeColoursMeetInTheMiddle) {
    Canvas canvas(40, 32);
    // Each half is 16 rows, or 8 bands of two rows. Seven steps lead from 0x00 to 0x70, so red
    // grows by 0x10 a band and row 2, the second band, holds 0x10.
    canvas.Target().FillGradient({0, 0, 40, 32}, 0xFF000000, 0xFF700000, 0xFF000070);
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(0, 14), 0xFF700000u); // last band of the upper half
    EXPECT_EQ(canvas.At(0, 16), 0xFF700000u); // first band of the lower half
    EXPECT_EQ(canvas.At(0, 31), 0xFF000070u);
    EXPECT_EQ(canvas.Red(0, 2), 0x10);
}

TEST(Gradient, BandsFollowTheAlphaRule) {
    Canvas canvas(40, 32, kWhite);
    canvas.Target().FillGradient({0, 0, 40, 32}, 0x00000000, 0xFF000000);
    EXPECT_EQ(canvas.At(0, 0), kWhite); // first band alpha 0: not painted
    EXPECT_EQ(canvas.At(0, 31), 0xFF000000u);
}

TEST(Border, PerSideWidthsDrawOnlyThoseSides) {
    Canvas canvas(40, 30, kWhite);
    // The widths are given in the order left, top, right, bottom, and a width of zero leaves that
    // side out.
    canvas.Target().DrawBorder({0, 0, 40, 30}, {1, 0, 0, 2}, 0x00CCCCCC);
    // A left line 1 wide and a bottom line 2 high, grey whatever the alpha.
    EXPECT_EQ(canvas.At(0, 10), 0xFFCCCCCCu);
    EXPECT_EQ(canvas.At(1, 10), kWhite);
    EXPECT_EQ(canvas.At(20, 28), 0xFFCCCCCCu);
    EXPECT_EQ(canvas.At(20, 29), 0xFFCCCCCCu);
    EXPECT_EQ(canvas.At(20, 27), kWhite);
    EXPECT_EQ(canvas.At(20, 0), kWhite);
    EXPECT_EQ(canvas.At(39, 10), kWhite);
    // The left line takes all 30 rows. The two bottom rows add only 39 pixels each, because their
    // first pixel already belongs to the left line.
    EXPECT_EQ(canvas.CountNot(kWhite), 30 + 2 * 39);
}

TEST(Border, EqualWidthsDrawAFrameInside) {
    Canvas canvas(40, 30, kWhite);
    canvas.Target().DrawBorder({5, 5, 35, 25}, {2, 2, 2, 2}, 0xFF0000FF);
    EXPECT_PRED2(testing::SameRect, canvas.InkBounds(kWhite), (win32::RECT{5, 5, 35, 25}));
    EXPECT_EQ(canvas.At(6, 6), 0xFF0000FFu);
    // The frame grows inwards: 5 + 2 = 7 is the first free pixel at the top left, while 35 - 2 =
    // 33 and 25 - 2 = 23 begin the frame at the bottom right.
    EXPECT_EQ(canvas.At(7, 7), kWhite);
    EXPECT_EQ(canvas.At(33, 23), 0xFF0000FFu);
}

TEST(Border, DashedBorderLeavesGapsInsideTheFrame) {
    Canvas canvas(80, 30, kWhite);
    canvas.Target().DrawBorder({0, 0, 80, 30}, {1, 1, 1, 1}, 0xFF000000, kPenDash);
    const int topInk = canvas.CountNot(kWhite, {0, 0, 80, 1});
    // The exact dash length is left open; ink must cover more than half of the 80 columns and
    // still leave gaps.
    EXPECT_GT(topInk, 40);
    EXPECT_LT(topInk, 80);
    EXPECT_EQ(canvas.CountNot(kWhite, {1, 1, 79, 29}), 0);
}

TEST(Border, DotsAreShorterThanDashes) {
    Canvas dashes(80, 10, kWhite);
    Canvas dots(80, 10, kWhite);
    dashes.Target().DrawBorder({0, 0, 80, 10}, {0, 1, 0, 0}, 0xFF000000, kPenDash);
    dots.Target().DrawBorder({0, 0, 80, 10}, {0, 1, 0, 0}, 0xFF000000, kPenDot);
    // Count the runs of ink along the top line.
    const auto runs = [](const Canvas& c) {
        int count = 0;
        for (int x = 0; x < 80; ++x) {
            // A run is counted at its first pixel, the one with white to its left. Testing x == 0
            // first keeps the lookup from reading column -1.
            count += c.At(x, 0) != kWhite && (x == 0 || c.At(x - 1, 0) == kWhite) ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(runs(dots), runs(dashes));
}

TEST(Border, RoundedBorderLeavesTheCornersOut) {
    Canvas canvas(40, 30, kWhite);
    canvas.Target().DrawBorder({0, 0, 40, 30}, {1, 1, 1, 1}, 0xFF000000, kPenSolid, {10, 10});
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.At(39, 29), kWhite);
    EXPECT_NE(canvas.At(20, 0), kWhite);
    EXPECT_NE(canvas.At(0, 15), kWhite);
    // The centre must stay white, since a rounded border draws an outline and does not fill its
    // shape.
    EXPECT_EQ(canvas.At(20, 15), kWhite);
}

TEST(Border, DirtyOutlineIsOneRedPixelWide) {
    Canvas canvas(40, 30, kWhite);
    canvas.Target().DrawDirtyOutline({10, 10, 20, 20});
    EXPECT_EQ(canvas.At(10, 15), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(19, 19), 0xFFFF0000u);
    EXPECT_EQ(canvas.At(11, 11), kWhite);
    // A ring one pixel wide around a 10 by 10 square has 4 * 10 - 4 = 36 pixels, as each corner is
    // shared by two sides.
    EXPECT_EQ(canvas.CountNot(kWhite), 36);
}

} // namespace
} // namespace DuiLib
