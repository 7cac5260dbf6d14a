// Show states, maximising to the work area and back, the frame the window asks for, and the
// z-order with its topmost band.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"
#include "tests/platform/support/Rects.h"

#include <gtest/gtest.h>

using namespace win32;
using vellora::testing::MessageLog;

namespace {

// Checks where windows end up, how large they are and in what order they lie after show commands,
// moves and changes of frame or monitor. A test creates its windows through the log and sets a
// handler where the window should answer a question such as WM_GETMINMAXINFO. It then compares the
// rectangle, the logged messages or the desktop's window order with what is expected. WindowRect
// returns the rectangle by value so that it fits in one comparison. The log is cleared before
// steps whose messages are counted, because creation sends messages of its own.
RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

class PositionTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    MessageLog log;
    const RECT normal{100, 100, 400, 300};

    // Without WS_VISIBLE, so a show command starts from a hidden window.
    HWND Overlapped() { return log.Create(normal, WS_OVERLAPPEDWINDOW); }
};

} // namespace

TEST_F(PositionTest, ShowCommandsSetVisibilityStateAndActivation) {
    struct Case {
        int command;
        bool visible;
        bool iconic;
        bool zoomed;
        bool active;
        WPARAM sizeCode; // of the last WM_SIZE
    };
    // Commands that look alike differ in activation: SW_SHOWMINIMIZED leaves the window active,
    // while SW_MINIMIZE and SW_SHOWMINNOACTIVE do not.
    const Case cases[] = {
        {SW_SHOWNORMAL, true, false, false, true, SIZE_RESTORED},
        {SW_SHOWNOACTIVATE, true, false, false, false, SIZE_RESTORED},
        {SW_SHOW, true, false, false, true, SIZE_RESTORED},
        {SW_SHOWNA, true, false, false, false, SIZE_RESTORED},
        {SW_SHOWMINIMIZED, true, true, false, true, SIZE_MINIMIZED},
        {SW_MINIMIZE, true, true, false, false, SIZE_MINIMIZED},
        {SW_SHOWMINNOACTIVE, true, true, false, false, SIZE_MINIMIZED},
        {SW_SHOWMAXIMIZED, true, false, true, true, SIZE_MAXIMIZED},
        {SW_HIDE, false, false, false, false, SIZE_RESTORED},
    };
    for (const Case& c : cases) {
        // A new window for each row, so no state carries over from the command before.
        HWND hwnd = Overlapped();
        log.Clear();
        ShowWindow(hwnd, c.command);
        EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, c.visible) << c.command;
        EXPECT_EQ(IsIconic(hwnd) != FALSE, c.iconic) << c.command;
        EXPECT_EQ(IsZoomed(hwnd) != FALSE, c.zoomed) << c.command;
        EXPECT_EQ(GetActiveWindow() == hwnd, c.active) << c.command;
        // The message marks a change of visibility. Hiding a window that is already hidden sends
        // none.
        EXPECT_EQ(log.Count(hwnd, WM_SHOWWINDOW), c.visible ? 1 : 0) << c.command;
        const auto* size = log.Last(hwnd, WM_SIZE);
        // A command that sends no WM_SIZE counts as restored, which keeps the null pointer from
        // being read.
        EXPECT_EQ(size != nullptr ? size->wParam : SIZE_RESTORED, c.sizeCode) << c.command;
        DestroyWindow(hwnd);
    }
}

TEST_F(PositionTest, MaximiseFillsTheWorkAreaAndRestoreReturnsToTheFormerRectangle) {
    HWND hwnd = Overlapped();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    log.Clear();
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(hwnd));
    // The work area of the desktop's default monitor, not its full height.
    EXPECT_EQ(WindowRect(hwnd), (RECT{0, 0, 1280, 760}));
    // The window is asked for its limits once per maximise.
    EXPECT_EQ(log.Count(hwnd, WM_GETMINMAXINFO), 1);
    const auto* size = log.Last(hwnd, WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(size->lParam, MAKELPARAM(1280, 760));
    // Minimised from maximised, a restore maximises again; a second one restores.
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsZoomed(hwnd));
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(hwnd));
    // The rectangle from before the first maximise has survived both the maximised and the
    // minimised state.
    EXPECT_EQ(WindowRect(hwnd), normal);
    EXPECT_EQ(log.Last(hwnd, WM_SIZE)->wParam, SIZE_RESTORED);
}

