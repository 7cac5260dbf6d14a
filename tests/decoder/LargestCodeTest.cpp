// The area a code covers, and the choice of the largest code.
#include "decoder/LargestCode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PolygonArea, CountsWhatTheCornersEncloseInEitherTurnAndTilt) {
    struct Case {
        std::vector<CornerPoint> corners;
        double area;
    } const cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100}, // the other turn
        {{{5, 0}, {10, 5}, {5, 10}, {0, 5}}, 50},    // 45 degrees: not its bounding box
        {{{0, 0}, {8, 0}, {10, 6}, {1, 7}}, 56},     // seen at an angle
        {{{3, 3}, {3, 3}, {3, 3}, {3, 3}}, 0},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PolygonArea(c.corners), c.area);
}

TEST(LargestCode, TheLargestAreaWinsWhereverItWasFound) {
    const std::vector<FoundCode> codes = {{"small", 400}, {"large", 90000}, {"middle", 2500}};
    EXPECT_EQ(LargestCodeText(codes), "large");
    const std::vector<FoundCode> lastIsLargest = {{"a", 1}, {"b", 2}, {"c", 3}};
    EXPECT_EQ(LargestCodeText(lastIsLargest), "c");
}

TEST(LargestCode, OfEqualCodesTheFirstFoundWins) {
    const std::vector<FoundCode> codes = {{"first", 100}, {"second", 100}};
    EXPECT_EQ(LargestCodeText(codes), "first");
}

TEST(LargestCode, NoCodeGivesNoText) {
    EXPECT_EQ(LargestCode({}), nullptr);
    EXPECT_EQ(LargestCodeText({}), "");
    // A code whose text is empty is still a code; it wins by its size.
    const std::vector<FoundCode> codes = {{"", 900}, {"x", 100}};
    EXPECT_EQ(LargestCodeText(codes), "");
}

} // namespace
