// Window classes and the life of a window: creation and destruction messages, stale handles,
// window data.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/MessageLog.h"

#include <gtest/gtest.h>

using namespace win32;
using vellora::testing::MessageLog;

namespace {

// Drives window classes and windows on a headless desktop and compares return values, last errors
// and recorded messages with what Win32 callers rely on. Each test gets a new desktop and log.
// Windows made through the log have their messages recorded, and the tests filter that record by
// window or by message to check the order. Where only a later step matters, the log is cleared
// after the setup. The desktop is declared before the log, so it is constructed first and outlives
// it.
class WindowsTest : public ::testing::Test {
protected:
    headless::Desktop desk;
    MessageLog log;
};

// Gives the class test a procedure with a known address that it can find again in the class data.
LRESULT DefaultWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

TEST_F(WindowsTest, ClassIsRegisteredOncePerProcess) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefaultWindowProc;
    wc.lpszClassName = u"OnceWnd";
    EXPECT_NE(RegisterClassW(&wc), 0);
    wc.lpszClassName = u"ONCEWND"; // class names ignore case
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSW found{};
    // A third spelling finds the class, and the name comes back as first registered: the refused
    // second call has changed nothing.
    ASSERT_TRUE(GetClassInfoW(nullptr, u"oncewnd", &found));
    EXPECT_EQ(found.lpfnWndProc, &DefaultWindowProc);
    EXPECT_EQ(std::u16string(found.lpszClassName), u"OnceWnd");
}

