// Input routing: the window under the pointer or the capture, hit codes, activation by click,
// double clicks, mouse tracking, the wheel and keys.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace win32;
using namespace std::chrono_literals;
using vellora::testing::MessageLog;

namespace {

// Windows with a 20-pixel caption band at the top.
class InputTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    // Declared after the desktop, so it is destroyed before it.
    MessageLog log;

    void SetUp() override {
        log.handler = [](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (msg != WM_NCHITTEST)
                return std::nullopt;
            // The hit test carries screen coordinates. Made relative to the window, the band moves
            // with it: for a window whose top is at 100, a pointer at y 105 gives 5 and so the
            // caption, while 150 gives 50 and so the client area.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &p);
            return p.y < 20 ? HTCAPTION : HTCLIENT;
        };
    }
    HWND Window(RECT r) { return log.Create(r, WS_POPUP | WS_VISIBLE); }
    // Left-button messages to one window, client and caption ones together, in the order they
    // came. Filtering drops the hit tests, cursor messages and moves in between, so a test can
    // compare the clicks alone.
    std::vector<UINT> Buttons(HWND hwnd) const {
        return log.Of(hwnd, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN,
                             WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK});
    }
};

} // namespace

TEST_F(InputTest, PointerGoesToTheTopWindowUnderItInClientCoordinates) {
    HWND below = Window({0, 0, 300, 300});
    // Created second, so it lies above the first window where the two overlap.
    HWND above = Window({100, 100, 200, 200});
    log.Clear();
    desk.MoveMouse({150, 160});
    const auto* move = log.Last(above, WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    // Client coordinates: 150 - 100 and 160 - 100.
    EXPECT_EQ(move->lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(log.Count(below, WM_MOUSEMOVE), 0);
    const std::vector<UINT> order{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE};
    EXPECT_EQ(log.Of(above, {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}), order);
    // WM_SETCURSOR packs two values: the hit code in the low word and the mouse message that
    // caused it in the high word.
    EXPECT_EQ(LOWORD(log.Last(above, WM_SETCURSOR)->lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(log.Last(above, WM_SETCURSOR)->lParam), WM_MOUSEMOVE);
    // Outside the upper window, which ends at 200. The lower one starts at the screen's origin, so
    // its client coordinates equal the screen's.
    desk.MoveMouse({250, 250});
    EXPECT_EQ(log.Last(below, WM_MOUSEMOVE)->lParam, MAKELPARAM(250, 250));
}

TEST_F(InputTest, CaptionHitsBecomeNonClientMessagesInScreenCoordinates) {
    HWND hwnd = log.Create({100, 100, 300, 300}, WS_POPUP | WS_VISIBLE);
    log.Clear();
    // Five rows below the window's top, inside the caption band.
    desk.RightClick({150, 105});
    EXPECT_EQ(log.Of(hwnd, {WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_CONTEXTMENU}),
              (std::vector<UINT>{WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, WM_CONTEXTMENU}));
    const auto* down = log.Last(hwnd, WM_NCRBUTTONDOWN);
    EXPECT_EQ(down->wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(down->lParam, MAKELPARAM(150, 105));
    log.Clear();
    desk.RightClick({150, 150});
    // A client button message has client coordinates, 150 - 100, but WM_CONTEXTMENU keeps screen
    // coordinates in either area.
    EXPECT_EQ(log.Last(hwnd, WM_RBUTTONUP)->lParam, MAKELPARAM(50, 50));
    EXPECT_EQ(log.Last(hwnd, WM_CONTEXTMENU)->lParam, MAKELPARAM(150, 150));
}

TEST_F(InputTest, CaptureTakesEveryPointerMessageAsAClientMessage) {
    HWND hwnd = Window({100, 100, 200, 200});
    HWND other = Window({300, 300, 400, 400});
    SetCapture(hwnd);
    log.Clear();
    desk.MoveMouse({350, 350});
    // Left of and above the capturing window, so the client position is negative: 50 - 100 = -50
    // and 60 - 100 = -40. Reading it back needs the signed GET_X_LPARAM; LOWORD would give 65486.
    desk.MouseDown({50, 60});
    EXPECT_EQ(log.Count(other, WM_MOUSEMOVE), 0);
    EXPECT_EQ(log.Last(hwnd, WM_MOUSEMOVE)->lParam, MAKELPARAM(250, 250));
    const auto* down = log.Last(hwnd, WM_LBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(GET_X_LPARAM(down->lParam), -50);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), -40);
    EXPECT_EQ(down->wParam, MK_LBUTTON);
    // With the capture held, no hit code is asked for. The handler would have called y -40 a
    // caption, and the press would have become a non-client message.
    EXPECT_EQ(log.Count(hwnd, WM_NCHITTEST), 0);
}

TEST_F(InputTest, SecondClickIsADoubleClickOnlyWhenCloseInTimeAndPlace) {
    WNDCLASSW plain{};
    // The same logging procedure, but the zeroed style leaves out CS_DBLCLKS, so client double
    // clicks are not reported to this class.
    plain.lpfnWndProc = &MessageLog::Proc;
    plain.lpszClassName = u"PlainWnd";
    RegisterClassW(&plain);
    struct Case {
        const char* name;
        bool doubleClickClass;
        POINT second;
        // How far the desktop's clock is advanced between the two clicks.
        std::chrono::milliseconds gap;
        std::vector<UINT> expected;
    };
    const std::vector<UINT> twoClicks{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    const std::vector<UINT> doubleClick{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                        WM_LBUTTONUP};
    // The rows sit on both sides of each limit: 500 ms still pairs and 501 does not; an offset of
    // 2 pixels pairs and 3 does not. The last row shows that a caption double click does not
    // depend on the class style.
    const Case cases[] = {
        {"quick, same place", true, {150, 150}, 100ms, doubleClick},
        {"within the time", true, {150, 150}, 500ms, doubleClick},
        {"too slow", true, {150, 150}, 501ms, twoClicks},
        {"two pixels away", true, {152, 148}, 0ms, doubleClick},
        {"three pixels away", true, {153, 150}, 0ms, twoClicks},
        {"class without double clicks", false, {150, 150}, 0ms, twoClicks},
        // The first release ends the caption's move loop, as on the system.
        {"caption of a plain class",
         false,
         {150, 105},
         0ms,
         {WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_NCLBUTTONUP}},
    };
    for (const Case& c : cases) {
        HWND hwnd = c.doubleClickClass
                        ? Window({100, 100, 200, 200})
                        : CreateWindowExW(0, u"PlainWnd", u"", WS_POPUP | WS_VISIBLE, 100, 100, 100,
                                          100, nullptr, nullptr, nullptr, nullptr);
        log.Clear();
        // The first click must land in the same area as the second. A second click at y 105 is in
        // the caption band, which ends at 120, so the first goes there too; the other rows start
        // at the centre.
        desk.Click(c.second.y < 120 ? POINT{150, 105} : POINT{150, 150});
        desk.Advance(c.gap);
        desk.Click(c.second);
        EXPECT_EQ(Buttons(hwnd), c.expected) << c.name;
        DestroyWindow(hwnd);
        // Carries the clock past the 500 ms limit, so the next row's first click cannot pair with
        // this row's last.
        desk.Advance(1s);
    }
}

TEST_F(InputTest, TheDesktopsIntervalDecidesADoubleClick) {
    desk.Backend().doubleClickTime = 800;
    HWND hwnd = Window({100, 100, 200, 200});
    log.Clear();
    desk.Click({150, 150});
    // Longer than the usual 500 ms but within the 800 ms set on the backend, so the pair counts
    // only if that setting is used.
    desk.Advance(700ms);
    desk.Click({150, 150});
    EXPECT_EQ(log.Count(hwnd, WM_LBUTTONDBLCLK), 1);
}

TEST_F(InputTest, AThirdQuickClickStartsAgain) {
    HWND hwnd = Window({100, 100, 200, 200});
    log.Clear();
    desk.DoubleClick({150, 150});
    desk.Click({150, 150});
    EXPECT_EQ(log.Count(hwnd, WM_LBUTTONDBLCLK), 1);
    // The first and third clicks arrive as plain presses. Had the third paired with the second,
    // there would be two double clicks and one plain press.
    EXPECT_EQ(log.Count(hwnd, WM_LBUTTONDOWN), 2);
}

TEST_F(InputTest, ClickOnAnInactiveWindowAsksThenActivatesIt) {
    HWND a = Window({0, 0, 100, 100});
    HWND b = Window({200, 0, 300, 100});
    // The window created last is the active one, which leaves the first inactive for the click.
    ASSERT_EQ(GetActiveWindow(), b);
    log.Clear();
    desk.Click({50, 50});
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(log.Last(a, WM_ACTIVATE)->wParam, WA_CLICKACTIVE);
    // WM_SETCURSOR is expected twice: once before the window is asked about activation, and again
    // after it is active and before the press arrives.
    EXPECT_EQ(log.Of(a, {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
              (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR,
                                 WM_LBUTTONDOWN}));
    // A window may refuse activation and swallow the click.
    log.handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_MOUSEACTIVATE)
            return 4; // MA_NOACTIVATEANDEAT
        return std::nullopt;
    };
    log.Clear();
    desk.Click({250, 50});
    EXPECT_EQ(GetActiveWindow(), a);
    // The answer holds back the press and the activation, but the release is still delivered.
    EXPECT_EQ(log.Of(b, {WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONUP}));
}

TEST_F(InputTest, DisabledWindowsAndCutAwayRegionsTakeNoClicks) {
    HWND below = Window({0, 0, 300, 300});
    HWND shaped = Window({100, 100, 200, 200});
    // Topmost, so it covers the corner of the large window that the third click hits.
    HWND disabled = log.Create({250, 250, 300, 300}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    EnableWindow(disabled, FALSE);
    // The region is relative to the window, so it leaves 100 to 150 on the screen. After success
    // the window owns it, and the test must not delete it.
    ASSERT_TRUE(SetWindowRgn(shaped, CreateRectRgn(0, 0, 50, 50), TRUE));
    log.Clear();
    desk.Click({125, 125}); // inside the shape
    desk.Click({175, 175}); // outside the shape: the window below
    desk.Click({275, 275}); // on the disabled window: nobody
    // Just the click through the cut-away part. The disabled window also lies over this one, yet
    // its click is not passed down.
    EXPECT_EQ(log.Count(below, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(log.Count(shaped, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(log.Count(disabled, WM_LBUTTONDOWN), 0);
    // No time passes between the three clicks; their 50-pixel or greater distance keeps them from
    // pairing.
    EXPECT_EQ(log.Count(below, WM_LBUTTONDBLCLK) + log.Count(shaped, WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(WindowFromPoint({175, 175}), below);
    EXPECT_EQ(desk.Describe(shaped)->region.size(), 1u);
}

TEST_F(InputTest, KeysGoToTheFocusWithTheSystemsFlags) {
    HWND hwnd = Window({0, 0, 100, 100});
    log.handler = nullptr;
    log.Clear();
    desk.KeyDown('A');
    desk.KeyDown('A'); // held: a repeat
    desk.KeyUp('A');
    // Text input arrives as WM_CHAR alone, with no key messages around it.
    desk.Type(u"é");
    const auto keys = log.Of(hwnd, {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_CHAR}));
    std::vector<LPARAM> flags;
    for (const auto& m : log.messages)
        if (m.msg == WM_KEYDOWN || m.msg == WM_KEYUP)
            flags.push_back(m.lParam);
    ASSERT_EQ(flags.size(), 3u);
    // The low word is the repeat count, 1. Bit 30 says the key was down before, so it is set for
    // the repeat and the release; bit 31 marks the release.
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1 | (LPARAM{1} << 30));
    EXPECT_EQ(flags[2], 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31));
    EXPECT_EQ(log.Last(hwnd, WM_CHAR)->wParam, static_cast<WPARAM>(u'é'));
    desk.KeyDown(VK_SHIFT);
    // The high bit of the 16-bit state means down, which makes the value negative. The low bit is
    // the toggle state, so the checks for a released key mask with 0x8000 instead of comparing
    // with zero.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    desk.Click({50, 50});
    EXPECT_EQ(log.Last(hwnd, WM_LBUTTONDOWN)->wParam, MK_LBUTTON | MK_SHIFT);
    desk.KeyUp(VK_SHIFT);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // A side of a modifier counts for the modifier and is named without its side.
    desk.KeyDown(VK_RCONTROL);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_RCONTROL), 0);
    EXPECT_EQ(log.Last(hwnd, WM_KEYDOWN)->wParam, VK_CONTROL);
    desk.KeyUp(VK_RCONTROL);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
}

TEST_F(InputTest, AltMakesSystemKeysAndAltF4ClosesTheWindow) {
    HWND hwnd = Window({0, 0, 100, 100});
    log.Clear();
    // Alt and F4 each give a WM_SYSKEYDOWN. The second leads to SC_CLOSE, then WM_CLOSE, and the
    // window is gone by the time the chord returns.
    desk.Chord({VK_MENU, VK_F4});
    EXPECT_EQ(
        log.Of(hwnd, {WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
        (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(log.Last(hwnd, WM_SYSCOMMAND)->wParam, SC_CLOSE);
    EXPECT_EQ(log.Last(hwnd, WM_CLOSE)->wParam, 0u);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(InputTest, TrackingReportsHoverAfterTheHoverTimeAndLeaveOnceGone) {
    HWND hwnd = Window({0, 0, 100, 100});
    HWND other = Window({200, 0, 300, 100});
    desk.MoveMouse({50, 50});
    // The default hover time is 400 ms here, which the steps of 399 ms and 1 ms bracket. The
    // struct is passed again further down to renew a request that has been used up.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, hwnd, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    log.Clear();
    desk.Advance(399ms);
    EXPECT_EQ(log.Count(hwnd, WM_MOUSEHOVER), 0);
    desk.Advance(1ms);
    EXPECT_EQ(log.Count(hwnd, WM_MOUSEHOVER), 1);
    EXPECT_EQ(log.Last(hwnd, WM_MOUSEHOVER)->lParam, MAKELPARAM(50, 50));
    desk.Advance(1s);
    EXPECT_EQ(log.Count(hwnd, WM_MOUSEHOVER), 1); // once per request
    desk.MoveMouse({55, 10});                     // into the caption band: the client area is left
    EXPECT_EQ(log.Count(hwnd, WM_MOUSELEAVE), 1);
    // The leave was already reported on entering the caption, so leaving the window itself adds
    // none.
    desk.MoveMouse({250, 50});
    EXPECT_EQ(log.Count(hwnd, WM_MOUSELEAVE), 1);
    EXPECT_EQ(log.Count(other, WM_MOUSELEAVE), 0);
    // Asked while the pointer is elsewhere, the leave comes at once.
    ASSERT_TRUE(TrackMouseEvent(&track));
    // No time passes, but the desktop gets to deliver what is already due.
    desk.Advance(0ms);
    EXPECT_EQ(log.Count(hwnd, WM_MOUSELEAVE), 2);
}

TEST_F(InputTest, WheelGoesToTheWindowUnderThePointerWithScreenCoordinates) {
    HWND hwnd = Window({100, 100, 200, 200});
    Window({300, 300, 400, 400}); // active and focused
    log.Clear();
    // Negative means towards the user, so the delta has to be read with the signed macro.
    desk.Wheel({150, 150}, -WHEEL_DELTA);
    const auto* wheel = log.Last(hwnd, WM_MOUSEWHEEL);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->wParam), -WHEEL_DELTA);
    // Screen coordinates; client ones would be 50, 50.
    EXPECT_EQ(wheel->lParam, MAKELPARAM(150, 150));
}
