// Monitors and work areas, system metrics and cursors.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"
#include "tests/platform/support/Rects.h"

#include <gtest/gtest.h>

using namespace win32;
using vellora::testing::MessageLog;

namespace {

// Checks which monitor a point or rectangle maps to, what the system metrics report and which
// cursor a hit code gives, all on a headless desktop. The monitor and metrics tests start from a
// primary monitor with a second one to its left at negative coordinates. Monitors are told apart
// by their work areas, which differ. The cursor test instead steers the default desktop through a
// message handler whose answer changes between mouse moves.
headless::DesktopOptions TwoMonitors() {
    headless::DesktopOptions options;
    options.monitors = {{{0, 0, 1280, 800}, {0, 0, 1280, 760}, true},
                        {{-1920, -200, 0, 880}, {-1920, -200, 0, 840}, false}};
    return options;
}

// A handle that cannot be queried gives an empty rectangle, which equals neither work area, so a
// wrong null handle fails the comparison.
RECT WorkOf(HMONITOR monitor) {
    MONITORINFO info{sizeof(MONITORINFO)};
    if (!GetMonitorInfoW(monitor, &info))
        return {};
    return info.rcWork;
}

} // namespace

TEST(MonitorsTest, PointsAndRectanglesFindTheirMonitorOrTheDefaultAsked) {
    headless::Desktop desk(TwoMonitors());
    const RECT primaryWork{0, 0, 1280, 760};
    const RECT leftWork{-1920, -200, 0, 840};
    struct Case {
        POINT point;
        DWORD flags;
        // No value means that the lookup must return a null monitor.
        std::optional<RECT> work;
    };
    // Right and bottom edges are exclusive. (1300, 900) lies just past the primary's corner but
    // about 1300 pixels from the left monitor, so the primary is nearest.
    const Case cases[] = {
        {{10, 10}, MONITOR_DEFAULTTONULL, primaryWork},
        {{-10, 10}, MONITOR_DEFAULTTONULL, leftWork},
        {{5000, 10}, MONITOR_DEFAULTTONULL, std::nullopt},
        {{5000, 10}, MONITOR_DEFAULTTOPRIMARY, primaryWork},
        {{-5000, 10}, MONITOR_DEFAULTTONEAREST, leftWork},
        {{1300, 900}, MONITOR_DEFAULTTONEAREST, primaryWork},
    };
    for (const Case& c : cases) {
        const HMONITOR monitor = MonitorFromPoint(c.point, c.flags);
        if (!c.work)
            EXPECT_EQ(monitor, nullptr);
        else
            EXPECT_EQ(WorkOf(monitor), *c.work) << c.point;
    }
    // It shares 300 x 100 pixels with the primary and 100 x 100 with the left monitor; the larger
    // share decides.
    const RECT straddling{-100, 0, 300, 100}; // mostly on the primary
    EXPECT_EQ(WorkOf(MonitorFromRect(&straddling, MONITOR_DEFAULTTONULL)), primaryWork);
    MONITORINFO info{sizeof(MONITORINFO)};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, 0), &info));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(info.rcMonitor, (RECT{0, 0, 1280, 800}));
    // The size field tells the call which structure it may fill; 4 bytes fit none, so it must
    // refuse.
    info.cbSize = 4;
    EXPECT_FALSE(GetMonitorInfoW(MonitorFromPoint({0, 0}, 0), &info));
}

TEST(MonitorsTest, MetricsDescribeThePrimaryMonitorAndTheVirtualScreen) {
    headless::Desktop desk(TwoMonitors());
    struct Case {
        int index;
        int value;
    };
    // The virtual screen encloses both monitors: x from -1920 to 1280 is 3200 wide, y from -200 to
    // 880 is 1080 high.
    const Case cases[] = {
        {SM_CXSCREEN, 1280},       {SM_CYSCREEN, 800},         {SM_XVIRTUALSCREEN, -1920},
        {SM_YVIRTUALSCREEN, -200}, {SM_CXVIRTUALSCREEN, 3200}, {SM_CYVIRTUALSCREEN, 1080},
        {SM_CMONITORS, 2},         {SM_CXDOUBLECLK, 4},        {SM_CYDOUBLECLK, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    desk.SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 600}, true}});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

TEST(MonitorsTest, TheDefaultCursorFollowsTheHitCode) {
    headless::Desktop desk;
    MessageLog log;
    // The handler captures this by reference, so an assignment takes effect at the next hit test.
    LRESULT hit = HTCLIENT;
    log.handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_NCHITTEST)
            return hit;
        return std::nullopt;
    };
    log.Create({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    struct Case {
        LRESULT hit;
        CursorShape shape;
    };
    const Case cases[] = {
        {HTLEFT, CursorShape::SizeWE},       {HTBOTTOM, CursorShape::SizeNS},
        {HTTOPLEFT, CursorShape::SizeNWSE},  {HTBOTTOMRIGHT, CursorShape::SizeNWSE},
        {HTTOPRIGHT, CursorShape::SizeNESW}, {HTCAPTION, CursorShape::Arrow},
        {HTCLIENT, CursorShape::Arrow}, // the class cursor
    };
    int x = 10;
    for (const Case& c : cases) {
        desk.MoveMouse({x, 50}); // the cursor starts from a size shape each time
        hit = HTTOP;
        desk.MoveMouse({x + 1, 50});
        hit = c.hit;
        desk.MoveMouse({x + 2, 50});
        EXPECT_EQ(desk.Cursor(), c.shape) << c.hit;
        x += 5;
    }
    EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), nullptr);
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(desk.Cursor(), CursorShape::Hand);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    POINT p{};
    GetCursorPos(&p);
    // The last move went to x + 2 before x grew by 5, hence x - 3.
    EXPECT_EQ(p, (POINT{x - 3, 50}));
}
