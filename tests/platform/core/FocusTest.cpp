// Activation, keyboard focus, the enabled state and the mouse capture.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"

#include <gtest/gtest.h>

using namespace win32;
using vellora::testing::MessageLog;

namespace {

// The tests change activation, focus, the enabled state or the capture through window calls and
// desktop clicks, then compare three views: what the query functions return, which messages the
// windows received, and what the desktop backend was told. A visible popup becomes active as it is
// created, so the newest one starts out active. The log is cleared after the setup where messages
// are counted or put in order, because creation and activation send messages of their own.
class FocusTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    MessageLog log;
};

} // namespace

TEST_F(FocusTest, ActivatingAnotherWindowDeactivatesTheFirstThenMovesTheFocus) {
    HWND a = log.Create({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    HWND b = log.Create({200, 0, 300, 100}, WS_POPUP | WS_VISIBLE);
    // The window b is active after its creation, so a is activated first to make the later call a
    // real change.
    SetActiveWindow(a);
    ASSERT_EQ(GetFocus(), a);
    log.Clear();
    EXPECT_EQ(SetActiveWindow(b), a);
    using Seq = std::vector<std::pair<HWND, UINT>>;
    // Both windows learn of the activation before the focus moves: a is deactivated, b is
    // activated, and only then does a lose the focus and b gain it.
    const Seq expected{{a, WM_NCACTIVATE}, {a, WM_ACTIVATE},  {b, WM_NCACTIVATE},
                       {b, WM_ACTIVATE},   {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
    EXPECT_EQ(log.Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}), expected);
    EXPECT_EQ(log.Last(a, WM_ACTIVATE)->wParam, WA_INACTIVE);
    // Each message names the other window involved: the deactivation names b in lParam, and the
    // focus message to b names a in wParam.
    EXPECT_EQ(log.Last(a, WM_ACTIVATE)->lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(log.Last(b, WM_ACTIVATE)->wParam, WA_ACTIVE);
    EXPECT_EQ(log.Last(b, WM_SETFOCUS)->wParam, reinterpret_cast<WPARAM>(a));
    EXPECT_EQ(log.Last(a, WM_NCACTIVATE)->wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(desk.Backend().activated, b);
    // Activation also raises the window, so b comes first in the desktop's list.
    EXPECT_EQ(desk.Windows().front(), b);
}

TEST_F(FocusTest, FocusOnAChildActivatesItsTopLevelWindow) {
    HWND a = log.Create({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    HWND b = log.Create({200, 0, 300, 100}, WS_POPUP | WS_VISIBLE);
    // Creating a child activates nothing, so b stays active and the focus has to cross from one
    // top-level window to another.
    HWND child = log.Create({10, 10, 50, 50}, WS_CHILD | WS_VISIBLE, 0, a);
    ASSERT_EQ(GetActiveWindow(), b);
    log.Clear();
    // SetFocus returns the window that had the focus before, here the active window b.
    EXPECT_EQ(SetFocus(child), b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(GetParent(child), a);
    EXPECT_EQ(log.Count(child, WM_SETFOCUS), 1);
    // The focus moving within the window leaves activation alone.
    log.Clear();
    SetFocus(a);
    EXPECT_EQ(log.Of(a, {WM_ACTIVATE, WM_SETFOCUS}), (std::vector<UINT>{WM_SETFOCUS}));
    EXPECT_EQ(log.Last(child, WM_KILLFOCUS)->wParam, reinterpret_cast<WPARAM>(a));
}

TEST_F(FocusTest, WindowsThatTakeNoActivationAreNeverActivatedByShowingOrClicking) {
    HWND main = log.Create({0, 0, 300, 300}, WS_POPUP | WS_VISIBLE);
    // Created hidden, so that showing it is a step of its own and can be seen not to activate it.
    HWND notice = log.Create({400, 0, 650, 60}, WS_POPUP, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    ShowWindow(notice, SW_SHOWNORMAL);
    // The position and size are ignored because of the flags. Only the stacking order changes, and
    // without SWP_NOACTIVATE this call would activate an ordinary window.
    SetWindowPos(notice, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetActiveWindow(), main);
    log.Clear();
    desk.Click({450, 30});
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    // The window is still asked about activation and still gets the click: refusing activation
    // does not swallow the button.
    EXPECT_EQ(log.Count(notice, WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(log.Count(notice, WM_LBUTTONDOWN), 1);
    // Asked for explicitly, it is activated.
    SetActiveWindow(notice);
    EXPECT_EQ(GetActiveWindow(), notice);
}

TEST_F(FocusTest, HidingOrDestroyingTheActiveWindowActivatesItsOwnerFirst) {
    HWND owner = log.Create({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    // Made after owner, so it lies above it. When the owned window goes, stacking order alone
    // would pick this one, which shows that the owner takes precedence.
    HWND other = log.Create({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    HWND owned = log.Create({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE, 0, owner);
    ASSERT_EQ(GetActiveWindow(), owned);
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);
    // Showing it again makes it active again, so that destroying it is tested from the same state
    // as hiding it.
    ShowWindow(owned, SW_SHOW);
    DestroyWindow(owned);
    EXPECT_EQ(GetActiveWindow(), owner);
    DestroyWindow(owner);
    EXPECT_EQ(GetActiveWindow(), other);
    // With no window left to take over, activation and focus become null and the backend is told
    // so too.
    DestroyWindow(other);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(desk.Backend().activated, nullptr);
}

TEST_F(FocusTest, DisablingAWindowTakesItsFocusAndCaptureAway) {
    HWND hwnd = log.Create({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    // The window is active and focused from its creation. With the capture added, disabling it has
    // both to take away.
    SetCapture(hwnd);
    log.Clear();
    EXPECT_FALSE(EnableWindow(hwnd, FALSE)); // was enabled
    EXPECT_TRUE(EnableWindow(hwnd, FALSE));  // was disabled already: nothing sent
    EXPECT_EQ(log.Count(hwnd, WM_ENABLE), 1);
    EXPECT_EQ(log.Last(hwnd, WM_ENABLE)->wParam, static_cast<WPARAM>(FALSE));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    // The focus goes to no window at all. Enabling the window later is not expected to bring it
    // back.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(desk.Describe(hwnd)->enabled);
    // The return value tells whether the window was disabled before the call, hence TRUE here and
    // FALSE for the first call above.
    EXPECT_TRUE(EnableWindow(hwnd, TRUE));
    EXPECT_TRUE(IsWindowEnabled(hwnd));
}

TEST_F(FocusTest, CaptureChangesAreToldToTheWindowLosingIt) {
    HWND a = log.Create();
    HWND b = log.Create();
    // SetCapture returns the previous holder, null when there was none.
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(log.Last(a, WM_CAPTURECHANGED)->lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(desk.Backend().captured, b);
    ReleaseCapture();
    // A plain release has no successor, so lParam is 0 where the change from a to b named b.
    EXPECT_EQ(log.Last(b, WM_CAPTURECHANGED)->lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(desk.Backend().captured, nullptr);
}
