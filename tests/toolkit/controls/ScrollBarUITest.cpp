// The scroll bar on its own: its attributes, thumb geometry, arrow buttons, track pages, thumb
// drag under capture, the wheel, and how it draws its parts.
#include "../paint/SkinHost.h"

#include "toolkit/controls/ScrollBarUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinHost;
using Log = std::vector<std::string>;

// A vertical bar 10 x 200 with both buttons (10 pixels each) and a horizontal one without.
constexpr std::u16string_view kBars =
    u"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\">"
    u"<HorizontalLayout height=\"200\"><ScrollBar name=\"bar\" width=\"10\" range=\"100\" "
    u"linesize=\"10\" showbutton1=\"true\" showbutton2=\"true\"/><Control/></HorizontalLayout>"
    u"<ScrollBar name=\"hbar\" hor=\"true\" height=\"12\" range=\"50\" value=\"20\" "
    u"railnormalimage=\"rail.png\"/><Control/></VerticalLayout></Window>";

CScrollBarUI& Bar(SkinHost& host, std::u16string_view name = u"bar") {
    return *static_cast<CScrollBarUI*>(host.Find(name));
}

TEST(ScrollBarUITest, MarkupSetsTheBarsKindRangeValueStepsAndButtons) {
    SkinHost host(kBars, 300, 260);
    CScrollBarUI& bar = Bar(host);
    EXPECT_FALSE(bar.IsHorizontal());
    EXPECT_EQ(bar.GetScrollRange(), 100);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    EXPECT_EQ(bar.GetLineSize(), 10);
    EXPECT_TRUE(bar.IsShowButton1());
    EXPECT_TRUE(bar.IsShowButton2());
    EXPECT_EQ(bar.Thickness(), 10);
    CScrollBarUI& hbar = Bar(host, u"hbar");
    EXPECT_TRUE(hbar.IsHorizontal());
    EXPECT_EQ(hbar.GetScrollPos(), 20);
    EXPECT_FALSE(hbar.IsShowButton1());
    EXPECT_EQ(hbar.Thickness(), 12);
    ASSERT_NE(hbar.GetCustomAttribute(u"railnormalimage"), nullptr);
    // Setting the value from markup tells nobody.
    EXPECT_TRUE(host.log.Of({"scroll"}).empty());
}

