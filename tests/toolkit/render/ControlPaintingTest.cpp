// A control's background by state and its border, from its colours.
#include "toolkit/render/ControlPainting.h"

#include "tests/toolkit/render/Canvas.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

using testing::Canvas;

// Paints backgrounds, borders and images onto a small white canvas and reads single pixels back.
// The background cases are a table of colours and a control state with the pixels expected at the
// top and bottom. The border and image tests call the painter directly, and an untouched white
// canvas is their proof that nothing was drawn.
constexpr win32::DWORD kWhite = 0xFFFFFFFF;

struct BackgroundCase {
    const char* name;
    // Filled in order: first, second and third background colour, then hot, then pushed. A zero or
    // an omitted entry means that colour is not set.
    BackgroundColours colours;
    ControlState state;
    win32::DWORD top;    // pixel at the top row
    win32::DWORD bottom; // pixel at the bottom row
};

class Background : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(Background, PaintsByStateAndColours) {
    Canvas canvas(40, 32, kWhite);
    PaintBackground(canvas.Target(), {0, 0, 40, 32}, GetParam().colours, GetParam().state);
    // Rows 0 and 31 are the first and last of the 32, where a gradient has to show its end colours
    // exactly.
    EXPECT_EQ(canvas.At(10, 0), GetParam().top);
    EXPECT_EQ(canvas.At(10, 31), GetParam().bottom);
}

// All five are opaque, so a painted pixel equals its constant without any of the white mixed in.
constexpr win32::DWORD kA = 0xFF102030;
constexpr win32::DWORD kB = 0xFF405060;
constexpr win32::DWORD kC = 0xFF708090;
constexpr win32::DWORD kHot = 0xFFAA0000;
constexpr win32::DWORD kPushed = 0xFF00AA00;

// A missing hot or pushed colour falls back to the normal one. Pressed does not fall back to hot:
// with kHot set and no pushed colour, kA is still expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, Background,
    ::testing::Values(
        BackgroundCase{"PlainColourFills", {kA}, ControlState::kNormal, kA, kA},
        BackgroundCase{
            "Bkcolor2WithoutBkcolorPaintsNothing", {0, kB}, ControlState::kNormal, kWhite, kWhite},
        BackgroundCase{"TwoColoursMakeAGradient", {kA, kB}, ControlState::kNormal, kA, kB},
        BackgroundCase{"ThreeColoursEndInTheThird", {kA, kB, kC}, ControlState::kNormal, kA, kC},
        BackgroundCase{"HotColourUnderTheMouse", {kA, 0, 0, kHot}, ControlState::kHot, kHot, kHot},
        BackgroundCase{"HotWithoutColourIsNormal", {kA}, ControlState::kHot, kA, kA},
        BackgroundCase{"PushedColourWhilePressed",
                       {kA, 0, 0, kHot, kPushed},
                       ControlState::kPushed,
                       kPushed,
                       kPushed},
        BackgroundCase{
            "PressedWithoutColourIsNormal", {kA, 0, 0, kHot}, ControlState::kPushed, kA, kA}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlBorder, NeedsAWidthAndAColour) {
    Canvas canvas(40, 30, kWhite);
    // Widths without a colour here, then a colour without widths: either one missing is enough to
    // draw nothing.
    PaintBorder(canvas.Target(), {0, 0, 40, 30}, {0, 0, {1, 1, 1, 1}}, false);
    PaintBorder(canvas.Target(), {0, 0, 40, 30}, {0xFF000000, 0, {0, 0, 0, 0}}, false);
    EXPECT_EQ(canvas.CountNot(kWhite), 0);
    // Zero alpha doesn't make this colour unset: 0x00CCCCCC is drawn opaque, while the plain 0 in
    // the first call drew nothing.
    PaintBorder(canvas.Target(), {0, 0, 40, 30}, {0x00CCCCCC, 0, {1, 1, 1, 1}}, false);
    EXPECT_EQ(canvas.At(0, 0), 0xFFCCCCCCu); // six digits: grey for a border
}

TEST(ControlBorder, FocusColourWhileFocused) {
    Canvas focused(40, 30, kWhite);
    Canvas unfocused(40, 30, kWhite);
    // Blue is the normal colour and red the focus colour, so the pixel shows which one was picked.
    const BorderStyle border{0xFF0000FF, 0xFFFF0000, {1, 1, 1, 1}};
    PaintBorder(focused.Target(), {0, 0, 40, 30}, border, true);
    PaintBorder(unfocused.Target(), {0, 0, 40, 30}, border, false);
    EXPECT_EQ(focused.At(0, 10), 0xFFFF0000u);
    EXPECT_EQ(unfocused.At(0, 10), 0xFF0000FFu);
}

TEST(ControlBorder, OnlyAFocusColourDrawsNothingWhileUnfocused) {
    Canvas canvas(40, 30, kWhite);
    // The normal colour is 0, and the focus colour must not stand in for it until the control has
    // the focus.
    PaintBorder(canvas.Target(), {0, 0, 40, 30}, {0, 0xFFFF0000, {1, 1, 1, 1}}, false);
    EXPECT_EQ(canvas.CountNot(kWhite), 0);
    PaintBorder(canvas.Target(), {0, 0, 40, 30}, {0, 0xFFFF0000, {1, 1, 1, 1}}, true);
    EXPECT_EQ(canvas.At(0, 10), 0xFFFF0000u);
}

TEST(ControlImage, ColourDescriptorPaintsThroughTheCache) {
    Canvas canvas(40, 30, kWhite);
    ImageCache images;
    // The loader is empty, since a colour needs no file. The dest rectangle counts from the corner
    // of the target: 0 to 10 moved by 5 fills 5 to 15, with 15 itself outside, so 14 is green and
    // 15 still white.
    EXPECT_TRUE(PaintImage(canvas.Target(), images, {},
                           ParseImageDescriptor(u"res='#FF00FF00' color='true' dest='0,0,10,10'"),
                           {5, 5, 40, 30}));
    EXPECT_EQ(canvas.At(5, 5), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(14, 14), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(15, 15), kWhite);
}

TEST(ControlImage, ImageThatFailsToLoadDrawsNothingAndIsNotRetried) {
    Canvas canvas(40, 30, kWhite);
    // Both calls below share this cache, so the second one can know that the first load failed.
    ImageCache images;
    int loads = 0;
    const ImageCache::Loader loader = [&](std::u16string_view, std::u16string_view) {
        ++loads;
        // An empty optional is how a loader reports that it has no data.
        return std::optional<std::vector<std::uint8_t>>{};
    };
    const ImageDescriptor missing = ParseImageDescriptor(u"com/missing.png");
    EXPECT_FALSE(PaintImage(canvas.Target(), images, loader, missing, {0, 0, 40, 30}));
    EXPECT_FALSE(PaintImage(canvas.Target(), images, loader, missing, {0, 0, 40, 30}));
    // Drawing happens again with each paint, so without a remembered failure a missing file would
    // be looked up each time.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(canvas.CountNot(kWhite), 0);
}

} // namespace
} // namespace DuiLib
