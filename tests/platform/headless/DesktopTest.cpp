// The headless desktop: the program's real loop on its own thread, handed the turn by the test.
#include "platform/drivers/headless/Desktop.h"
#include "platform/core/GdiInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace win32;
using namespace std::chrono_literals;

namespace {

// A small program: one window that collects typed text and counts its timer, closed by Esc.
struct FakeProgram {
    // These are static because a window procedure has no object to work on. The program's thread
    // writes them and the test reads them once the turn is back, so they carry no lock.
    static inline std::u16string typed;
    static inline int ticks = 0;
    static inline bool ranPastExit = false;

    // The callback for both ways of running: dispatched by the loop in Main, or used directly by a
    // test that creates the window on its own thread.
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        switch (msg) {
        case WM_CHAR:
            // Each WM_CHAR carries one UTF-16 unit, so typed text builds up in the order of
            // delivery.
            typed.push_back(static_cast<char16_t>(wParam));
            return 0;
        case WM_TIMER:
            ++ticks;
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE)
                PostMessageW(hwnd, WM_CLOSE, 1, 0);
            if (wParam == VK_F1) {
                // Code 3 differs from the 7 of a normal close, so the exit code shows which way
                // the program ended.
                ExitProcess(3);
                ranPastExit = true; // never reached
            }
            return 0;
        case WM_DESTROY:
            // The 7 becomes the wParam of WM_QUIT and so the return value of Main. The 1 posted
            // with WM_CLOSE plays no part in it.
            PostQuitMessage(7);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    static int Main() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = u"FakeWnd";
        RegisterClassW(&wc);
        HWND hwnd = CreateWindowExW(0, u"FakeWnd", u"Fake", WS_POPUP | WS_VISIBLE, 100, 100, 200,
                                    100, nullptr, nullptr, nullptr, nullptr);
        // Without a timer callback, each expiry reaches Proc as WM_TIMER, once per 1000 ms.
        SetTimer(hwnd, 1, 1000, nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return static_cast<int>(msg.wParam);
    }
};

class DesktopTest : public ::testing::Test {
protected:
    // The static fields outlive a test, so text and ticks left by one would otherwise count in the
    // next.
    void SetUp() override {
        FakeProgram::typed.clear();
        FakeProgram::ticks = 0;
        FakeProgram::ranPastExit = false;
    }
};

} // namespace

// Start comes back while the program waits in GetMessageW, with its window already there to be
// found. Each input then returns only after the program has handled it, so the checks need no
// waiting.
TEST_F(DesktopTest, ProgramRunsUntilIdleAndEachInputRunsItAgain) {
    headless::Desktop desk;
    desk.Start(&FakeProgram::Main);
    EXPECT_FALSE(desk.Finished());
    HWND hwnd = desk.FindWindow(u"FakeWnd", u"Fake");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(desk.ActiveWindow(), hwnd);
    desk.Type(u"Hi!");
    EXPECT_EQ(FakeProgram::typed, u"Hi!");
    desk.Press(VK_ESCAPE);
    EXPECT_TRUE(desk.Finished());
    EXPECT_EQ(desk.ExitCode(), 7);
    EXPECT_TRUE(desk.Windows().empty());
}

// The timer is due at 1000 ms: nothing has fired after 999, and one more millisecond gives the
// first tick. Another 3500 reaches 4500, passing 2000, 3000 and 4000, which makes four ticks.
TEST_F(DesktopTest, AdvanceFiresTimersFromTheVirtualClock) {
    headless::Desktop desk;
    desk.Start(&FakeProgram::Main);
    const std::uint64_t start = desk.Now();
    desk.Advance(999ms);
    EXPECT_EQ(FakeProgram::ticks, 0);
    desk.Advance(1ms);
    EXPECT_EQ(FakeProgram::ticks, 1);
    desk.Advance(3500ms);
    EXPECT_EQ(FakeProgram::ticks, 4);
    EXPECT_EQ(desk.Now(), start + 4500);
}

TEST_F(DesktopTest, ExitProcessEndsTheProgramWithoutRunningMoreOfIt) {
    headless::Desktop desk;
    desk.Start(&FakeProgram::Main);
    desk.Press(VK_F1);
    EXPECT_TRUE(desk.Finished());
    EXPECT_EQ(desk.ExitCode(), 3);
    EXPECT_FALSE(FakeProgram::ranPastExit);
    desk.Type(u"ignored"); // the program is gone: nothing happens, nothing hangs
    EXPECT_EQ(FakeProgram::typed, u"");
}

