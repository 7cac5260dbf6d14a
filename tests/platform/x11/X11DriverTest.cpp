// The x11 driver against a real X server (Xvfb, with and without openbox), through the API.
#include "platform/core/GdiInternal.h"
#include "platform/core/WindowManager.h"
#include "platform/drivers/x11/X11Driver.h"
#include "platform/win32.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

// Xlib's macros (None, Bool, Status) come last, after every header that could meet them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace win32;

namespace {

// Starts a program with its output in outputPath (or /dev/null); returns its process id.
pid_t Start(const std::vector<std::string>& arguments, const std::string& outputPath = "",
            const std::string& inputPath = "", int passFd = -1) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.empty() ? "/dev/null" : inputPath.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1,
                                     outputPath.empty() ? "/dev/null" : outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (passFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

void Stop(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Received {
    std::vector<UINT> messages;
    std::vector<WPARAM> closeCodes;
    std::u16string chars;
};
Received received;

LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    received.messages.push_back(msg);
    if (msg == WM_CLOSE) {
        received.closeCodes.push_back(wParam);
        return 0; // the test closes the window itself
    }
    if (msg == WM_CHAR)
        received.chars.push_back(static_cast<char16_t>(wParam));
    if (msg == WM_NCHITTEST) {
        // The top 30 rows are a caption, as the window chrome makes them.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &point);
        return point.y < 30 ? HTCAPTION : HTCLIENT;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

enum class Manager { Bare, Openbox, Compositor };

class X11DriverTest : public testing::TestWithParam<Manager> {
protected:
    void SetUp() override {
        // The server picks a free display itself and tells us which.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_xvfb = Start({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten",
                        "tcp"},
                       "", "", fds[1]);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        m_display = ":" + number;
        ASSERT_GT(m_xvfb, 0) << "Xvfb did not start";
        setenv("DISPLAY", m_display.c_str(), 1);
        m_observer = XOpenDisplay(m_display.c_str());
        ASSERT_NE(m_observer, nullptr);
        if (GetParam() == Manager::Openbox) {
            m_openbox = Start({"openbox"});
            ASSERT_TRUE(WaitFor([&] { return ManagerRuns(); }, 10000)) << "openbox did not start";
        }
        if (GetParam() == Manager::Compositor) {
            m_openbox = Start({"xcompmgr"});
            const Atom selection = XInternAtom(m_observer, "_NET_WM_CM_S0", False);
            ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(m_observer, selection) != 0; },
                                10000))
                << "xcompmgr did not start";
        }
        std::string error;
        m_driver = CreateX11Driver(&error);
        ASSERT_NE(m_driver, nullptr) << error;
        core::ResetForTests();
        SetDriver(m_driver.get());
        received = {};
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.lpszClassName = u"X11DriverTest";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        m_work = testing::TempDir() + "x11-driver-" + std::to_string(getpid());
    }

    void TearDown() override {
        core::ResetForTests();
        SetDriver(nullptr);
        m_driver.reset();
        for (pid_t& child : m_children)
            Stop(child);
        if (m_observer)
            XCloseDisplay(m_observer);
        Stop(m_openbox);
        Stop(m_xvfb);
        std::remove((m_work + ".out").c_str());
        std::remove((m_work + ".in").c_str());
    }

    bool ManagerRuns() {
        const Atom check = XInternAtom(m_observer, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_observer, DefaultRootWindow(m_observer), check, 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &left, &data);
        if (data)
            XFree(data);
        return count == 1;
    }

    // Runs the program's side (messages and driver events) until done() holds.
    template <typename Done> bool WaitFor(Done done, int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Pump();
        }
        return true;
    }

    void Pump() {
        if (m_driver) {
            m_driver->Wait(m_driver->NowMs() + 20);
            MSG msg{};
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Runs another program to its end while we keep answering the X server.
    int RunToEnd(const std::vector<std::string>& arguments, std::string* output = nullptr) {
        pid_t pid = Start(arguments, m_work + ".out");
        int status = -1;
        WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000);
        if (output)
            *output = ReadFile(m_work + ".out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    HWND ShownWindow() {
        HWND hwnd = CreateWindowExW(0, u"X11DriverTest", u"测试窗口", WS_POPUP, 100, 100, 200,
                                    120, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        EXPECT_TRUE(WaitFor([&] { return Viewable(XWindowOf()); }, 5000));
        if (!Viewable(XWindowOf())) { // DEBUG
            Window w = XWindowOf();
            XWindowAttributes a{};
            XGetWindowAttributes(m_observer, w, &a);
            Window root = 0, parent = 0, *children = nullptr; unsigned n = 0;
            XQueryTree(m_observer, w, &root, &parent, &children, &n);
            XWindowAttributes pa{};
            XGetWindowAttributes(m_observer, parent, &pa);
            fprintf(stderr, "DEBUG window %lx map %d parent %lx (root %lx) map %d visible %d\n", w, a.map_state, parent, root, pa.map_state, IsWindowVisible(hwnd));
        }
        return hwnd;
    }

    // The test window's X window, seen from the other connection.
    Window XWindowOf() { return FindNamed(DefaultRootWindow(m_observer), "测试窗口"); }

    Window FindNamed(Window parent, const std::string& name) {
        Window root = 0;
        Window up = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_observer, parent, &root, &up, &children, &count))
            return 0;
        Window found = 0;
        const Atom netWmName = XInternAtom(m_observer, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_observer, "UTF8_STRING", False);
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long length = 0;
            unsigned long left = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(m_observer, children[i], netWmName, 0, 256, False, utf8, &type,
                               &format, &length, &left, &data);
            if (data && std::string(reinterpret_cast<char*>(data), length) == name)
                found = children[i];
            if (data)
                XFree(data);
            if (found == 0)
                found = FindNamed(children[i], name);
        }
        if (children)
            XFree(children);
        return found;
    }

    // Whether the window and every window above it up to the root are mapped.
    bool Viewable(Window window) {
        if (window == 0)
            return false;
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_observer, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    // Whether a frame around the window (from a manager) still shows.
    bool FrameShows(Window window) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_observer, window, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        return parent != root && Viewable(parent);
    }

    // The clipboard takes data only from an owner window, as the system's does.
    HWND Owner() {
        if (m_owner == nullptr)
            m_owner = CreateWindowExW(0, u"X11DriverTest", u"owner", WS_POPUP, 0, 0, 10, 10,
                                      nullptr, nullptr, nullptr, nullptr);
        return m_owner;
    }

    bool PutText(const std::u16string& text) {
        if (!OpenClipboard(Owner()))
            return false;
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
        auto* units = static_cast<char16_t*>(GlobalLock(block));
        std::memcpy(units, text.c_str(), (text.size() + 1) * 2);
        GlobalUnlock(block);
        const bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
        return placed;
    }

    std::string m_display;
    std::string m_work;
    pid_t m_xvfb = -1;
    pid_t m_openbox = -1;
    std::vector<pid_t> m_children;
    Display* m_observer = nullptr;
    std::unique_ptr<Driver> m_driver;
    HWND m_owner = nullptr;
};

