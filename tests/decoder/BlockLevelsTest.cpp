// Black and white by the levels of blocks: what the first reading and its inverted retry see.
#include "decoder/BlockLevels.h"
#include "decoder/ImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

LumImage Sample(const char* name) {
    return LoadImageFile(
        (std::filesystem::path(VELLORA_SOURCE_DIR) / "tests/decoder/blackbox" / name).string());
}

LumImage Painted(int width, int height, const std::function<std::uint8_t(int, int)>& grey) {
    LumImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Row(y)[x] = grey(x, y);
    return image;
}

TEST(BlockLevels, AFlatImageHasNoAreaWithContrast) {
    for (const std::uint8_t grey : {0, 128, 255}) {
        const LumImage flat = Painted(200, 120, [&](int, int) { return grey; });
        EXPECT_TRUE(BlockLevels(flat).Contrast().Empty()) << int(grey);
    }
}

TEST(BlockLevels, TheAreaWithContrastHoldsTheDetailAndRoomForAQuietZone) {
    // A dark square of 20 x 20 pixels at (100, 60) on white.
    const LumImage image = Painted(
        400, 300, [](int x, int y) { return x >= 100 && x < 120 && y >= 60 && y < 80 ? 0 : 255; });
    const Area area = BlockLevels(image).Contrast();
    EXPECT_LE(area.left, 100 - 16);
    EXPECT_LE(area.top, 60 - 16);
    EXPECT_GE(area.left + area.width, 120 + 16);
    EXPECT_GE(area.top + area.height, 80 + 16);
    EXPECT_LT(area.width, 200);
    EXPECT_LT(area.height, 200);
}

TEST(BlockLevels, FlatBlocksAreDarkOnlyWhereClearlyDarkerThanTheLevelAround) {
    // A fine checker of 0 and 255 (level about 128) with flat patches right of it: the inside of
    // a large dark module, a plain background somewhat darker than the level, and white.
    struct Case {
        std::uint8_t patch;
        std::uint8_t expected;
    } const cases[] = {{0, 0}, {60, 0}, {100, 255}, {255, 255}};
    for (const auto& c : cases) {
        const LumImage image = Painted(64, 32, [&](int x, int y) -> std::uint8_t {
            if (x < 32)
                return (x / 2 + y / 2) % 2 == 0 ? 0 : 255;
            return c.patch;
        });
        const BlockLevels levels(image);
        const LumImage binary = levels.Binarized(image.Whole());
        EXPECT_EQ(binary.At(36, 16), c.expected) << int(c.patch);
    }
}

TEST(BlockLevels, LightOnDarkIsTheBinarisationOfTheInvertedImage) {
    const LumImage image = Sample("no-quiet-zone-inverted.png");
    ASSERT_FALSE(image.Empty());
    const LumImage inverted = Cropped(image, image.Whole(), Polarity::LightOnDark);
    const LumImage direct = BlockLevels(image).Binarized(image.Whole(), Polarity::LightOnDark);
    const LumImage invertedFirst = BlockLevels(inverted).Binarized(inverted.Whole());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < direct.pixels.size(); ++i)
        differing += direct.pixels[i] != invertedFirst.pixels[i] ? 1 : 0;
    // Only where a mean falls exactly between two values may rounding differ.
    EXPECT_LT(differing, direct.pixels.size() / 1000);
}

TEST(BlockLevels, DenseAreasCoverACodeOfSmallModulesAndNoCodeOfLargeOnes) {
    // The tool's own version-40 picture: 2.7 pixels a module.
    const LumImage dense = Sample("tool-v40-a.png");
    const auto areas = BlockLevels(dense).DenseAreas();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_GE(areas[0].width, 400);
    EXPECT_GE(areas[0].height, 400);
    // Five pixels a module on a white screen.
    EXPECT_TRUE(BlockLevels(Sample("clean.png")).DenseAreas().empty());
}

} // namespace
