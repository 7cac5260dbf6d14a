// Controls driven like a user on the headless desktop: clicks on release, hot states with
// "mouseenter" and "mouseleave", focus moves with their notifications, Tab order, links of a
// text control and their hand cursor, and "windowinit".
#include "SkinHost.h"

#include "toolkit/controls/TextUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinHost;
using Log = std::vector<std::string>;

// At 400 x 200 the fixed rows take 40 + 30 + 30 pixels and "rest" fills the other 100. The
// disabled and hidden buttons and the label are there to be skipped by clicks and Tab, and the two
// links have indexes 0 and 1.
constexpr std::u16string_view kForm =
    u"<Window><VerticalLayout name=\"root\">"
    u"<HorizontalLayout height=\"40\"><Button name=\"one\" text=\"一\"/>"
    u"<Button name=\"two\" text=\"二\"/><Button name=\"off\" enabled=\"false\"/>"
    u"<Button name=\"gone\" visible=\"false\"/><Label name=\"label\"/></HorizontalLayout>"
    u"<Edit name=\"edit\" height=\"30\"/>"
    u"<Text name=\"links\" height=\"30\" showhtml=\"true\" text=\"go {a first}one{/a} or "
    u"{a second}two{/a} now\"/>"
    u"<Control name=\"rest\"/></VerticalLayout></Window>";

TEST(ControlInputTest, AClickOnReleaseOverThePressedButtonNamesItsSender) {
    SkinHost host(kForm, 400, 200);
    // Clicked against the layout order, so the log shows the order of the clicks.
    host.Click(u"two");
    host.Click(u"one");
    EXPECT_EQ(host.log.Of({"click"}), (Log{"click:two", "click:one"}));
    // Pressed on one button and released on another: neither may send a click. The log is not
    // cleared, so the last check expects the same two entries after the disabled button and the
    // label were clicked as well.
    host.desk.MouseDown(SkinHost::Screen(host.Centre(u"one")));
    host.desk.MouseUp(SkinHost::Screen(host.Centre(u"two")));
    host.Click(u"off");
    host.Click(u"label");
    EXPECT_EQ(host.log.Of({"click"}), (Log{"click:two", "click:one"}));
}

TEST(ControlInputTest, TheMouseMakesControlsHotAndSaysSo) {
    SkinHost host(kForm, 400, 200);
    host.MoveTo(host.Centre(u"one"));
    EXPECT_TRUE(host.Find(u"one")->IsHot());
    host.MoveTo(host.Centre(u"two"));
    EXPECT_FALSE(host.Find(u"one")->IsHot());
    EXPECT_TRUE(host.Find(u"two")->IsHot());
    // Over a disabled control the mouse is over no control that takes it.
    host.MoveTo(host.Centre(u"off"));
    EXPECT_EQ(host.log.Of({"mouseenter", "mouseleave"}),
              (Log{"mouseenter:one", "mouseleave:one", "mouseenter:two", "mouseleave:two",
                   "mouseenter:off"}));
    // The log does name the disabled button on entry; what it is refused is the hot state.
    EXPECT_FALSE(host.Find(u"off")->IsHot());
}

TEST(ControlInputTest, EveryFocusMoveSendsKillFocusAtOnce) {
    SkinHost host(kForm, 400, 200);
    host.Find(u"edit")->SetFocus();
    host.Click(u"one");
    // The old control hears of its loss before the new one gains the focus, and both come before
    // the click, so a click handler sees the field already left.
    EXPECT_EQ(host.log.Of({"setfocus", "killfocus", "click"}),
              (Log{"setfocus:edit", "killfocus:edit", "setfocus:one", "click:one"}));
    host.log.entries.clear();
    // Clearing the focus sends killfocus with no setfocus to follow, as there is no new holder.
    host.manager.SetFocus(nullptr);
    EXPECT_EQ(host.log.Of({"setfocus", "killfocus"}), (Log{"killfocus:one"}));
}

TEST(ControlInputTest, TabMovesTheFocusOverShownEnabledControlsAndWrapsAround) {
    SkinHost host(kForm, 400, 200);
    host.Find(u"one")->SetFocus();
    std::vector<std::u16string> order;
    // From "one", three steps reach two, edit and links, and the fourth wraps round to one. The
    // disabled and hidden buttons, the label and the plain control are passed over.
    for (int i = 0; i < 4; ++i) {
        host.desk.Press(VK_TAB);
        order.push_back(host.manager.GetFocus()->GetName());
    }
    // A text with links takes the keyboard; a label does not.
    EXPECT_EQ(order, (std::vector<std::u16string>{u"two", u"edit", u"links", u"one"}));
    // Shift is held while Tab is pressed, which reverses the direction: from "one", the first
    // stop, it wraps back to the last.
    host.desk.KeyDown(VK_SHIFT);
    host.desk.Press(VK_TAB);
    host.desk.KeyUp(VK_SHIFT);
    EXPECT_EQ(host.manager.GetFocus()->GetName(), u"links");
}