TEST_P(X11DriverTest, HiddenWindowIsOffTheScreenWhenShowWindowReturns) {
    HWND hwnd = ShownWindow();
    const Window window = XWindowOf();
    ASSERT_TRUE(Viewable(window));
    ShowWindow(hwnd, SW_HIDE);
    // No pumping in between: the caller may capture the screen right now.
    XSync(m_observer, False);
    EXPECT_FALSE(Viewable(window));
    EXPECT_FALSE(FrameShows(window));
}

TEST_P(X11DriverTest, CloseFromTheWindowManagerArrivesAsWmCloseWithZero) {
    HWND hwnd = ShownWindow();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = XWindowOf();
    event.xclient.message_type = XInternAtom(m_observer, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_observer, "WM_DELETE_WINDOW", False));
    XSendEvent(m_observer, event.xclient.window, False, NoEventMask, &event);
    XFlush(m_observer);
    ASSERT_TRUE(WaitFor([] { return !received.closeCodes.empty(); }, 5000));
    EXPECT_EQ(received.closeCodes, std::vector<WPARAM>{0});
    DestroyWindow(hwnd);
}

TEST_P(X11DriverTest, DraggingTheCaptionMovesTheWindow) {
    HWND hwnd = ShownWindow();
    RunToEnd({"xdotool", "mousemove", "150", "110", "mousedown", "1", "sleep", "0.1",
              "mousemove", "160", "120", "sleep", "0.1", "mousemove", "175", "135", "sleep",
              "0.1", "mousemove", "190", "150", "sleep", "0.1", "mouseup", "1"});
    const Window window = XWindowOf();
    auto placed = [&] {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(m_observer, window, DefaultRootWindow(m_observer), 0, 0, &x, &y,
                              &child);
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        return x == 140 && y == 140 && rect.left == 140 && rect.top == 140;
    };
    EXPECT_TRUE(WaitFor(placed, 5000));
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 120);
}