// The inner desktop is destroyed while its program still waits for a message and its window is
// open. Leaving the block must not hang, and neither the window nor the waiting program may show
// up in the next desktop.
TEST_F(DesktopTest, EndingTheTestWhileTheProgramWaitsLeavesItParked) {
    {
        headless::Desktop desk;
        desk.Start(&FakeProgram::Main);
        desk.Type(u"a");
    }
    // A new desktop starts from nothing.
    headless::Desktop desk;
    EXPECT_TRUE(desk.Windows().empty());
    desk.Start(&FakeProgram::Main);
    // Exactly one window, so the one from the first run has not been carried over.
    EXPECT_EQ(desk.Windows().size(), 1u);
}

// The answers are queued before Start because the lambda has no message loop and runs to its end
// inside that call. The results begin with values opposite to the expected ones, so a call that
// sets nothing fails the test.
TEST_F(DesktopTest, MessageBoxesAndSaveDialogsAreRecordedAndAnsweredInTurn) {
    headless::Desktop desk;
    desk.AnswerMessageBox(IDCANCEL);
    desk.AnswerSaveDialog(u"/tmp/picture");
    int first = 0;
    int second = 0;
    WCHAR file[260] = u"Default-name";
    BOOL saved = FALSE;
    BOOL cancelled = TRUE;
    BOOL tooLong = TRUE;
    std::u16string smallAfter;
    // Answers are used in the order they were queued: a path first, then this cancel, then the
    // long name.
    desk.AnswerSaveDialog(std::nullopt);
    // This path has 20 characters and needs 21 with its terminator, far more than the 8 offered by
    // the third dialog.
    desk.AnswerSaveDialog(u"/tmp/a-long-name.png");
    desk.Start([&] {
        first = MessageBoxW(nullptr, u"加载资源文件失败", u"Duilib", MB_ICONERROR);
        // The single queued answer went to the first box; with none left, this one gets IDOK.
        second = MessageBoxW(nullptr, u"again", nullptr, MB_OK);
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof(dialog);
        // Names and patterns alternate, each ended by a null. The last written null and the
        // literal's own terminator together form the double null that closes the list.
        dialog.lpstrFilter = u"PNG图片\0*.png\0所有文件\0*.*\0";
        // Filter indexes start at 1, so this selects the PNG pair. Its extension wins over the
        // default "mv" when the chosen name has none.
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = file;
        dialog.nMaxFile = 260;
        dialog.lpstrTitle = u"保存到";
        dialog.Flags = 0x806;
        dialog.lpstrDefExt = u"mv";
        saved = GetSaveFileNameW(&dialog);
        cancelled = GetSaveFileNameW(&dialog);
        WCHAR small[8] = u"x";
        dialog.lpstrFile = small;
        dialog.nMaxFile = 8;
        tooLong = GetSaveFileNameW(&dialog); // the chosen path does not fit: nothing written
        smallAfter = small;
        return 0;
    });
    EXPECT_TRUE(desk.Finished());
    EXPECT_EQ(first, IDCANCEL);
    EXPECT_EQ(second, IDOK);
    ASSERT_EQ(desk.MessageBoxes().size(), 2u);
    EXPECT_EQ(desk.MessageBoxes()[0].text, u"加载资源文件失败");
    EXPECT_EQ(desk.MessageBoxes()[0].caption, u"Duilib");
    EXPECT_EQ(desk.MessageBoxes()[0].type, MB_ICONERROR);
    EXPECT_TRUE(saved);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(smallAfter, u"x");
    // A name without extension takes the selected filter's.
    EXPECT_EQ(std::u16string(file), u"/tmp/picture.png");
    // The cancelled dialog and the one whose path did not fit are recorded too.
    ASSERT_EQ(desk.SaveDialogs().size(), 3u);
    const auto& dialog = desk.SaveDialogs()[0];
    EXPECT_EQ(dialog.title, u"保存到");
    // The record holds the name offered when the dialog opened, though the buffer has since been
    // overwritten with the chosen path.
    EXPECT_EQ(dialog.fileName, u"Default-name");
    ASSERT_EQ(dialog.filters.size(), 2u);
    EXPECT_EQ(dialog.filters[0].first, u"PNG图片");
    EXPECT_EQ(dialog.filters[1].second, u"*.*");
    EXPECT_EQ(dialog.defaultExtension, u"mv");
}

