// Regions: combination into bands, hit tests, boxes and the rounded window shape.
#include "platform/core/GdiInternal.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

namespace {

// Writes the rectangles in the order in which the region stores them, so comparing the text also
// checks the banding. An empty region and a handle that yields no rectangles both give an empty
// string.
std::string Describe(HRGN region) {
    std::string text;
    const auto rects = gdi::RegionRects(region);
    for (const RECT& r : rects.value_or(std::vector<RECT>{}))
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    return text;
}

struct CombineCase {
    const char* name;
    // The mode passed to CombineRgn, followed by the region type it should return and the text
    // Describe should give.
    int mode;
    int type;
    const char* rects;
};

class CombiningTwoOverlappingRectangles : public testing::TestWithParam<CombineCase> {};

// (0,0)-(4,4) with (2,2)-(6,6).
TEST_P(CombiningTwoOverlappingRectangles, GivesBandsOfRectangles) {
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(2, 2, 6, 6);
    // CombineRgn writes into an existing region, so an empty one is made first.
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(result, a, b, GetParam().mode), GetParam().type);
    EXPECT_EQ(Describe(result), GetParam().rects);
    for (HRGN r : {a, b, result})
        DeleteObject(r);
}

// Bands are cut where the set of columns changes. For Or, rows 0 to 2 hold just the first square,
// rows 2 to 4 span both from 0 to 6, and rows 4 to 6 hold just the second. Xor removes columns 2
// to 4 from the middle band and so splits it in two. Copy ignores the second region.
INSTANTIATE_TEST_SUITE_P(
    Modes, CombiningTwoOverlappingRectangles,
    testing::Values(CombineCase{"Or", RGN_OR, COMPLEXREGION, "(0,0,4,2)(0,2,6,4)(2,4,6,6)"},
                    CombineCase{"And", RGN_AND, SIMPLEREGION, "(2,2,4,4)"},
                    CombineCase{"Diff", RGN_DIFF, COMPLEXREGION, "(0,0,4,2)(0,2,2,4)"},
                    CombineCase{"Xor", RGN_XOR, COMPLEXREGION,
                                "(0,0,4,2)(0,2,2,4)(4,2,6,4)(2,4,6,6)"},
                    CombineCase{"Copy", RGN_COPY, SIMPLEREGION, "(0,0,4,4)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Region, CombiningIntoOneOfItsSourcesAndBadArgumentsAreHandled) {
    HRGN a = CreateRectRgn(0, 0, 2, 2);
    HRGN b = CreateRectRgn(2, 0, 4, 2);
    // The destination is also a source, so its old rectangles must be read before they are
    // replaced. The two squares share the edge x = 2 and join into one rectangle, which makes the
    // result simple.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), SIMPLEREGION);
    EXPECT_EQ(Describe(a), "(0,0,4,2)");
    EXPECT_EQ(CombineRgn(a, a, b, 42), ERROR);
    DeleteObject(b);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), ERROR) << "b is gone";
    // Neither failed call, with the unknown mode or with the deleted source, has touched the
    // destination.
    EXPECT_EQ(Describe(a), "(0,0,4,2)");
    DeleteObject(a);
}

TEST(Region, HitTestsAndBoxExcludeTheRightAndBottomEdges) {
    HRGN region = CreateRectRgn(4, 3, 1, 1); // reversed corners are put in order
    // After ordering, the region spans x from 1 to 4 and y from 1 to 3. The last points inside are
    // therefore x = 3 and y = 2, and the points on x = 4 or y = 3 are out.
    EXPECT_TRUE(PtInRegion(region, 1, 1));
    EXPECT_TRUE(PtInRegion(region, 3, 2));
    EXPECT_FALSE(PtInRegion(region, 4, 2));
    EXPECT_FALSE(PtInRegion(region, 3, 3));
    RECT box{};
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 3);
    // Left equals right, so the region has no area. It is still a valid object with a box to ask
    // for, and it has to be deleted like the others.
    HRGN empty = CreateRectRgn(2, 2, 2, 5);
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    DeleteObject(region);
    DeleteObject(empty);
}

TEST(RoundRectRegion, LeavesOutTheLastRowAndColumnAndCutsTheCorners) {
    // As a window shape: the window is 100 x 60, the region is made to (101, 61).
    HRGN region = CreateRoundRectRgn(0, 0, 101, 61, 10, 10);
    RECT box{};
    // Rows near the corners are shorter than those in the middle, so one rectangle cannot describe
    // the shape.
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 60);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 99, 0));
    EXPECT_FALSE(PtInRegion(region, 0, 59));
    EXPECT_FALSE(PtInRegion(region, 99, 59));
    // The ellipse is 10 wide and 10 high, so each curve uses up about 5 pixels: (0, 0) is cut off,
    // while 5 pixels along either edge the outline has reached the border.
    EXPECT_TRUE(PtInRegion(region, 5, 0));
    EXPECT_TRUE(PtInRegion(region, 0, 5));
    EXPECT_TRUE(PtInRegion(region, 99, 30));
    EXPECT_TRUE(PtInRegion(region, 50, 59));
    EXPECT_FALSE(PtInRegion(region, 100, 30));
    // The four corners are mirror images of each other.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(PtInRegion(region, x, y), PtInRegion(region, 99 - x, 59 - y))
                << x << "," << y;
    DeleteObject(region);
}

TEST(RoundRectRegion, WithoutAnEllipseIsTheRectangle) {
    HRGN region = CreateRoundRectRgn(0, 0, 11, 11, 0, 0);
    // Even with square corners the last row and column are left out, so 11 gives 10.
    EXPECT_EQ(Describe(region), "(0,0,10,10)");
    DeleteObject(region);
}

} // namespace
