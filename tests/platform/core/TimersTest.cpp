// Timers on the driver's clock: replaced by id, coalesced when late, gone with their window.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace win32;
using namespace std::chrono_literals;
using vellora::testing::MessageLog;

namespace {

// Checks when timers fire, how they are replaced and killed, and what becomes of them with their
// window, all on the desktop's virtual clock. Advance moves the clock and lets windows receive
// their messages, which Ticks then counts in the log; Wait on the backend moves it without
// dispatching, so the test takes the messages itself.
class TimersTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    MessageLog log;

    int Ticks(HWND hwnd, UINT_PTR id) const {
        int count = 0;
        for (const auto& m : log.messages)
            if (m.hwnd == hwnd && m.msg == WM_TIMER && m.wParam == id)
                ++count;
        return count;
    }
};

} // namespace

TEST_F(TimersTest, TimersFireOncePerElapseAsTheClockAdvances) {
    HWND hwnd = log.Create();
    EXPECT_EQ(SetTimer(hwnd, 1, 1000, nullptr), 1u);
    EXPECT_EQ(SetTimer(hwnd, 2, 300, nullptr), 2u);
    desk.Advance(999ms);
    EXPECT_EQ(Ticks(hwnd, 1), 0);
    // Due at 300, 600 and 900 ms.
    EXPECT_EQ(Ticks(hwnd, 2), 3);
    desk.Advance(2001ms);
    EXPECT_EQ(Ticks(hwnd, 1), 3);
    // 3000 ms have passed in all: three periods of 1000 and ten of 300.
    EXPECT_EQ(Ticks(hwnd, 2), 10);
}

TEST_F(TimersTest, ALateTimerFiresOnceAndCountsItsElapseFromThen) {
    HWND hwnd = log.Create();
    SetTimer(hwnd, 1, 100, nullptr);
    desk.Backend().Wait(GetTickCount64() + 1000); // the program was busy for a second
    MSG msg;
    int taken = 0;
    // Ten periods went by, yet one message is waiting. It is taken without being dispatched, so
    // the log does not count it.
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        ++taken;
    EXPECT_EQ(taken, 1);
    // The next one is due 100 ms after the late one was taken, so 99 ms are not enough.
    desk.Advance(99ms);
    EXPECT_EQ(Ticks(hwnd, 1), 0);
    desk.Advance(1ms);
    EXPECT_EQ(Ticks(hwnd, 1), 1);
}

TEST_F(TimersTest, SettingATimerAgainReplacesItAndKillingStopsIt) {
    HWND hwnd = log.Create();
    SetTimer(hwnd, 7, 100, nullptr);
    desk.Advance(50ms);
    SetTimer(hwnd, 7, 1000, nullptr); // counts anew from now
    desk.Advance(999ms);
    EXPECT_EQ(Ticks(hwnd, 7), 0);
    desk.Advance(1ms);
    EXPECT_EQ(Ticks(hwnd, 7), 1);
    EXPECT_TRUE(KillTimer(hwnd, 7));
    // The timer is already gone, so killing it again fails.
    EXPECT_FALSE(KillTimer(hwnd, 7));
    desk.Advance(5000ms);
    EXPECT_EQ(Ticks(hwnd, 7), 1);
}

TEST_F(TimersTest, ThreadTimersGetIdsOfTheirOwn) {
    const UINT_PTR first = SetTimer(nullptr, 0, 100, nullptr);
    const UINT_PTR second = SetTimer(nullptr, 0, 100, nullptr);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(SetTimer(nullptr, first, 50, nullptr), first); // replaced, same id
    // This window timer is due as well, but the filter below must not let it through.
    SetTimer(log.Create(), 1, 10, nullptr);
    // The replaced timer is due at 50 ms, the second only at 100, so just one thread message can
    // be waiting.
    desk.Backend().Wait(GetTickCount64() + 50);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, first);
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    KillTimer(nullptr, first);
    KillTimer(nullptr, second);
}

TEST_F(TimersTest, TimersGoWithTheirWindow) {
    HWND hwnd = log.Create();
    SetTimer(hwnd, 1, 100, nullptr);
    log.handler = [](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_DESTROY) {
            // The handler runs inside DestroyWindow, before the window's timers are dropped.
            EXPECT_TRUE(KillTimer(h, 1)); // still there while the window is being destroyed
        }
        return std::nullopt;
    };
    DestroyWindow(hwnd);
    SetTimer(log.Create(), 2, 500, nullptr);
    desk.Advance(1000ms);
    EXPECT_EQ(Ticks(hwnd, 1), 0);
}
