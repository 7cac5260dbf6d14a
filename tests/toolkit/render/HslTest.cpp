// The hue, saturation and lightness adjustment of colours and premultiplied pixels.
#include "toolkit/render/Hsl.h"

#include <gtest/gtest.h>

#include <vector>

namespace DuiLib {
namespace {

// One row of the table below. The name becomes the test's suffix, so it must be unique and made of
// letters and digits. Both colours are straight AARRGGBB, not premultiplied.
struct HslCase {
    const char* name;
    win32::DWORD colour;
    HslAdjust adjust;
    win32::DWORD expected;
};

class ColourHsl : public ::testing::TestWithParam<HslCase> {};

TEST_P(ColourHsl, AdjustsTheColourAndKeepsAlpha) {
    EXPECT_EQ(AdjustColourHsl(GetParam().colour, GetParam().adjust), GetParam().expected);
}

// Saturation and lightness count in percent, with 100 as no change. For NoSaturationIsGrey, red
// has a lightness of (255 + 0) / 2, about 128, so each colour channel becomes 0x80 while alpha
// stays 0x40.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColourHsl,
    ::testing::Values(HslCase{"NeutralChangesNothing", 0x80123456, {}, 0x80123456},
                      HslCase{"HueTurnsRedToGreen", 0xFFFF0000, {120, 100, 100}, 0xFF00FF00},
                      HslCase{
                          "NegativeHueTurnsBackwards", 0xFFFF0000, {-120, 100, 100}, 0xFF0000FF},
                      HslCase{"NoSaturationIsGrey", 0x40FF0000, {0, 0, 100}, 0x40808080},
                      HslCase{"NoLightnessIsBlack", 0xFF3366CC, {0, 100, 0}, 0xFF000000},
                      HslCase{"FullLightnessIsWhite", 0xFF3366CC, {0, 100, 200}, 0xFFFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelsHsl, WorksOnTheStraightColourOfPremultipliedPixels) {
    // Half-transparent red, premultiplied: B 0, G 0, R 128, A 128; and a transparent pixel.
    std::vector<std::uint8_t> pixels = {0, 0, 128, 128, 0, 0, 0, 0};
    // Red 128 at alpha 128 is full red once straight; turned by 120 it is full green, and
    // premultiplying gives G 128. The second pixel has alpha 0, which cannot be divided by, and
    // must stay zero.
    AdjustPixelsHsl(pixels, {120, 100, 100});
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 128, 0, 128, 0, 0, 0, 0}));
}

} // namespace
} // namespace DuiLib
