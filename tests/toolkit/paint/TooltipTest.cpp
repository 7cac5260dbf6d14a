// Tooltips: a hover over a control with a "tooltip" shows a topmost tool window near the pointer
// with the text's lines; moving off the control, clicking, leaving the window or losing the
// control hides it.
#include "SkinHost.h"

#include "toolkit/controls/ContainerUI.h"
#include "toolkit/paint/Tooltip.h"

#include <gtest/gtest.h>

#include <chrono>

namespace DuiLib {
namespace {

using namespace win32;
using namespace std::chrono_literals;
using testing::SkinHost;

// Moves a simulated pointer over a row of buttons and advances the desktop's clock to see when the
// paint manager shows and hides its tooltip window. Hover moves and then waits, Shown and TipRect
// look at the resulting window, and the tests compare it with the pointer, the text and the
// control it belongs to. Time passes just when a test calls Advance, so the delays are exact. One
// button has no tooltip and serves as neutral ground between hovers.
constexpr std::u16string_view kForm =
    u"<Window><HorizontalLayout name=\"row\" bkcolor=\"#FFFFFFFF\">"
    u"<Button name=\"two\" width=\"100\" tooltip=\"第一行<n>second line\"/>"
    u"<Button name=\"one\" width=\"100\" tooltip=\"just one\"/>"
    u"<Button name=\"none\" width=\"100\"/><Control/></HorizontalLayout></Window>";

class TooltipTest : public ::testing::Test {
protected:
    // Rests the pointer on the control for the hover time.
    void Hover(std::u16string_view name) {
        host.MoveTo(host.Centre(name));
        // The same 500 ms that the first test splits into 200 and 300, so the tip is due exactly
        // at the end of the wait.
        host.desk.Advance(500ms);
    }
    bool Shown() const {
        // A null window counts as hidden, and so does one that exists but is not visible.
        const HWND tip = host.manager.GetTooltipWindow();
        return tip != nullptr && IsWindowVisible(tip);
    }
    RECT TipRect() const {
        // Stays all zero if the window rectangle can't be read, so callers assert Shown first.
        RECT r{};
        GetWindowRect(host.manager.GetTooltipWindow(), &r);
        return r;
    }

    SkinHost host{kForm, 400, 100};
};

TEST_F(TooltipTest, RestingOnAControlForTheHoverTimeShowsATopmostToolWindowBelowThePointer) {
    host.MoveTo(host.Centre(u"one"));
    host.desk.Advance(200ms);
    EXPECT_FALSE(Shown());
    host.desk.Advance(300ms);
    ASSERT_TRUE(Shown());
    const HWND tip = host.manager.GetTooltipWindow();
    EXPECT_EQ(host.manager.GetTooltipControl(), host.Find(u"one"));
    EXPECT_NE(static_cast<DWORD>(GetWindowLongW(tip, GWL_STYLE)) & WS_POPUP, 0u);
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(tip, GWL_EXSTYLE));
    const DWORD wanted = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    EXPECT_EQ(exStyle & wanted, wanted);
    // Near the pointer, below it, and the host window keeps the activation.
    const POINT pointer = SkinHost::Screen(host.Centre(u"one"));
    // In screen coordinates, which is why the client centre of the control goes through Screen
    // before the two are compared.
    const RECT r = TipRect();
    EXPECT_NEAR(r.left, pointer.x, 10);
    EXPECT_GT(r.top, pointer.y);
    EXPECT_LT(r.top, pointer.y + 40);
    EXPECT_EQ(GetActiveWindow() == tip, false);
}

TEST_F(TooltipTest, TheTipDrawsItsTextAndEveryLineBreakMarkAddsALine) {
    Hover(u"one");
    ASSERT_TRUE(Shown());
    const int oneLine = TipRect().bottom - TipRect().top;
    const headless::Frame frame = host.desk.Frame(host.manager.GetTooltipWindow());
    // Row 1 at half the width is meant to miss the text, so it gives the tip's background colour.
    EXPECT_EQ(frame.Pixel(frame.Width() / 2, 1) & 0xFFFFFFu, 0xFFFFE1u);
    int dark = 0;
    // The low byte is blue: 0xE1 in the background and below 0x60 in dark text, so the count tells
    // letters from the fill.
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 2; x < frame.Width() - 2; ++x)
            dark += (frame.Pixel(x, y) & 0xFFu) < 0x60 ? 1 : 0;
    EXPECT_GT(dark, 10);
    // Resting place without a tooltip: it hides the first tip, so the next Shown can be true just
    // because of the second.
    host.MoveTo(host.Centre(u"none"));
    Hover(u"two");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(host.manager.GetTooltipControl(), host.Find(u"two"));
    // Half as much again is enough to prove a second line, because margins around the text don't
    // double with it; a tip 20 high would have to pass 30.
    EXPECT_GT(TipRect().bottom - TipRect().top, oneLine * 3 / 2);
}

TEST_F(TooltipTest, TheTipHidesWhenThePointerMovesOffTheControlOrClicksOrLeaves) {
    Hover(u"one");
    ASSERT_TRUE(Shown());
    // Within the control it stays.
    host.MoveTo(POINT{host.Centre(u"one").x + 10, host.Centre(u"one").y});
    EXPECT_TRUE(Shown());
    host.MoveTo(host.Centre(u"none"));
    EXPECT_FALSE(Shown());
    // A control without a tooltip shows none.
    host.desk.Advance(500ms);
    EXPECT_FALSE(Shown());

    Hover(u"one");
    ASSERT_TRUE(Shown());
    host.Click(u"one");
    EXPECT_FALSE(Shown());

    Hover(u"two");
    ASSERT_TRUE(Shown());
    // A screen point, not a client one: the window covers 100 to 500 across and 50 to 150 down, so
    // this lies outside it.
    host.desk.MoveMouse(POINT{900, 700});
    EXPECT_FALSE(Shown());
    EXPECT_EQ(host.manager.GetTooltipControl(), nullptr);
}

TEST_F(TooltipTest, RemovingTheControlWhoseTipShowsHidesTheTip) {
    Hover(u"one");
    ASSERT_TRUE(Shown());
    auto& row = *static_cast<CContainerUI*>(host.Find(u"row"));
    // The pointer has not moved since the hover, so the hiding has to come from the removal
    // itself.
    ASSERT_TRUE(row.Remove(host.Find(u"one")));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(host.manager.GetTooltipControl(), nullptr);
}

} // namespace
} // namespace DuiLib
