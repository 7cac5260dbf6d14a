// Layouts as the markup describes them: fixed, minimum and maximum sizes, padding, inset, child
// padding and alignment, floating controls, label size estimates, visibility, tabs and tiles.
#include "../paint/SkinHost.h"
#include "tests/platform/support/Rects.h"

#include "toolkit/controls/LabelUI.h"
#include "toolkit/controls/TabLayoutUI.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinHost;

// The tests write only what goes inside the window element. The body is pasted in unchanged, so
// quotes and element nesting are up to the caller.
std::u16string Window(std::u16string_view body) {
    return u"<Window>" + std::u16string(body) + u"</Window>";
}

// One row of the table: the markup, the control to measure and where it must end up.
struct LayoutCase {
    const char* what;
    std::u16string_view body; // inside a 300 x 200 window
    // The "name" attribute of the control to measure. The body must contain it; the other controls
    // are there only to take up room.
    std::u16string_view name;
    // Left, top, right and bottom in window coordinates, with right and bottom just outside the
    // control.
    RECT expected;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Each case gets a window of its own. The rectangle is read as soon as the host exists, so
// building it must already have laid the window out.
TEST_P(LayoutTest, PlacesTheControl) {
    const LayoutCase& c = GetParam();
    SkinHost host(Window(c.body), 300, 200);
    // The description is printed on failure, because the generated test names carry only an index.
    EXPECT_EQ(host.Rect(c.name), c.expected) << c.what;
}

// Children without a size share what fixed sizes, padding and inset leave. In the first case (200
// - 50) / 2 = 75, so b runs from 125 to 200. With the inset, 300 - 10 - 30 - 5 - 40 leaves 215 for
// the first child, so b starts at 10 + 215 + 5 = 230. Fractions pick a point of the parent and pos
// is added: 0.5 * 300 - 20 = 130. Three tile columns with gaps of 6 are (300 - 12) / 3 = 96 wide;
// cells of 50 fit six to a row, so the seventh starts the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    ::testing::Values(
        LayoutCase{"fixed heights are kept and the rest is shared",
                   u"<VerticalLayout><Control height=\"50\"/><Control name=\"a\"/>"
                   u"<Control name=\"b\"/></VerticalLayout>",
                   u"b", RECT{0, 125, 300, 200}},
        LayoutCase{"inset and child padding",
                   u"<HorizontalLayout inset=\"10,20,30,40\" childpadding=\"5\"><Control/>"
                   u"<Control name=\"b\" width=\"40\"/></HorizontalLayout>",
                   u"b", RECT{230, 20, 270, 160}},
        LayoutCase{"padding is kept around the control",
                   u"<VerticalLayout><Control name=\"a\" height=\"30\" padding=\"5,6,7,8\"/>"
                   u"<Control name=\"b\"/></VerticalLayout>",
                   u"b", RECT{0, 44, 300, 200}},
        LayoutCase{"a maximum leaves the rest to the others",
                   u"<HorizontalLayout><Control name=\"a\" maxwidth=\"50\"/><Control name=\"b\"/>"
                   u"</HorizontalLayout>",
                   u"b", RECT{50, 0, 300, 200}},
        LayoutCase{"a minimum is kept even when the share is smaller",
                   u"<HorizontalLayout><Control name=\"a\" minwidth=\"250\"/><Control name=\"b\"/>"
                   u"</HorizontalLayout>",
                   u"b", RECT{250, 0, 300, 200}},
        LayoutCase{"across the axis a fixed size is placed by childvalign",
                   u"<HorizontalLayout childvalign=\"vcenter\"><Control name=\"a\" width=\"20\" "
                   u"height=\"40\"/></HorizontalLayout>",
                   u"a", RECT{0, 80, 20, 120}},
        LayoutCase{"childalign centres the children that do not fill the layout",
                   u"<HorizontalLayout childalign=\"center\"><Control name=\"a\" width=\"100\"/>"
                   u"</HorizontalLayout>",
                   u"a", RECT{100, 0, 200, 200}},
        LayoutCase{"align on a layout changes nothing",
                   u"<HorizontalLayout align=\"center\"><Control name=\"a\" width=\"100\"/>"
                   u"</HorizontalLayout>",
                   u"a", RECT{0, 0, 100, 200}},
        LayoutCase{"childvalign bottom in a vertical layout",
                   u"<VerticalLayout childvalign=\"bottom\" childalign=\"right\"><Control "
                   u"name=\"a\" width=\"30\" height=\"40\"/></VerticalLayout>",
                   u"a", RECT{270, 160, 300, 200}},
        LayoutCase{"a hidden control takes no room",
                   u"<VerticalLayout><Control height=\"50\" visible=\"false\"/><Control "
                   u"name=\"a\" height=\"20\"/></VerticalLayout>",
                   u"a", RECT{0, 0, 300, 20}},
        LayoutCase{"a floating control is placed by pos in its parent",
                   u"<VerticalLayout inset=\"5,5,5,5\"><Control height=\"100\"/><Control "
                   u"name=\"a\" float=\"true\" pos=\"10,20,60,50\"/><Control name=\"b\"/>"
                   u"</VerticalLayout>",
                   u"a", RECT{10, 20, 60, 50}},
        LayoutCase{"floating controls take no room from the others",
                   u"<VerticalLayout><Control float=\"true\" pos=\"10,20,60,50\"/><Control "
                   u"name=\"b\"/></VerticalLayout>",
                   u"b", RECT{0, 0, 300, 200}},
        LayoutCase{"four fractions anchor each edge to a point of the parent",
                   u"<VerticalLayout><Control name=\"a\" float=\"0.5,0,1,1\" "
                   u"pos=\"-20,10,-10,-10\"/></VerticalLayout>",
                   u"a", RECT{130, 10, 290, 190}},
        LayoutCase{"a plain container gives each child all of its area",
                   u"<Container inset=\"1,2,3,4\"><Label name=\"a\"/></Container>", u"a",
                   RECT{1, 2, 297, 196}},
        LayoutCase{"a tile layout fills rows of its columns",
                   u"<TileLayout columns=\"3\" childpadding=\"6\"><Control height=\"20\"/>"
                   u"<Control/><Control/><Control name=\"d\"/></TileLayout>",
                   u"d", RECT{0, 26, 96, 122}}, // a row without heights is square
        LayoutCase{"a tile layout with a cell size",
                   u"<TileLayout itemsize=\"50,40\"><Control/><Control/><Control/><Control/>"
                   u"<Control/><Control/><Control name=\"g\"/></TileLayout>",
                   u"g", RECT{0, 40, 50, 80}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The height is the font's own height plus the top and bottom text padding, 3 and 5, plus a
// constant 8. It applies only where the markup gives no height: the second label keeps its 7
// although its text would need more.
TEST(LabelEstimateTest, AOneLineLabelIsAsHighAsItsFontPlusPaddingAndEight) {
    SkinHost host(Window(u"<Font id=\"0\" name=\"DejaVu Sans\" size=\"20\" default=\"true\"/>"
                         u"<VerticalLayout><Label name=\"a\" textpadding=\"0,3,0,5\" text=\"x\"/>"
                         u"<Label name=\"fixed\" width=\"10\" height=\"7\"/></VerticalLayout>"),
                  300, 200);
    // The font height is asked from the manager and not written as a number, so the test holds
    // whatever metrics the installed face has. Font 0 is the one that the markup declares and
    // makes the default.
    const int fontHeight = FontHeight(*host.manager.GetFont(0));
    EXPECT_EQ(host.Rect(u"a").bottom - host.Rect(u"a").top, fontHeight + 3 + 5 + 8);
    EXPECT_EQ(host.Rect(u"fixed").bottom - host.Rect(u"fixed").top, 7);
}

// Text widths depend on the font, so the checks compare labels with each other and with the space
// that is left, not with fixed pixel counts.
TEST(LabelEstimateTest, AutoCalcWidthTakesTheTextWidthAndAutoCalcHeightTheWrappedHeight) {
    SkinHost host(Window(u"<HorizontalLayout><Label name=\"short\" autocalcwidth=\"true\" "
                         u"textpadding=\"4,0,6,0\" text=\"ab\"/><Label name=\"long\" "
                         u"autocalcwidth=\"true\" text=\"abababab\"/><Control name=\"rest\"/>"
                         u"</HorizontalLayout>"),
                  300, 200);
    const int shortWidth = host.Rect(u"short").right - host.Rect(u"short").left;
    const int longWidth = host.Rect(u"long").right - host.Rect(u"long").left;
    // The text padding alone is 4 + 6 = 10, so anything above that is the width of the text.
    EXPECT_GT(shortWidth, 10);
    // The long text has four times the characters of the short one. Asking for more than three
    // times its width leaves room for rounding and for small fixed extras.
    EXPECT_GT(longWidth, 3 * (shortWidth - 10));
    // The last control starts where the two labels end, which shows that the layout used the
    // estimated widths as fixed ones.
    EXPECT_EQ(host.Rect(u"rest").left, shortWidth + longWidth);

    // The window is only 120 wide, so the long text must wrap while the single word stays on one
    // line. The tall window keeps the sum of both heights from being cut.
    SkinHost wrapped(Window(u"<VerticalLayout><Label name=\"one\" wordbreak=\"true\" "
                            u"autocalcheight=\"true\" text=\"word\"/><Label name=\"many\" "
                            u"wordbreak=\"true\" autocalcheight=\"true\" text=\"word word word "
                            u"word word word word word word word word word word word word\"/>"
                            u"<Control name=\"rest\"/></VerticalLayout>"),
                     120, 400);
    const int oneHeight = wrapped.Rect(u"one").bottom - wrapped.Rect(u"one").top;
    const int manyHeight = wrapped.Rect(u"many").bottom - wrapped.Rect(u"many").top;
    EXPECT_GT(oneHeight, 0);
    // At least four lines for the long text. The exact number depends on the font.
    EXPECT_GE(manyHeight, 4 * oneHeight);
    EXPECT_EQ(wrapped.Rect(u"rest").top, oneHeight + manyHeight);
}

// Pages are counted from 0, so selectedid 1 shows the second. The others are hidden and not just
// covered, and the shown one gets the whole area of the tabs.
TEST(TabLayoutTest, ShowsOnlyTheSelectedPage) {
    SkinHost host(Window(u"<TabLayout name=\"tabs\" selectedid=\"1\"><Control name=\"p0\"/>"
                         u"<Control name=\"p1\"/><Control name=\"p2\"/></TabLayout>"),
                  300, 200);
    auto* tabs = static_cast<CTabLayoutUI*>(host.Find(u"tabs"));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_FALSE(host.Find(u"p0")->IsVisible());
    EXPECT_TRUE(host.Find(u"p1")->IsVisible());
    EXPECT_EQ(host.Rect(u"p1"), (RECT{0, 0, 300, 200}));
    // Hit testing has to skip the hidden pages too: a point in the shared area finds the page that
    // is shown.
    EXPECT_EQ(host.manager.FindControl(POINT{10, 10}), host.Find(u"p1"));
    EXPECT_TRUE(tabs->SelectItem(2));
    // With three pages the last index is 2. A refused index leaves the selection alone, so the
    // next checks still find p2 shown.
    EXPECT_FALSE(tabs->SelectItem(3));
    EXPECT_TRUE(host.Find(u"p2")->IsVisible());
    EXPECT_FALSE(host.Find(u"p1")->IsVisible());
}

// A hidden control gives up its place, so the rest starts at 0. Once it is shown its 50 pixels are
// taken again.
TEST(LayoutChangeTest, ShowingAControlLaysTheWindowOutAgain) {
    SkinHost host(Window(u"<VerticalLayout><Control name=\"top\" height=\"50\" "
                         u"visible=\"false\"/><Control name=\"rest\"/></VerticalLayout>"),
                  300, 200);
    EXPECT_EQ(host.Rect(u"rest").top, 0);
    host.Find(u"top")->SetVisible(true);
    // SetVisible is followed by a paint before the new rectangle is read, so the check does not
    // depend on the layout running inside SetVisible itself.
    host.Paint();
    EXPECT_EQ(host.Rect(u"rest").top, 50);
}

} // namespace
} // namespace DuiLib
