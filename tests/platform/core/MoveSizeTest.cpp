// Dragging a caption or border: the core follows the mouse itself unless the driver does it.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"
#include "tests/platform/support/Rects.h"

#include <gtest/gtest.h>

using namespace win32;
using vellora::testing::MessageLog;

namespace {

// The top 20 rows are the caption, the last 5 pixels of each edge the border.
std::optional<LRESULT> CaptionAndBorder(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {120, 80};
        return 0;
    }
    if (msg != WM_NCHITTEST)
        return std::nullopt;
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd, &p);
    RECT r;
    GetClientRect(hwnd, &r);
    if (p.x >= r.right - 5 && p.y >= r.bottom - 5)
        return HTBOTTOMRIGHT;
    if (p.x < 5)
        return HTLEFT;
    return p.y < 20 ? HTCAPTION : HTCLIENT;
}

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

class MoveSizeTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    MessageLog log;
    HWND hwnd = nullptr;

    void SetUp() override {
        log.handler = &CaptionAndBorder;
        hwnd = log.Create({100, 100, 400, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
};

} // namespace

TEST_F(MoveSizeTest, DraggingTheCaptionMovesTheWindowByTheCore) {
    desk.Drag({200, 110}, {300, 160});
    EXPECT_EQ(WindowRect(hwnd), (RECT{200, 150, 500, 350}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GE(log.Count(hwnd, WM_MOVE), 1);
    EXPECT_EQ(log.Count(hwnd, WM_SIZE), 1); // only the one after creation
}

TEST_F(MoveSizeTest, DraggingABorderSizesTheWindowWithinItsTrackingSizes) {
    struct Case {
        POINT from;
        POINT to;
        RECT expected;
    };
    const Case cases[] = {
        {{398, 298}, {448, 318}, {100, 100, 450, 320}}, // bottom-right corner grows
        {{398, 298}, {100, 100}, {100, 100, 220, 180}}, // shrinks no further than 120 x 80
        {{102, 200}, {52, 200}, {50, 100, 400, 300}},   // the left edge moves, the right stays
    };
    for (const Case& c : cases) {
        MoveWindow(hwnd, 100, 100, 300, 200, TRUE);
        desk.Advance(std::chrono::milliseconds(1000)); // not a double click
        desk.Drag(c.from, c.to);
        EXPECT_EQ(WindowRect(hwnd), c.expected);
    }
}

TEST_F(MoveSizeTest, ADriverThatMovesWindowsItselfTakesTheDragAndReportsTheResult) {
    desk.SetDriverMovesWindows(true);
    desk.Drag({200, 110}, {300, 160});
    EXPECT_EQ(WindowRect(hwnd), (RECT{100, 100, 400, 300}));
    log.Clear();
    desk.Run([&] { host::MovedOrSized(hwnd, RECT{200, 150, 500, 350}); });
    EXPECT_EQ(WindowRect(hwnd), (RECT{200, 150, 500, 350}));
    EXPECT_EQ(log.Last(hwnd, WM_MOVE)->lParam, MAKELPARAM(200, 150));
    // The change came from the driver: it is not told it back.
    EXPECT_EQ(desk.Backend().windows[hwnd].bounds, (RECT{100, 100, 400, 300}));
}

TEST_F(MoveSizeTest, AWindowManagersPlacementIsFinalWhereAnotherOutsideSizeIsRefused) {
    struct Case {
        bool final;
        RECT expected;
    };
    const RECT small{200, 150, 300, 200}; // below the smallest size, 120 x 80
    const Case cases[] = {{false, {200, 150, 320, 230}}, {true, small}};
    for (const Case& c : cases) {
        MoveWindow(hwnd, 100, 100, 300, 200, TRUE);
        desk.Run([&] { host::MovedOrSized(hwnd, small, c.final); });
        EXPECT_EQ(WindowRect(hwnd), c.expected) << c.final;
        // A refused size is put back on the screen; a final one is not told back.
        const RECT told = c.final ? RECT{100, 100, 400, 300} : c.expected;
        EXPECT_EQ(desk.Backend().windows[hwnd].bounds, told) << c.final;
    }
}

TEST_F(MoveSizeTest, AMaximisedWindowTheManagerKeepsSmallerHasItsClientInsideTheWindow) {
    // Maximised, the window asks for a client of the whole work area, as the window chrome does.
    log.handler = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg != WM_NCCALCSIZE || !wParam || !IsZoomed(hwnd))
            return CaptionAndBorder(hwnd, msg, wParam, lParam);
        RECT& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
        r.right = r.left + 1280;
        r.bottom = r.top + 760;
        return WVR_REDRAW;
    };
    ShowWindow(hwnd, SW_MAXIMIZE);
    desk.Run([&] { host::MovedOrSized(hwnd, RECT{0, 0, 640, 760}, true); }); // a tile
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 640, 760}));
    EXPECT_EQ(log.Last(hwnd, WM_SIZE)->lParam, MAKELPARAM(640, 760));
}

TEST_F(MoveSizeTest, DoubleClickOnTheCaptionMaximisesAndRestores) {
    desk.DoubleClick({200, 110});
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_EQ(WindowRect(hwnd), (RECT{0, 0, 1280, 760}));
    desk.Advance(std::chrono::milliseconds(1000));
    desk.DoubleClick({200, 10});
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_EQ(WindowRect(hwnd), (RECT{100, 100, 400, 300}));
}

namespace {

// A program whose window is dragged while it runs its own loop.
int DraggedProgram() {
    static MessageLog programLog;
    programLog.handler = &CaptionAndBorder;
    HWND hwnd = programLog.Create({100, 100, 400, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MSG msg;
    while (IsWindow(hwnd) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

} // namespace

TEST(MoveSizeLoopTest, EscapeDuringADragPutsTheWindowBack) {
    headless::Desktop desk;
    desk.Start(&DraggedProgram);
    HWND hwnd = desk.FindWindow(u"LoggedWnd");
    ASSERT_NE(hwnd, nullptr);
    desk.MouseDown({200, 110});
    desk.MoveMouse({260, 140});
    EXPECT_EQ(WindowRect(hwnd), (RECT{160, 130, 460, 330}));
    EXPECT_EQ(GetCapture(), hwnd);
    desk.Press(VK_ESCAPE);
    EXPECT_EQ(WindowRect(hwnd), (RECT{100, 100, 400, 300}));
    EXPECT_EQ(GetCapture(), nullptr);
    desk.MouseUp({260, 140});
    EXPECT_EQ(WindowRect(hwnd), (RECT{100, 100, 400, 300}));
    desk.Close(hwnd);
    EXPECT_TRUE(desk.Finished());
}