TEST_F(PositionTest, MaximiseUsesTheWindowsMinMaxAnswerAndItsMonitor) {
    // Each monitor is given by its bounds, its work area and whether it is the primary one. The
    // second work area starts 30 rows down, so the two rectangles cannot be confused.
    desk.SetMonitors({{{0, 0, 1280, 800}, {0, 0, 1280, 760}, true},
                      {{1280, 0, 3200, 1080}, {1280, 30, 3200, 1080}, false}});
    log.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxTrackSize = {1000, 2000};
        return std::nullopt;
    };
    HWND hwnd = log.Create({1500, 200, 1700, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ShowWindow(hwnd, SW_MAXIMIZE);
    // The width is cut to the answer, 1280 + 1000 = 2280. The height of 2000 allows more than the
    // 1050 rows of the work area, so the work area decides it.
    EXPECT_EQ(WindowRect(hwnd), (RECT{1280, 30, 2280, 1080}));
    MONITORINFO info{sizeof(MONITORINFO)};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL), &info));
    // No flag set: this is not the primary monitor, so the window was maximised on the one it
    // stood on.
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(info.rcWork, (RECT{1280, 30, 3200, 1080}));
}

TEST_F(PositionTest, ClientAreaIsWhatNcCalcSizeLeavesOfTheWindow) {
    log.handler = [](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg != WM_NCCALCSIZE)
            return std::nullopt;
        // With wParam set, lParam points to a parameter block whose first rectangle is the
        // proposed window; otherwise it points to a bare rectangle.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                         : reinterpret_cast<RECT*>(lParam);
        r->left += 5;
        r->top += 20;
        return 0;
    };
    HWND hwnd = log.Create({0, 0, 200, 100});
    RECT client{};
    GetClientRect(hwnd, &client);
    // The client rectangle starts at its own origin, so the frame shows in the size, 200 - 5 by
    // 100 - 20, and in the screen position below.
    EXPECT_EQ(client, (RECT{0, 0, 195, 80}));
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 20);
    // A frame change asks again; an empty answer makes the client the whole window.
    log.handler = nullptr;
    log.Clear();
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(log.Count(hwnd, WM_NCCALCSIZE), 1);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 200, 100}));
    // The window kept its size, but its client grew from 195 x 80, and that is what WM_SIZE
    // reports.
    EXPECT_EQ(log.Last(hwnd, WM_SIZE)->lParam, MAKELPARAM(200, 100));
}

TEST_F(PositionTest, SetWindowPosLetsTheWindowChangeThePositionAndReportsIt) {
    HWND hwnd = log.Create({0, 0, 100, 100});
    log.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(lParam)->x = 42;
        return std::nullopt;
    };
    log.Clear();
    MoveWindow(hwnd, 10, 20, 150, 120, TRUE);
    // The handler's 42 replaces the 10 asked for, and the size is added to it: 42 + 150 = 192.
    EXPECT_EQ(WindowRect(hwnd), (RECT{42, 20, 192, 140}));
    // The window is asked first, the client area is worked out next, and the result is reported
    // last.
    const std::vector<UINT> expected{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED,
                                     WM_SIZE, WM_MOVE};
    EXPECT_EQ(
        log.Of(hwnd, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}),
        expected);
    EXPECT_EQ(log.Last(hwnd, WM_MOVE)->lParam, MAKELPARAM(42, 20));
    // A move alone sends no WM_SIZE.
    log.Clear();
    // The handler is still set and puts x back to 42, so the window moves in y alone, from 20 to
    // 50.
    SetWindowPos(hwnd, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(log.Count(hwnd, WM_SIZE), 0);
    EXPECT_EQ(log.Count(hwnd, WM_MOVE), 1);
    // Resized without redrawing, the window is not asked to paint.
    ValidateRect(hwnd, nullptr);
    MoveWindow(hwnd, 50, 50, 300, 300, FALSE);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    // Ten pixels wider than before, so there is a real change to repaint.
    MoveWindow(hwnd, 50, 50, 310, 300, TRUE);
    EXPECT_TRUE(GetUpdateRect(hwnd, nullptr, FALSE));
}