TEST_P(X11DriverTest, LayeredWindowBlendsWithACompositorAndKeepsItsOpaquePixelsWithout) {
    HWND hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, u"X11DriverTest", u"测试窗口",
                                WS_POPUP, 100, 100, 40, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 40;
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // Left half: opaque red; right half: a faint shadow.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            pixels[y * 40 + x] = x < 20 ? 0xFFFF0000 : 0x20000000;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP previous = SelectObject(dc, bitmap);
    POINT origin{0, 0};
    SIZE size{40, 20};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, dc, &origin, 0, &blend,
                                    ULW_ALPHA));
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return Viewable(XWindowOf()); }, 5000));

    const Window window = XWindowOf();
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_observer, window, &attributes);
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(m_observer, window, ShapeBounding, &count, &ordering);
    int right = 0;
    for (int i = 0; i < count; ++i)
        right = std::max(right, rects[i].x + rects[i].width);
    if (rects)
        XFree(rects);
    if (GetParam() == Manager::Compositor) {
        EXPECT_EQ(attributes.depth, 32) << "per-pixel alpha for the compositor";
        EXPECT_EQ(right, 40);
    } else {
        EXPECT_EQ(right, 20) << "the faint half is left out where nothing blends";
    }
}

TEST_P(X11DriverTest, TypedTextArrivesAsCharactersWithSurrogatePairs) {
    ShownWindow();
    const std::string window = std::to_string(XWindowOf());
    RunToEnd({"xdotool", "windowfocus", "--sync", window});
    RunToEnd({"xdotool", "type", "--delay", "20", "a中😀"});
    EXPECT_TRUE(WaitFor([] { return received.chars.size() >= 4; }, 5000));
    EXPECT_EQ(received.chars, u"a中😀");
}

TEST_P(X11DriverTest, ClipboardTextReachesAnotherProgramWithItsLineBreaks) {
    const std::u16string text = u"first line\r\nsecond 中文 😀";
    ASSERT_TRUE(PutText(text));
    std::string output;
    EXPECT_EQ(RunToEnd({"xclip", "-o", "-selection", "clipboard"}, &output), 0);
    EXPECT_EQ(output, "first line\r\nsecond 中文 😀");

    EXPECT_EQ(RunToEnd({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}, &output), 0);
    EXPECT_NE(output.find("UTF8_STRING\n"), std::string::npos) << output;
    EXPECT_NE(output.find("text/plain;charset=utf-8\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("image/png"), std::string::npos) << output;

    EXPECT_NE(RunToEnd({"xclip", "-o", "-selection", "clipboard", "-t", "text/html"}), 0)
        << "a target we do not have is refused";
}

TEST_P(X11DriverTest, LargeClipboardTextIsReadWhole) {
    // Far more than one request holds: it goes in pieces (INCR).
    std::string expected;
    for (int i = 0; expected.size() < 1500000; ++i)
        expected += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(PutText(std::u16string(expected.begin(), expected.end())));
    std::string output;
    EXPECT_EQ(RunToEnd({"xclip", "-o", "-selection", "clipboard"}, &output), 0);
    EXPECT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
}

TEST_P(X11DriverTest, ClipboardBitmapIsServedAsPngAndBmp) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 30;
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < 30 * 20; ++i)
        pixels[i] = 0xFF2040C0; // opaque; B 0xC0, G 0x40, R 0x20
    ASSERT_TRUE(OpenClipboard(Owner()));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);
    CloseClipboard();

    for (const char* target : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(target);
        std::string output;
        ASSERT_EQ(RunToEnd({"xclip", "-o", "-selection", "clipboard", "-t", target}, &output), 0);
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* image = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(output.data()),
                                               static_cast<int>(output.size()), &width, &height,
                                               &channels, 4);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(width, 30);
        EXPECT_EQ(height, 20);
        EXPECT_EQ(image[0], 0x20);
        EXPECT_EQ(image[1], 0x40);
        EXPECT_EQ(image[2], 0xC0);
        stbi_image_free(image);
    }
}

TEST_P(X11DriverTest, TextAnotherProgramCopiedIsPasted) {
    WriteFile(m_work + ".in", "from xclip\nline 2 中");
    m_children.push_back(Start({"xclip", "-i", "-selection", "clipboard", "-quiet"}, "",
                               m_work + ".in"));
    // xclip owns the selection once it answers; until then the clipboard is empty.
    std::u16string pasted;
    WaitFor(
        [&] {
            if (!OpenClipboard(nullptr))
                return false;
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                pasted = static_cast<const char16_t*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
            return !pasted.empty();
        },
        5000);
    EXPECT_EQ(pasted, u"from xclip\nline 2 中");
}

INSTANTIATE_TEST_SUITE_P(Managers, X11DriverTest, testing::Values(Manager::Bare, Manager::Openbox, Manager::Compositor),
                         [](const testing::TestParamInfo<Manager>& info) {
                             switch (info.param) {
                             case Manager::Bare: return "WithoutWindowManager";
                             case Manager::Openbox: return "UnderOpenbox";
                             case Manager::Compositor: return "WithCompositor";
                             }
                             return "";
                         });

} // namespace
