// A window that answers like the program's window base (no caption, its own frame and hit
// codes, topmost) runs its modal loop on the headless desktop.
#include "platform/drivers/headless/Desktop.h"
#include "tests/platform/support/Rects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace win32;
using namespace std::chrono_literals;

namespace {

// Runs a captionless, topmost window inside a program started on a headless desktop and checks its
// position, maximising, dragging and exit code. ChromedProc shapes the window and turns Esc into a
// posted close. ChromedProgram centres it and pumps messages until it is gone. The close code
// travels in the wParam of WM_CLOSE, which the modal loop must read from the queue before
// dispatching the message that destroys the window.
RECT WorkArea(HWND hwnd) {
    MONITORINFO info{sizeof(MONITORINFO)};
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

LRESULT ChromedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        // Only the caption bits go; the other overlapped styles stay, so the window can still be
        // maximised.
        SetWindowLongW(hwnd, GWL_STYLE,
                       (style & ~static_cast<LONG>(WS_CAPTION)) |
                           static_cast<LONG>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
        // This runs inside CreateWindowExW, so the caller already measures 400 by 300 when it
        // centres the window. SWP_FRAMECHANGED makes the style change take effect through a new
        // WM_NCCALCSIZE.
        SetWindowPos(hwnd, nullptr, 0, 0, 400, 300, SWP_FRAMECHANGED);
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return 0;
    }
    case WM_NCCALCSIZE:
        if (IsZoomed(hwnd)) {
            const RECT work = WorkArea(hwnd);
            RECT* r = reinterpret_cast<RECT*>(lParam);
            // The rectangle comes in as the proposed window and goes out as the client area.
            // Keeping left and top and taking the size from the work area leaves no frame around
            // the maximised client.
            r->right = r->left + (work.right - work.left);
            r->bottom = r->top + (work.bottom - work.top);
            return WVR_REDRAW;
        }
        return 0;
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &p);
        // The top 30 client rows count as caption, so the default handling of dragging and double
        // clicks works without a real caption.
        return p.y < 30 ? HTCAPTION : HTCLIENT;
    }
    case WM_NCPAINT:
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            PostMessageW(hwnd, WM_CLOSE, 1, 0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The entry: create, show, centre on the work area, run the modal loop, then the plain one.
int ChromedProgram() {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ChromedProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"MainWnd";
    if (RegisterClassW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return -1;
    HWND hwnd = CreateWindowExW(WS_EX_WINDOWEDGE, u"MainWnd", u"Vellora",
                                WS_VISIBLE | WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    RECT w;
    GetWindowRect(hwnd, &w);
    const RECT a = WorkArea(hwnd);
    // The centre of a 1280 by 760 work area is (640, 380); taking off half of 400 by 300 gives
    // (440, 230). The -1 sizes are ignored because of SWP_NOSIZE.
    SetWindowPos(hwnd, nullptr, (a.left + a.right) / 2 - (w.right - w.left) / 2,
                 (a.top + a.bottom) / 2 - (w.bottom - w.top) / 2, -1, -1,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    int closeCode = 0;
    MSG msg{};
    while (IsWindow(hwnd)) {
        if (!GetMessageW(&msg, nullptr, 0, 0))
            break;
        // Only posted messages pass through here. A WM_CLOSE sent straight to the window procedure
        // leaves the code at 0.
        if (msg.message == WM_CLOSE && msg.hwnd == hwnd)
            closeCode = static_cast<int>(msg.wParam);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A quit taken by the modal loop has to be posted again, or the plain loop below would wait
    // for one that has already been consumed.
    if (msg.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(msg.wParam));
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 100 + closeCode;
}

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

} // namespace

TEST(ChromedWindowTest, OpensTopmostCentredOnTheWorkAreaAndMaximisesToIt) {
    headless::Desktop desk;
    desk.Start(&ChromedProgram);
    HWND hwnd = desk.FindWindow(u"MainWnd", u"Vellora");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(WindowRect(hwnd), (RECT{440, 230, 840, 530}));
    EXPECT_TRUE(desk.Describe(hwnd)->topmost);
    EXPECT_EQ(desk.ActiveWindow(), hwnd);
    EXPECT_EQ(desk.Describe(hwnd)->style & WS_CAPTION, 0u);
    // Screen y 240 is client y 10, inside the caption band, so the double click maximises.
    desk.DoubleClick({600, 240});
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_EQ(WindowRect(hwnd), (RECT{0, 0, 1280, 760}));
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 1280, 760}));
    desk.Advance(1s);
    desk.DoubleClick({600, 10});
    EXPECT_EQ(WindowRect(hwnd), (RECT{440, 230, 840, 530}));
    // The drag starts in the caption band and moves the window by its own distance, 100 right and
    // 60 down.
    desk.Drag({600, 240}, {700, 300});
    EXPECT_EQ(WindowRect(hwnd), (RECT{540, 290, 940, 590}));
}

TEST(ChromedWindowTest, TheCloseCodeTellsHowTheWindowWasClosed) {
    struct Case {
        const char* name;
        std::function<void(headless::Desktop&, HWND)> close;
        int exitCode;
    };
    const Case cases[] = {
        {"the system close command", [](headless::Desktop& d, HWND h) { d.Close(h); }, 100},
        {"Alt+F4",
         [](headless::Desktop& d, HWND) {
             // With Alt held, F4 arrives as a system key, so it misses the WM_KEYDOWN case and
             // reaches DefWindowProcW, which turns it into a close without the code 1.
             d.Chord({VK_MENU, VK_F4});
         },
         100},
        {"Esc posts a close with 1", [](headless::Desktop& d, HWND) { d.Press(VK_ESCAPE); }, 101},
    };
    for (const Case& c : cases) {
        headless::Desktop desk;
        desk.Start(&ChromedProgram);
        HWND hwnd = desk.FindWindow(u"MainWnd");
        ASSERT_NE(hwnd, nullptr) << c.name;
        c.close(desk, hwnd);
        EXPECT_TRUE(desk.Finished()) << c.name;
        EXPECT_EQ(desk.ExitCode(), c.exitCode) << c.name;
        EXPECT_TRUE(desk.Windows().empty()) << c.name;
    }
}
