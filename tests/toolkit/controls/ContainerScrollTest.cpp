// Containers with scroll bars: the bar shows while the children overflow and takes its width
// from the inner area, the wheel scrolls the nearest scrolling container, painting and hit
// testing follow the offset, and the style lists reach the bars.
#include "../paint/SkinHost.h"
#include "tests/platform/support/Rects.h"

#include "toolkit/controls/ContainerUI.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace win32 {
inline std::ostream& operator<<(std::ostream& out, const SIZE& s) {
    return out << "{" << s.cx << "," << s.cy << "}";
}
inline bool operator==(const SIZE& a, const SIZE& b) {
    return a.cx == b.cx && a.cy == b.cy;
}
} // namespace win32

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinHost;
using Log = std::vector<std::string>;

// "list": a view of 192 x 180 (an inset of 20 at the top, the bar of 8 at the right) over four
// rows of 100; "short" holds less than it shows.
constexpr std::u16string_view kLists =
    u"<Window><HorizontalLayout>"
    u"<VerticalLayout name=\"list\" width=\"200\" inset=\"0,20,0,0\" vscrollbar=\"true\" "
    u"bkcolor=\"#FFFFFFFF\">"
    u"<Label name=\"red\" height=\"100\" bkcolor=\"#FFFF0000\"/>"
    u"<HorizontalLayout name=\"row\" height=\"100\" bkcolor=\"#FF00FF00\">"
    u"<Label name=\"inner\" width=\"50\"/></HorizontalLayout>"
    u"<Label name=\"blue\" height=\"100\" bkcolor=\"#FF0000FF\"/>"
    u"<Button name=\"last\" height=\"100\" bkcolor=\"#FFFFFF00\"/></VerticalLayout>"
    u"<VerticalLayout name=\"short\" vscrollbar=\"true\" hscrollbar=\"true\">"
    u"<Label name=\"little\" height=\"50\"/></VerticalLayout>"
    u"</HorizontalLayout></Window>";

CContainerUI& Box(SkinHost& host, std::u16string_view name) {
    return *static_cast<CContainerUI*>(host.Find(name));
}

