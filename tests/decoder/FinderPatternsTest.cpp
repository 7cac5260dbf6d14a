// The count of finder patterns that tells a sheet of codes from a screen.
#include "decoder/FinderPatterns.h"
#include "tests/decoder/support/QrFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(FinderPatterns, ACodeOfTwoPixelModulesOrMoreHasThree) {
    // At scale 2 a row through a pattern's centre has runs of just 2, 2, 6, 2 and 2 pixels. The
    // odd offsets 33 and 41 keep the modules off even pixel positions.
    for (const int scale : {2, 3, 5, 9}) {
        const LumImage code = QrPicture("three finder patterns", {.scale = scale});
        EXPECT_EQ(CountFinderPatterns(OnBackground(code, 400, 300, 255, 33, 41)), 3) << scale;
    }
}

// Rows of bars in the ratios of a pattern's centre, which a column through them does not cross.
TEST(FinderPatterns, BarsInTheRightRatiosAcrossAreNoPattern) {
    LumImage bars(200, 60);
    // Runs in the ratio 1:1:3:1:1, dark first. Each group is 28 pixels wide with 8 white ones
    // after it, so four groups take 144 of the 200 pixels.
    const int widths[] = {4, 4, 12, 4, 4};
    for (int y = 0; y < bars.height; ++y) {
        int x = 0;
        for (int i = 0; i < bars.width; ++i)
            bars.Row(y)[i] = 255;
        for (int repeat = 0; repeat < 4; ++repeat, x += 8)
            for (int run = 0; run < 5; ++run)
                for (int i = 0; i < widths[run]; ++i, ++x)
                    bars.Row(y)[x] = run % 2 == 0 ? 0 : 255;
    }
    // Every row matches four times, yet each column has a single colour from top to bottom, so a
    // check down the columns must reject them all.
    EXPECT_EQ(CountFinderPatterns(bars), 0);
}

} // namespace

namespace {

// Shared edges count as held, so an area that fits the code exactly passes.
bool Holds(const Area& outer, const Area& inner) {
    return outer.left <= inner.left && outer.top <= inner.top &&
           outer.left + outer.width >= inner.left + inner.width &&
           outer.top + outer.height >= inner.top + inner.height;
}

TEST(CodeAreas, EachCodeOfThreePatternsGetsAnAreaThatHoldsIt) {
    // Drawn without a margin, so the picture's size is the code's own and can be compared with the
    // areas directly.
    const LumImage small = QrPicture("a small code", {.scale = 2, .margin = 0});
    const LumImage large = QrPicture("a larger code, further on", {.scale = 5, .margin = 0});
    LumImage screen = OnBackground(small, 600, 300, 255, 30, 40);
    for (int y = 0; y < large.height; ++y)
        std::copy_n(large.Row(y), large.width, screen.Row(100 + y) + 350);
    // The six patterns must be split into two groups of three; the code higher up is expected
    // first.
    const auto areas = CodeAreas(FindFinderPatterns(screen), screen.Whole(), 8);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_TRUE(Holds(areas[0].area, {30, 40, small.width, small.height}));
    EXPECT_TRUE(Holds(areas[1].area, {350, 100, large.width, large.height}));
    // Holding the code is not enough, as the whole screen would do that: for a code 42 pixels wide
    // the area must stay under 84.
    EXPECT_LT(areas[0].area.width, 2 * small.width);
    EXPECT_EQ(areas[0].patterns.size(), 3u);
}

TEST(CodeAreas, TwoPatternsAloneMakeNoArea) {
    const LumImage code = QrPicture("cut in half", {.scale = 3, .margin = 4});
    // The top rows only: two patterns.
    LumImage top(code.width, 12 * 3 + 12);
    // Both images are equally wide, so the first pixels are whole rows: 12 of margin and 12
    // modules of 3. The upper patterns end after 7 modules, and the lower one starts at module 14
    // or later.
    std::copy_n(code.pixels.begin(), top.pixels.size(), top.pixels.begin());
    // Makes sure that two patterns are really there, so that the empty result below comes from the
    // missing third.
    EXPECT_EQ(CountFinderPatterns(top), 2);
    EXPECT_TRUE(CodeAreas(FindFinderPatterns(top), top.Whole(), 8).empty());
}

} // namespace