TEST(ScrollBarUITest, TheThumbStandsForThePageAndMovesWithThePosition) {
    SkinHost host(kBars, 300, 260);
    CScrollBarUI& bar = Bar(host);
    EXPECT_EQ(bar.Button1Rect().bottom, 10);
    EXPECT_EQ(bar.Button2Rect().top, 190);
    // A track of 180 standing for a page of 180 out of 280.
    EXPECT_EQ(bar.ThumbRect().top, 10);
    EXPECT_EQ(bar.ThumbRect().bottom - bar.ThumbRect().top, 180 * 180 / 280);
    bar.SetScrollPos(100);
    EXPECT_EQ(bar.ThumbRect().bottom, 190);
    bar.SetScrollPos(500);
    EXPECT_EQ(bar.GetScrollPos(), 100);
    // A smaller range pulls the position in.
    bar.SetScrollRange(30);
    EXPECT_EQ(bar.GetScrollPos(), 30);
    bar.SetScrollRange(-5);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    EXPECT_EQ(bar.ThumbRect().bottom - bar.ThumbRect().top, 180);
    // A huge range keeps a thumb that can be taken.
    bar.SetScrollRange(1'000'000'000);
    EXPECT_GE(bar.ThumbRect().bottom - bar.ThumbRect().top, 16);
}

TEST(ScrollBarUITest, ButtonsStepByLinesAndTheTrackByPagesAndEachMoveIsTold) {
    SkinHost host(kBars, 300, 260);
    CScrollBarUI& bar = Bar(host);
    host.Click(POINT{5, 195});
    host.Click(POINT{5, 195});
    EXPECT_EQ(bar.GetScrollPos(), 20);
    host.Click(POINT{5, 5});
    EXPECT_EQ(bar.GetScrollPos(), 10);
    // Below the thumb: a page (the track's length) down, to the end.
    host.Click(POINT{5, 185});
    EXPECT_EQ(bar.GetScrollPos(), 100);
    host.Click(POINT{5, 15});
    EXPECT_EQ(bar.GetScrollPos(), 0);
    // At the start already: no move, nothing told.
    host.Click(POINT{5, 5});
    EXPECT_EQ(host.log.Of({"scroll"}),
              (Log{"scroll:bar", "scroll:bar", "scroll:bar", "scroll:bar", "scroll:bar"}));
    EXPECT_EQ(host.log.params.back(), 0u);
}

TEST(ScrollBarUITest, DraggingTheThumbFollowsThePointerEvenOutsideTheBar) {
    SkinHost host(kBars, 300, 260);
    CScrollBarUI& bar = Bar(host);
    const RECT thumb = bar.ThumbRect();
    const POINT grip{5, (thumb.top + thumb.bottom) / 2};
    host.desk.MouseDown(SkinHost::Screen(grip));
    const int free = 180 - (thumb.bottom - thumb.top);
    host.desk.MoveMouse(SkinHost::Screen(POINT{5, grip.y + free / 2}));
    EXPECT_NEAR(bar.GetScrollPos(), 50, 1);
    // Far right of and below the bar (and the window) the thumb sits at the end.
    host.desk.MoveMouse(SkinHost::Screen(POINT{250, 600}));
    EXPECT_EQ(bar.GetScrollPos(), 100);
    host.desk.MoveMouse(SkinHost::Screen(POINT{5, -300}));
    EXPECT_EQ(bar.GetScrollPos(), 0);
    host.desk.MouseUp(SkinHost::Screen(POINT{5, -300}));
    // Once released, moving does not drag.
    host.MoveTo(POINT{5, 150});
    EXPECT_EQ(bar.GetScrollPos(), 0);
}

TEST(ScrollBarUITest, TheWheelOverABarMovesItThreeLinesANotch) {
    SkinHost host(kBars, 300, 260);
    host.desk.Wheel(SkinHost::Screen(POINT{5, 100}), -WHEEL_DELTA);
    EXPECT_EQ(Bar(host).GetScrollPos(), 30);
    host.desk.Wheel(SkinHost::Screen(POINT{5, 100}), WHEEL_DELTA * 2);
    EXPECT_EQ(Bar(host).GetScrollPos(), 0);
}

TEST(ScrollBarUITest, TrackThumbAndButtonsAreDrawnAndTheThumbShowsWhereTheMouseIs) {
    SkinHost host(kBars, 300, 260);
    host.Paint();
    EXPECT_EQ(host.Rgb(5, 5), 0xDADADAu);   // button 1
    EXPECT_EQ(host.Rgb(5, 50), 0xC1C1C1u);  // thumb
    EXPECT_EQ(host.Rgb(5, 170), 0xF0F0F0u); // track below the thumb
    EXPECT_EQ(host.Rgb(20, 50), 0xFFFFFFu); // beside the bar
    host.MoveTo(POINT{5, 50});
    host.Paint();
    EXPECT_EQ(host.Rgb(5, 50), 0xA8A8A8u);
    host.desk.MouseDown(SkinHost::Screen(POINT{5, 50}));
    host.Paint();
    EXPECT_EQ(host.Rgb(5, 50), 0x787878u);
    host.desk.MouseUp(SkinHost::Screen(POINT{5, 50}));
    // The horizontal bar's thumb starts two fifths along (20 of 50 over the free track).
    const RECT h = host.Rect(u"hbar");
    const RECT hThumb = Bar(host, u"hbar").ThumbRect();
    EXPECT_GT(hThumb.left, h.left);
    host.Paint();
    EXPECT_EQ(host.Rgb(hThumb.left + 1, h.top + 6), 0xC1C1C1u);
    EXPECT_EQ(host.Rgb(hThumb.left - 1, h.top + 6), 0xF0F0F0u);
}

TEST(ScrollBarUITest, PartImagesReplaceTheDrawnLook) {
    testing::SkinFolder folder;
    folder.AddImage("thumb.png", 4, 4, 0xFF2040A0);
    SkinHost host({}, 300, 260);
    folder.Use();
    ASSERT_TRUE(host.Load(u"<Window><HorizontalLayout><ScrollBar name=\"bar\" width=\"10\" "
                          u"thumbnormalimage=\"thumb.png\" thumbhotimage=\"missing.png\"/>"
                          u"<Control/></HorizontalLayout></Window>"));
    host.Paint();
    EXPECT_EQ(host.Rgb(5, 20), 0x2040A0u);
    // A hot image that does not load leaves the normal one.
    host.MoveTo(POINT{5, 20});
    host.Paint();
    EXPECT_EQ(host.Rgb(5, 20), 0x2040A0u);
}

} // namespace
} // namespace DuiLib