TEST_F(PositionTest, OverlappedWindowsKeepToTheirTrackingSizesPopupsDoNot) {
    log.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {250, 180};
        return std::nullopt;
    };
    HWND overlapped = log.Create({0, 0, 300, 300}, WS_OVERLAPPEDWINDOW);
    HWND popup = log.Create({0, 0, 300, 300}, WS_POPUP);
    MoveWindow(overlapped, 0, 0, 250, 60, TRUE);
    MoveWindow(popup, 0, 0, 250, 60, TRUE);
    // The width of 250 just meets the limit, and the height of 60 is raised to 180. The popup gets
    // the same answer from the handler but keeps 60.
    EXPECT_EQ(WindowRect(overlapped), (RECT{0, 0, 250, 180}));
    EXPECT_EQ(WindowRect(popup), (RECT{0, 0, 250, 60}));
}

// A smallest size larger than the work area gives way to it: on a small screen the window fits,
// and maximised it fills the work area.
TEST_F(PositionTest, ASmallestSizeLargerThanTheWorkAreaGivesWayToIt) {
    desk.SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 570}, true}});
    log.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_GETMINMAXINFO)
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {860, 560};
        return std::nullopt;
    };
    HWND hwnd = log.Create({0, 0, 300, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MoveWindow(hwnd, 0, 0, 860, 560, TRUE);
    // The width of 860 is cut to the 800 available, while 560 fits within 570 and stands.
    EXPECT_EQ(WindowRect(hwnd), (RECT{0, 0, 800, 560}));
    MoveWindow(hwnd, 0, 0, 100, 100, TRUE); // the request still holds where the screen has room
    // Raised from 100 x 100 to the smallest size, again with the width cut to 800.
    EXPECT_EQ(WindowRect(hwnd), (RECT{0, 0, 800, 560}));
    ShowWindow(hwnd, SW_MAXIMIZE);
    EXPECT_EQ(WindowRect(hwnd), (RECT{0, 0, 800, 570}));
}

TEST_F(PositionTest, TopmostWindowsStayAboveTheRestWhateverTheOrderAsked) {
    HWND a = log.Create();
    HWND b = log.Create();
    HWND t = log.Create({0, 0, 10, 10}, WS_POPUP, WS_EX_TOPMOST);
    using Order = std::vector<HWND>;
    // Listed from front to back. A new window goes to the front of its band, so b is before a and
    // the topmost t is before both.
    EXPECT_EQ(desk.Windows(), (Order{t, b, a}));
    struct Step {
        HWND hwnd;
        HWND after;
        Order expected;
        bool topmost; // of hwnd afterwards
    };
    // The steps build on one another: each starts from the order the one before it left. After the
    // third, for example, t has lost its topmost bit but keeps its place as the first ordinary
    // window.
    const Step steps[] = {
        {a, HWND_TOP, {t, a, b}, false},
        {b, HWND_TOPMOST, {b, t, a}, true},
        {t, HWND_NOTOPMOST, {b, t, a}, false},
        {a, HWND_TOP, {b, a, t}, false},
        {b, HWND_BOTTOM, {a, t, b}, false},
        {t, a, {a, t, b}, false},
        {b, HWND_TOPMOST, {b, a, t}, true},
        {a, b, {b, a, t}, false}, // after a topmost window: still below the band
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(SetWindowPos(s.hwnd, s.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        EXPECT_EQ(desk.Windows(), s.expected);
        // The style bit must change together with the band the window is in.
        EXPECT_EQ((GetWindowLongW(s.hwnd, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST)) != 0,
                  s.topmost);
        // The window calls must walk the same order that the desktop reports.
        EXPECT_EQ(GetTopWindow(nullptr), s.expected.front());
        EXPECT_EQ(GetWindow(s.expected.front(), GW_HWNDNEXT), s.expected[1]);
    }
}

TEST_F(PositionTest, OwnedWindowsStayAboveTheirOwnerAndFollowItIntoTheBand) {
    HWND owner = log.Create();
    HWND owned = log.Create({0, 0, 10, 10}, WS_POPUP, 0, owner);
    HWND other = log.Create();
    using Order = std::vector<HWND>;
    EXPECT_EQ(desk.Windows(), (Order{other, owned, owner}));
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Raising the owner takes the owned window along, directly above it.
    EXPECT_EQ(desk.Windows(), (Order{owned, owner, other}));
    // Asked to go to the bottom, the owned window stops above its owner, so nothing changes.
    SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(desk.Windows(), (Order{owned, owner, other}));
    SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(desk.Describe(owned)->topmost);
    // An ordinary window brought to the top still stays below the band that now holds the other
    // two.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(desk.Windows(), (Order{owned, owner, other}));
    EXPECT_EQ(GetParent(owned), owner); // a popup's parent is its owner
}
