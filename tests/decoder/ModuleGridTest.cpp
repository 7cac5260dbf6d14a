// Sampling a code's modules from its three finder patterns.
#include "decoder/ModuleGrid.h"
#include "decoder/CodeReaders.h"
#include "decoder/FinderPatterns.h"
#include "tests/decoder/support/QrFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ModuleGrid, TheModulesOfThreePatternsInAnyOrderReadInEitherPolarity) {
    for (const bool inverted : {false, true}) {
        QrLook look{.scale = 3, .margin = 4};
        if (inverted)
            std::swap(look.dark, look.light);
        const LumImage code = QrPicture("sampled module by module", look);
        // The pattern search looks for dark patterns on light, so the inverted picture is turned
        // back for it. The sampling below gets the original picture and is told its polarity
        // instead.
        LumImage bitmap = code;
        if (inverted)
            for (auto& pixel : bitmap.pixels)
                pixel = static_cast<std::uint8_t>(255 - pixel);
        std::vector<FinderPattern> patterns = FindFinderPatterns(bitmap);
        ASSERT_EQ(patterns.size(), 3u);
        // The permutation loop visits all six orders only if it starts from the sorted one, under
        // the same comparison. The weight 3 keeps the keys apart: with plain x + y the top right
        // and bottom left patterns would tie and some orders would be skipped.
        std::sort(patterns.begin(), patterns.end(),
                  [](const auto& a, const auto& b) { return a.x + 3 * a.y < b.x + 3 * b.y; });
        const Polarity polarity = inverted ? Polarity::LightOnDark : Polarity::DarkOnLight;
        do {
            // The area must leave out the margin, 4 modules of 3 pixels on both sides, so 24. For
            // a picture 99 pixels wide that means 75 * 75 = 5625, give or take 594.
            const SampledCode sampled = SampleModulesOf(code, patterns, polarity);
            EXPECT_EQ(LargestCodeText(ReadBitmapWithZxing(sampled.modules)),
                      "sampled module by module")
                << inverted;
            // The code without its quiet zone.
            EXPECT_NEAR(sampled.area, (code.width - 24.0) * (code.width - 24.0), code.width * 6.0);
        } while (std::next_permutation(
            patterns.begin(), patterns.end(),
            [](const auto& a, const auto& b) { return a.x + 3 * a.y < b.x + 3 * b.y; }));
    }
}

TEST(ModuleGrid, PatternsThatMakeNoSquareGiveNothing) {
    const LumImage flat = OnBackground(LumImage(), 200, 200, 255, 0, 0);
    // The legs from the corner pattern are 100 and 40 pixels long, which no square code can have.
    const std::vector<FinderPattern> patterns = {{20, 20, 21}, {120, 20, 21}, {20, 60, 21}};
    // Empty means that no grid was sampled at all, not that one came out all white.
    EXPECT_TRUE(SampleModulesOf(flat, patterns, Polarity::DarkOnLight).modules.Empty());
    // Two patterns do not settle a grid either and must be refused, not read past.
    EXPECT_TRUE(
        SampleModulesOf(flat, {patterns[0], patterns[1]}, Polarity::DarkOnLight).modules.Empty());
}

} // namespace