TEST_F(WindowsTest, ClassWithWindowsCannotBeUnregistered) {
    HWND hwnd = log.Create();
    EXPECT_FALSE(UnregisterClassW(u"LoggedWnd", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    // The class is held only by its living window, so the same call succeeds once this one is
    // destroyed.
    DestroyWindow(hwnd);
    EXPECT_TRUE(UnregisterClassW(u"LoggedWnd", nullptr));
    EXPECT_EQ(CreateWindowExW(0, u"LoggedWnd", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(WindowsTest, CreationSendsNcCreateNcCalcSizeCreateThenSizeAndMove) {
    HWND hwnd = log.Create({10, 20, 110, 70}, WS_POPUP | WS_VISIBLE);
    ASSERT_NE(hwnd, nullptr);
    // Only the listed messages are compared; others may come in between without failing the test.
    const auto order = log.Of(hwnd, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                     WM_SHOWWINDOW, WM_ACTIVATE});
    const std::vector<UINT> expected{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,  WM_SIZE,
                                     WM_MOVE,     WM_SHOWWINDOW, WM_ACTIVATE};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    WCHAR title[16];
    // The count leaves out the terminator: "logged" gives 6.
    EXPECT_EQ(GetWindowTextW(hwnd, title, 16), 6);
    EXPECT_EQ(std::u16string(title), u"logged");
}

TEST_F(WindowsTest, CreationFailsWhenNcCreateOrCreateRefuses) {
    struct Case {
        UINT refused;
        LRESULT answer;
        std::vector<UINT> after;
    };
    // Refusing WM_NCCREATE ends the window with WM_NCDESTROY alone. Refusing WM_CREATE with -1
    // comes later, so WM_DESTROY is sent as well.
    const Case cases[] = {
        {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
        {WM_CREATE, -1, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Answers just the refused message; the empty optional leaves the others unanswered here,
        // so creation can go on to the step under test.
        log.handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg == c.refused)
                return c.answer;
            return std::nullopt;
        };
        EXPECT_EQ(log.Create(), nullptr);
        ASSERT_FALSE(log.messages.empty());
        // Create returned null, so the handle of the failed window can only be had from its first
        // recorded message.
        const HWND hwnd = log.messages.front().hwnd;
        EXPECT_EQ(log.Of(hwnd, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
                  c.after);
        EXPECT_FALSE(IsWindow(hwnd));
    }
    EXPECT_TRUE(desk.Windows().empty());
}

TEST_F(WindowsTest, DestroyHidesThenDestroysOwnedWindowsFirst) {
    HWND owner = log.Create({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    HWND owned = log.Create({10, 10, 50, 50}, WS_POPUP | WS_VISIBLE, 0, owner);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    SetTimer(owner, 1, 100, nullptr);
    SetCapture(owner);
    // Drops the messages of creation, activation and capture, so the counts below belong to
    // DestroyWindow.
    log.Clear();
    ASSERT_TRUE(DestroyWindow(owner));
    // Taken across both windows, since the point is their order relative to each other: the owned
    // window is completely gone before its owner gets WM_DESTROY.
    const auto order = log.Sequence({WM_DESTROY, WM_NCDESTROY});
    const std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {owner, WM_DESTROY}, {owner, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(log.Count(owner, WM_CAPTURECHANGED), 1);
    // Capture, activation and focus must not keep pointing at a window that has gone.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(KillTimer(owner, 1));
    EXPECT_TRUE(desk.Windows().empty());
}

TEST_F(WindowsTest, EveryCallOnAStaleHandleFailsWithInvalidWindowHandle) {
    HWND hwnd = log.Create();
    DestroyWindow(hwnd);
    HWND fresh = log.Create(); // may reuse the slot, never the handle
    EXPECT_NE(fresh, hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    RECT r;
    POINT p{};
    WCHAR text[4];
    // The call under test runs as the argument, before the body, so GetLastError still belongs to
    // it. Resetting the error to 0 afterwards exposes a next call that fails without setting one.
    auto failsClean = [&](const char* what, bool failed) {
        EXPECT_TRUE(failed) << what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << what;
        SetLastError(0);
    };
    failsClean("PostMessageW", !PostMessageW(hwnd, WM_USER, 0, 0));
    // Zero could also be an ordinary answer to a message, so it is the error code that proves the
    // failure. The same holds for the null results of SetFocus and SetCapture.
    failsClean("SendMessageW", SendMessageW(hwnd, WM_USER, 0, 0) == 0);
    failsClean("ShowWindow", !ShowWindow(hwnd, SW_SHOW));
    failsClean("SetWindowPos", !SetWindowPos(hwnd, nullptr, 0, 0, 1, 1, 0));
    failsClean("GetWindowRect", !GetWindowRect(hwnd, &r));
    failsClean("ScreenToClient", !ScreenToClient(hwnd, &p));
    failsClean("SetWindowLongPtrW", SetWindowLongPtrW(hwnd, GWLP_USERDATA, 5) == 0);
    failsClean("SetTimer", SetTimer(hwnd, 1, 10, nullptr) == 0);
    failsClean("InvalidateRect", !InvalidateRect(hwnd, nullptr, FALSE));
    failsClean("DestroyWindow", !DestroyWindow(hwnd));
    failsClean("SetFocus", SetFocus(hwnd) == nullptr);
    failsClean("SetCapture", SetCapture(hwnd) == nullptr);
    failsClean("GetWindowTextW", GetWindowTextW(hwnd, text, 4) == 0);
    failsClean("OpenClipboard", !OpenClipboard(hwnd));
    // DestroyWindow on the old handle must not have hit the new window, even if that took over the
    // slot.
    EXPECT_TRUE(IsWindow(fresh));
}

TEST_F(WindowsTest, DefaultPlacementCascadesOverlappedWindowsAndLeavesPopupsEmpty) {
    HWND overlapped =
        CreateWindowExW(0, u"LoggedWnd", u"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    HWND popup = CreateWindowExW(0, u"LoggedWnd", u"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    RECT r;
    GetWindowRect(overlapped, &r);
    EXPECT_GE(r.left, 0);
    // The default size is three quarters each way: 1280 * 3 / 4 = 960 wide and 760 * 3 / 4 = 570
    // high. A popup given the same arguments gets no width at all.
    EXPECT_EQ(r.right - r.left, 1280 * 3 / 4);
    EXPECT_EQ(r.bottom - r.top, 760 * 3 / 4);
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(WindowsTest, WindowLongsKeepStylesUserDataAndProcedure) {
    HWND hwnd = log.Create();
    // Returns the previous value, which is 0 in a new window.
    EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&MessageLog::Proc));
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // The style is replaced as a whole, so the old bits are read first, the caption bits removed
    // and the new one added.
    SetWindowLongW(hwnd, GWL_STYLE,
                   (style & ~static_cast<LONG>(WS_CAPTION)) | static_cast<LONG>(WS_CLIPCHILDREN));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_CLIPCHILDREN,
              WS_CLIPCHILDREN);
    // The topmost bit follows the band, whichever way it is set.
    SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOPMOST));
    EXPECT_TRUE(desk.Describe(hwnd)->topmost);
    // The two flags make the zero position and size count for nothing; only the band changes.
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0);
    // 0 is also a possible stored value, so an unknown index is told apart only by the last error.
    EXPECT_EQ(GetWindowLongW(hwnd, 12345), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

TEST_F(WindowsTest, WindowTextIsCutToTheBufferAndAlwaysTerminated) {
    HWND hwnd = log.Create();
    ASSERT_TRUE(SetWindowTextW(hwnd, u"Vellora"));
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 7);
    // Filled with x so that a missing terminator would show. Of the 4 places one goes to the
    // terminator, which leaves "Vel" and a result of 3.
    WCHAR small[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetWindowTextW(hwnd, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"Vel");
    EXPECT_EQ(desk.Describe(hwnd)->title, u"Vellora");
}