TEST(ControlInputTest, AClickOnALinkSendsItsIndexAndTheCursorIsAHandOverIt) {
    SkinHost host(kForm, 400, 200);
    host.Paint();
    auto* text = static_cast<CTextUI*>(host.Find(u"links"));
    // Fatal, because the next lines dereference the contents of both links. Index 2 is past the
    // end and gives null.
    ASSERT_NE(text->GetLinkContent(1), nullptr);
    EXPECT_EQ(*text->GetLinkContent(0), u"first");
    EXPECT_EQ(*text->GetLinkContent(1), u"second");
    EXPECT_EQ(text->GetLinkContent(2), nullptr);

    // Find the second link by looking along the text's middle line.
    const RECT r = host.Rect(u"links");
    const int y = (r.top + r.bottom) / 2;
    // An x of -1 means not found yet, so the loop keeps the first match for each point.
    POINT second{-1, y};
    POINT plain{-1, y};
    for (int x = r.left; x < r.right; ++x) {
        const int link = text->LinkAt(POINT{x, y});
        // Two pixels past the link's first hit puts the pointer inside it and not on its edge. A
        // negative index from LinkAt means plain text or empty space, which serves for the other
        // point.
        if (link == 1 && second.x < 0)
            second.x = x + 2;
        if (link < 0 && plain.x < 0)
            plain.x = x;
    }
    ASSERT_GE(second.x, 0);
    host.MoveTo(second);
    EXPECT_EQ(host.desk.Cursor(), CursorShape::Hand);
    host.MoveTo(plain);
    EXPECT_NE(host.desk.Cursor(), CursorShape::Hand);
    host.Click(plain);
    EXPECT_TRUE(host.log.Of({"link"}).empty());
    host.Click(second);
    ASSERT_EQ(host.log.Of({"link"}), (Log{"link:links"}));
    // The notification's parameter carries the link's index: 1 for the second link.
    EXPECT_EQ(host.log.params.back(), 1u);
}

TEST(ControlInputTest, ALinkUnderTheMouseIsDrawnInTheHoverColour) {
    SkinHost host(u"<Window linkfontcolor=\"#FF0000FF\" linkhoverfontcolor=\"#FFFF0000\">"
                  u"<VerticalLayout bkcolor=\"#FFFFFFFF\"><Text name=\"t\" height=\"30\" "
                  u"showhtml=\"true\" text=\"{a x}link{/a}\"/><Control/></VerticalLayout>"
                  u"</Window>",
                  200, 100);
    host.Paint();
    const RECT r = host.Rect(u"t");
    // CountLike takes colours without alpha, so #FF0000FF in the markup is 0x0000FF here. The text
    // is one single link, so nothing else in the row adds coloured pixels.
    EXPECT_GT(host.CountLike(0x0000FF, r), 10);
    EXPECT_EQ(host.CountLike(0xFF0000, r), 0);
    // Five pixels in on the middle line falls on the link. The new colour can be counted once the
    // next Paint has drawn it.
    host.MoveTo(POINT{r.left + 5, (r.top + r.bottom) / 2});
    host.Paint();
    EXPECT_EQ(host.CountLike(0x0000FF, r), 0);
    EXPECT_GT(host.CountLike(0xFF0000, r), 10);
}

TEST(ControlInputTest, TheCursorIsAnIBeamOverAnEditAndARightClickAsksForAMenu) {
    SkinHost host(u"<Window><VerticalLayout><Edit name=\"e\" height=\"30\"/>"
                  u"<Control name=\"m\" height=\"30\" menu=\"true\"/><Control name=\"n\" "
                  u"height=\"30\"/></VerticalLayout></Window>",
                  200, 100);
    host.MoveTo(host.Centre(u"e"));
    EXPECT_EQ(host.desk.Cursor(), CursorShape::IBeam);
    host.MoveTo(host.Centre(u"n"));
    EXPECT_EQ(host.desk.Cursor(), CursorShape::Arrow);
    // The control without menu="true" is clicked first and must add nothing to the log.
    host.desk.RightClick(SkinHost::Screen(host.Centre(u"n")));
    host.desk.RightClick(SkinHost::Screen(host.Centre(u"m")));
    EXPECT_EQ(host.log.Of({"menu"}), (Log{"menu:m"}));
}

TEST(ControlInputTest, WindowInitIsSentOnceBeforeTheFirstPaint) {
    SkinHost host(kForm, 400, 200);
    // Two frames are drawn, yet the log holds a single entry, sent in the name of the root
    // control.
    host.Paint();
    host.Repaint();
    EXPECT_EQ(host.log.Of({"windowinit"}), (Log{"windowinit:root"}));
}

TEST(ControlInputTest, TheControlUnderAPointIsTheTopmostVisibleOne) {
    SkinHost host(u"<Window><Container name=\"box\"><Control name=\"under\"/>"
                  u"<Control name=\"over\"/><Control name=\"through\" mouse=\"false\"/>"
                  u"<Control name=\"gone\" visible=\"false\"/></Container></Window>",
                  100, 100);
    // The children overlap at this point and later ones lie on top. "gone" comes last but is
    // hidden, so "through" is found: this lookup does not care whether a control takes the mouse.
    EXPECT_EQ(host.manager.FindControl(POINT{5, 5})->GetName(), u"through");
    host.Click(POINT{5, 5});
    // The mouse passes through a control that takes no mouse input.
    EXPECT_EQ(host.manager.GetHot(), host.Find(u"over"));
}

} // namespace
} // namespace DuiLib
