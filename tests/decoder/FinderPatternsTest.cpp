// The count of finder patterns that tells a sheet of codes from a screen.
#include "decoder/FinderPatterns.h"
#include "tests/decoder/support/QrFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(FinderPatterns, ACodeOfTwoPixelModulesOrMoreHasThree) {
    for (const int scale : {2, 3, 5, 9}) {
        const LumImage code = QrPicture("three finder patterns", {.scale = scale});
        EXPECT_EQ(CountFinderPatterns(OnBackground(code, 400, 300, 255, 33, 41)), 3) << scale;
    }
}

// Rows of bars in the ratios of a pattern's centre, which a column through them does not cross.
TEST(FinderPatterns, BarsInTheRightRatiosAcrossAreNoPattern) {
    LumImage bars(200, 60);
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
    EXPECT_EQ(CountFinderPatterns(bars), 0);
}

} // namespace