// ShellExecuteW returns a number dressed as a handle, and only values above 32 mean success, hence
// the casts and the comparisons with 32.
TEST_F(DesktopTest, ShellOpensAreRecordedAndReportedLikeTheSystem) {
    headless::Desktop desk;
    std::uintptr_t opened = 0;
    std::uintptr_t failed = 0;
    std::uintptr_t empty = 0;
    desk.Start([&] {
        opened = reinterpret_cast<std::uintptr_t>(
            ShellExecuteW(nullptr, u"open", u"https://example.org/", nullptr, nullptr, 1));
        empty = reinterpret_cast<std::uintptr_t>(
            ShellExecuteW(nullptr, u"open", u"", nullptr, nullptr, 1));
        return 0;
    });
    EXPECT_GT(opened, 32u);
    EXPECT_LE(empty, 32u);
    desk.SetShellOpenSucceeds(false);
    // Called from the test itself after the program has finished. The attempt is recorded even
    // though it is reported as failed, so "x" appears in the expected list.
    failed = reinterpret_cast<std::uintptr_t>(
        ShellExecuteW(nullptr, nullptr, u"x", nullptr, nullptr, 1));
    EXPECT_LE(failed, 32u);
    const std::vector<std::u16string> expected{u"https://example.org/", u"x"};
    EXPECT_EQ(desk.ShellOpens(), expected);
}

// Start is not called here, so the window belongs to the test's thread and no loop is running.
// Type, Advance and Press have to dispatch the messages themselves before they return.
TEST_F(DesktopTest, SingleThreadModeDeliversInputAndDispatchesAtOnce) {
    headless::Desktop desk;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FakeProgram::Proc;
    wc.lpszClassName = u"FakeWnd";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, u"FakeWnd", u"Fake", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                nullptr, nullptr, nullptr, nullptr);
    SetTimer(hwnd, 1, 100, nullptr);
    desk.Type(u"ok");
    EXPECT_EQ(FakeProgram::typed, u"ok");
    // A 100 ms timer passes 100 and 200 within 250 ms, so two ticks are due.
    desk.Advance(250ms);
    EXPECT_EQ(FakeProgram::ticks, 2);
    desk.Press(VK_ESCAPE); // closes the window; the quit message is left for a loop
    EXPECT_FALSE(IsWindow(hwnd));
    MSG msg;
    // GetMessageW returns FALSE for WM_QUIT, and its wParam is the 7 posted on WM_DESTROY.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(DesktopTest, FramesKeepTheLastPresentedPixelsAndSaveAsPng) {
    headless::Desktop desk;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"FrameWnd";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, u"FrameWnd", u"", WS_POPUP | WS_VISIBLE, 0, 0, 3, 2, nullptr,
                                nullptr, nullptr, nullptr);
    auto pixels = core::WindowPixels(hwnd);
    ASSERT_TRUE(pixels);
    const std::uint8_t blue[4] = {0xFF, 0, 0, 0xFF};
    // Pixels take four bytes in blue, green, red, alpha order, so an offset of 4 is the second
    // pixel of the top row, (1, 0).
    std::copy(blue, blue + 4, pixels->bits + 4);
    // Right and bottom are exclusive: this rectangle covers just the pixel written above.
    core::WindowPixelsChanged(hwnd, RECT{1, 0, 2, 1});
    DestroyWindow(hwnd);
    const headless::Frame frame = desk.Frame(hwnd); // kept after the window has gone
    ASSERT_EQ(frame.Width(), 3);
    // Pixel gives alpha, red, green, blue from the high byte down, so opaque blue reads
    // 0xFF0000FF. The untouched pixel is opaque white, and x = 3 lies outside the width of 3 and
    // gives 0.
    EXPECT_EQ(frame.Pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(frame.Pixel(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(frame.Pixel(3, 0), 0u);
    const std::string path = ::testing::TempDir() + "desktop-frame.png";
    ASSERT_TRUE(frame.SavePng(path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char signature[4] = {};
    EXPECT_EQ(std::fread(signature, 1, 4, file), 4u);
    std::fclose(file);
    std::remove(path.c_str());
    // A PNG file begins with a non-text byte followed by these three letters, so the comparison
    // skips the first.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_FALSE(headless::Frame().SavePng(path));
}