TEST(ContainerScrollTest, TheBarShowsOnlyWhenTheChildrenOverflowAndTakesItsWidthInside) {
    SkinHost host(kLists, 400, 200);
    CContainerUI& list = Box(host, u"list");
    ASSERT_NE(list.GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(list.GetScrollRange().cy, 400 - 180);
    EXPECT_EQ(list.GetVerticalScrollBar()->GetPos(), (RECT{192, 20, 200, 200}));
    EXPECT_EQ(host.Rect(u"red"), (RECT{0, 20, 192, 120}));
    EXPECT_EQ(host.Rect(u"last"), (RECT{0, 320, 192, 420}));
    // Nothing to scroll: no bar, the children keep the whole width.
    CContainerUI& shortList = Box(host, u"short");
    EXPECT_EQ(shortList.GetScrollRange(), (SIZE{0, 0}));
    EXPECT_EQ(host.Rect(u"little"), (RECT{200, 0, 400, 50}));
    EXPECT_EQ(shortList.FindControlAt(POINT{398, 100}, kFindVisible), &shortList);
}

TEST(ContainerScrollTest, TheWheelScrollsTheNearestScrollingContainerUnderThePointer) {
    SkinHost host(kLists, 400, 200);
    CContainerUI& list = Box(host, u"list");
    host.desk.Wheel(SkinHost::Screen(POINT{50, 60}), -WHEEL_DELTA);
    EXPECT_EQ(list.GetScrollPos().cy, 24);
    EXPECT_EQ(host.Rect(u"red").top, 20 - 24);
    // From a label inside a layout inside the list, the wheel still reaches the list.
    host.desk.Wheel(SkinHost::Screen(host.Centre(u"inner")), -WHEEL_DELTA);
    EXPECT_EQ(list.GetScrollPos().cy, 48);
    host.desk.Wheel(SkinHost::Screen(POINT{50, 60}), -WHEEL_DELTA * 20);
    EXPECT_EQ(list.GetScrollPos().cy, 220);
    EXPECT_EQ(host.Rect(u"last").bottom, 200);
    // Over the list's own bar the wheel scrolls the list too.
    host.desk.Wheel(SkinHost::Screen(POINT{196, 100}), WHEEL_DELTA);
    EXPECT_EQ(list.GetScrollPos().cy, 220 - 24);
    // Over the container that has nothing to scroll, nothing moves.
    host.desk.Wheel(SkinHost::Screen(POINT{300, 20}), WHEEL_DELTA);
    EXPECT_EQ(list.GetScrollPos().cy, 220 - 24);
    EXPECT_EQ(host.Rect(u"little").top, 0);
}

TEST(ContainerScrollTest, PaintingAndHitTestingFollowTheOffsetAndStopAtTheView) {
    SkinHost host(kLists, 400, 200);
    CContainerUI& list = Box(host, u"list");
    list.SetScrollPos(SIZE{0, 150});
    host.Repaint();
    // The rows now start at -130, -30, 70 and 170; the inset above the view stays clear.
    EXPECT_EQ(host.Rgb(100, 40), 0x00FF00u);
    EXPECT_EQ(host.Rgb(100, 100), 0x0000FFu);
    EXPECT_EQ(host.Rgb(100, 180), 0xFFFF00u);
    EXPECT_EQ(host.Rgb(100, 10), 0xFFFFFFu);
    EXPECT_EQ(host.Rgb(196, 100), 0xC1C1C1u); // the thumb, near the bottom
    EXPECT_EQ(host.Rgb(196, 30), 0xF0F0F0u);
    EXPECT_EQ(host.manager.FindControl(POINT{100, 10}), &list);
    EXPECT_EQ(host.manager.FindControl(POINT{100, 40}), host.Find(u"row"));
    list.SetScrollPos(SIZE{0, 220});
    host.Click(POINT{100, 150});
    EXPECT_EQ(host.log.Of({"click"}), (Log{"click:last"}));
    // A click on the bar is the bar's, not the row's beneath it.
    EXPECT_EQ(host.manager.FindControl(POINT{196, 150}), list.GetVerticalScrollBar());
}

TEST(ContainerScrollTest, DraggingTheThumbScrollsTheChildren) {
    SkinHost host(kLists, 400, 200);
    CContainerUI& list = Box(host, u"list");
    const RECT thumb = list.GetVerticalScrollBar()->ThumbRect();
    host.desk.Drag(SkinHost::Screen(POINT{196, thumb.top + 2}), SkinHost::Screen(POINT{196, 400}));
    EXPECT_EQ(list.GetScrollPos().cy, 220);
    EXPECT_EQ(host.Rect(u"red").top, 20 - 220);
}

TEST(ContainerScrollTest, StyleListsReachTheBarAndCreateIt) {
    SkinHost host(u"<Window><VerticalLayout name=\"list\" vscrollbarstyle=\"width=&quot;12&quot; "
                  u"linesize=&quot;30&quot; hor=&quot;true&quot;\">"
                  u"<Control height=\"500\"/></VerticalLayout></Window>",
                  200, 200);
    CContainerUI& list = Box(host, u"list");
    ASSERT_NE(list.GetVerticalScrollBar(), nullptr);
    EXPECT_FALSE(list.GetVerticalScrollBar()->IsHorizontal());
    EXPECT_EQ(list.GetVerticalScrollBar()->GetPos(), (RECT{188, 0, 200, 200}));
    host.desk.Wheel(SkinHost::Screen(POINT{50, 50}), -WHEEL_DELTA);
    EXPECT_EQ(list.GetScrollPos().cy, 90);
    list.SetAttribute(u"vscrollbar", u"false");
    EXPECT_EQ(list.GetVerticalScrollBar(), nullptr);
    host.Paint();
    EXPECT_EQ(list.GetItemAt(0)->GetPos().top, 0);
}

TEST(ContainerScrollTest, AHorizontalBarAloneTakesTheWheelSideways) {
    SkinHost host(u"<Window><HorizontalLayout name=\"strip\" hscrollbar=\"true\">"
                  u"<Control name=\"a\" width=\"150\"/><Control name=\"b\" width=\"150\"/>"
                  u"</HorizontalLayout></Window>",
                  200, 100);
    CContainerUI& strip = Box(host, u"strip");
    EXPECT_EQ(strip.GetScrollRange(), (SIZE{100, 0}));
    EXPECT_EQ(strip.GetHorizontalScrollBar()->GetPos(), (RECT{0, 92, 200, 100}));
    EXPECT_EQ(host.Rect(u"a"), (RECT{0, 0, 150, 92}));
    host.desk.Wheel(SkinHost::Screen(POINT{50, 50}), -WHEEL_DELTA);
    EXPECT_EQ(host.Rect(u"b").left, 150 - 24);
}

TEST(ContainerScrollTest, RemovingTheBarWhileItIsDraggedLeavesNothingBehind) {
    SkinHost host(kLists, 400, 200);
    CContainerUI& list = Box(host, u"list");
    const RECT thumb = list.GetVerticalScrollBar()->ThumbRect();
    host.desk.MouseDown(SkinHost::Screen(POINT{196, thumb.top + 2}));
    EXPECT_EQ(host.manager.GetPushed(), list.GetVerticalScrollBar());
    list.SetAttribute(u"vscrollbar", u"false");
    EXPECT_EQ(host.manager.GetPushed(), nullptr);
    host.desk.MoveMouse(SkinHost::Screen(POINT{196, 150}));
    host.desk.MouseUp(SkinHost::Screen(POINT{196, 150}));
    host.Paint();
    EXPECT_EQ(host.Rect(u"red").top, 20);
}

TEST(ContainerScrollTest, ALayoutThatDoesNotScrollKeepsItsChildrenWhenGivenABar) {
    // The tile layout places its children itself and never shows the bar.
    SkinHost host(u"<Window><TileLayout name=\"tiles\" columns=\"2\" vscrollbar=\"true\">"
                  u"<Button name=\"a\" height=\"50\" bkcolor=\"#FFFF0000\"/></TileLayout>"
                  u"</Window>",
                  200, 100);
    host.Paint();
    EXPECT_EQ(host.Rgb(20, 20), 0xFF0000u);
    host.Click(POINT{20, 20});
    EXPECT_EQ(host.log.Of({"click"}), (Log{"click:a"}));
}

} // namespace
} // namespace DuiLib
