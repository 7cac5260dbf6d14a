// The thread's message queue: the order of what GetMessageW returns, filters and dispatch.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"
#include "tests/platform/support/Rects.h"

#include <gtest/gtest.h>

using namespace win32;
using vellora::testing::MessageLog;

namespace {

// Checks in which order queued messages come out, how they are filtered, and how painting, timer
// procedures and direct sends reach a window. Each test gets its own headless desktop with a
// virtual clock, and a log that creates windows and records what they receive. A log handler
// settles a message by returning a result, or returns nullopt to leave it alone. The desktop is
// declared first, so it exists before the log and outlives it.
class QueueTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    MessageLog log;

    // Lets the virtual clock run without dispatching anything.
    void LetTimePass(std::uint64_t ms) { desk.Backend().Wait(GetTickCount64() + ms); }
};

// A timer procedure is a plain function with no context argument, so the count is global and its
// test resets it first.
int timerProcCalls = 0;
void CountingTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    ++timerProcCalls;
}

} // namespace

TEST_F(QueueTest, PostedThenInputThenPaintThenTimerThenQuit) {
    HWND hwnd = log.Create({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg); // the first paint
    // The sources are filled out of the expected order, so the result can only come from the
    // queue's priorities.
    SetTimer(hwnd, 5, 10, nullptr);
    PostQuitMessage(3);
    host::Char(u'x');
    InvalidateRect(hwnd, nullptr, FALSE);
    PostMessageW(hwnd, WM_USER + 1, 0, 0);
    PostMessageW(nullptr, WM_USER + 2, 0, 0);
    // Makes the 10 ms timer due while everything else is still waiting.
    LetTimePass(10);
    std::vector<UINT> order;
    // WM_QUIT makes GetMessageW return 0, so it ends the loop without entering the list.
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        order.push_back(msg.message);
        DispatchMessageW(&msg);
        // A timer repeats until killed, and a second WM_TIMER would spoil the list.
        if (msg.message == WM_TIMER)
            KillTimer(hwnd, 5);
    }
    const std::vector<UINT> expected{WM_USER + 1, WM_USER + 2, WM_CHAR, WM_PAINT, WM_TIMER};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // the quit is taken once
}

TEST_F(QueueTest, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage) {
    HWND a = log.Create();
    HWND b = log.Create();
    PostMessageW(a, WM_USER + 1, 1, 0);
    PostMessageW(b, WM_USER + 2, 2, 0);
    PostMessageW(nullptr, WM_USER + 3, 3, 0);
    MSG msg{};
    // The window filter passes over the older message for a, and PM_NOREMOVE keeps this one queued
    // for the check after DestroyWindow.
    ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    // This window value selects thread messages only; the single one has been taken, although a
    // and b still have theirs.
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // Posted messages of a window go with it.
    DestroyWindow(b);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    // An invalid window gives -1, distinct from the 0 that means quit.
    EXPECT_EQ(GetMessageW(&msg, b, 0, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(QueueTest, PaintStaysQueuedUntilTheUpdateRegionIsValidated) {
    HWND hwnd = log.Create({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    log.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_PAINT)
            return 0; // refuses to paint
        return std::nullopt;
    };
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    // The handler never calls BeginPaint, so the area stays invalid and the next peek finds
    // WM_PAINT again.
    DispatchMessageW(&msg);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    ValidateRect(hwnd, nullptr);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // Hidden windows are not painted, and nothing is left to do.
    ShowWindow(hwnd, SW_HIDE);
    InvalidateRect(hwnd, nullptr, TRUE);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, UpdateWindowPaintsAtOnceWithTheUnionOfTheInvalidAreas) {
    HWND hwnd = log.Create({0, 0, 200, 200}, WS_POPUP | WS_VISIBLE);
    // Gets the first paint out of the way, so that only the two areas below count.
    UpdateWindow(hwnd);
    RECT painted{};
    log.handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted = ps.rcPaint;
        EndPaint(h, &ps);
        return 0;
    };
    const RECT first{10, 10, 20, 20};
    const RECT second{50, 40, 300, 60};
    InvalidateRect(hwnd, &first, FALSE);
    InvalidateRect(hwnd, &second, FALSE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    // The bounding box of both areas is 10, 10, 300, 60; the window is 200 wide, so the right edge
    // is cut to 200.
    EXPECT_EQ(update, (RECT{10, 10, 200, 60}));
    log.Clear();
    UpdateWindow(hwnd);
    EXPECT_EQ(log.Count(hwnd, WM_PAINT), 1);
    EXPECT_EQ(painted, (RECT{10, 10, 200, 60}));
    // BeginPaint in the handler has emptied the update region.
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    UpdateWindow(hwnd); // nothing to paint: nothing sent
    EXPECT_EQ(log.Count(hwnd, WM_PAINT), 1);
}

TEST_F(QueueTest, TimerProceduresAreCalledOnlyForLiveTimers) {
    HWND hwnd = log.Create();
    timerProcCalls = 0;
    SetTimer(hwnd, 9, 10, &CountingTimerProc);
    LetTimePass(10);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&CountingTimerProc));
    DispatchMessageW(&msg);
    EXPECT_EQ(timerProcCalls, 1);
    EXPECT_EQ(log.Count(hwnd, WM_TIMER), 0); // the procedure took it
    // An address that came with a posted message is never called.
    KillTimer(hwnd, 9);
    // The message is the genuine one from above, but its timer is dead by now.
    DispatchMessageW(&msg);
    // Timer 1 was never set, so the address in the message has nothing to vouch for it.
    const MSG forged{hwnd, WM_TIMER, 1, reinterpret_cast<LPARAM>(&CountingTimerProc), 0, {}};
    DispatchMessageW(&forged);
    EXPECT_EQ(timerProcCalls, 1);
}

TEST_F(QueueTest, SentMessagesAreDirectCallsAndTranslateOnlyNamesKeys) {
    HWND hwnd = log.Create();
    log.handler = [](HWND, UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER)
            return static_cast<LRESULT>(wParam * 2);
        return std::nullopt;
    };
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 21, 0), 42);
    const MSG key{hwnd, WM_KEYDOWN, 'A', 0, 0, {}};
    const MSG click{hwnd, WM_LBUTTONDOWN, 0, 0, 0, {}};
    // The result only says that this is a key message; no WM_CHAR is queued, as the peek below
    // confirms.
    EXPECT_TRUE(TranslateMessage(&key));
    EXPECT_FALSE(TranslateMessage(&click));
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
}
