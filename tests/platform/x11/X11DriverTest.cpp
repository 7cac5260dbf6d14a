// The x11 driver against a real X server (Xvfb, with and without openbox), through the API.
#include "platform/drivers/x11/X11Driver.h"
#include "platform/core/GdiInternal.h"
#include "platform/core/WindowManager.h"
#include "platform/win32.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

// Xlib's macros (None, Bool, Status) come last, after every header that could meet them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace win32;

namespace {

// A 32-bit top-down bitmap with the premultiplied 0xAARRGGBB value colourAt(x, y) at each pixel.
template <class ColourAt> HBITMAP PictureOf(int width, int height, ColourAt colourAt) {
    // A failed creation is passed on as a null handle before a pixel is touched. Otherwise the
    // caller owns the bitmap and deletes it with DeleteObject, unless the clipboard has taken it
    // over.
    const auto made = pixels::CreateBitmap(width, height);
    if (!made)
        return nullptr;
    // Rows follow each other without padding, since a pixel fills 32 bits: in a bitmap 200 wide,
    // pixel (3, 2) is at index 2 * 200 + 3 = 403.
    auto* out = reinterpret_cast<std::uint32_t*>(made->bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[y * width + x] = colourAt(x, y);
    return made->bitmap;
}

const X11Program kProgram{"x11drivertest", "X11DriverTest", 0};

// Starts a program with its output in outputPath (or /dev/null); returns its process id. It
// ends with the test process, even one that is killed before it can clean up.
pid_t Start(const std::vector<std::string>& arguments, const std::string& outputPath = "",
            const std::string& inputPath = "", int passFd = -1) {
    // The null-terminated pointer array for execvp is built before the fork, because a child
    // forked from a process with several threads should not allocate memory before it runs the new
    // program. The pointers lead into arguments, which must stay unchanged until then.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork, so that the child can compare it with its parent's id afterwards.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The signal comes when the thread that forked ends, not only when the process does, so a
    // program must be started from a thread that outlives it. The watchdog in the message box test
    // therefore has to wait for its xdotool before it returns.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died between the fork and the prctl sends no signal any more. The child then
    // already has another parent, which this comparison shows, and it ends by itself.
    if (getppid() != parent)
        _exit(127);
    if (passFd >= 0)
        dup2(passFd, 3); // first, so that no file opened below lands on 3
    const int input = open(inputPath.empty() ? "/dev/null" : inputPath.c_str(), O_RDONLY);
    const int output = open(outputPath.empty() ? "/dev/null" : outputPath.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = open("/dev/null", O_WRONLY);
    dup2(input, 0);
    dup2(output, 1);
    dup2(error, 2);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed, for example because the program is not installed. _exit
    // leaves out the exit handlers and the stream buffers that the fork copied from the test,
    // which would otherwise run or be written twice.
    _exit(127);
}

// Asks the child to end, waits until it has, and sets pid to -1, so that a second call does
// nothing. The test for a positive id matters: kill with -1 would signal all the processes this
// user may signal. The wait has no time limit, so it suits only programs that end on SIGTERM.
void Stop(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// A file that does not exist or cannot be opened gives an empty string, not an error. Arguments()
// in the shell tests relies on this while it waits for a script to write its file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so a program started on the
    // next line finds the complete file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// What TestWindowProc has seen since received was last set to {}. Windows of the test class share
// this one record, so the messages of an owner and of its popup are mixed here. A character
// outside the basic plane takes two entries in chars.
struct Received {
    std::vector<UINT> messages;
    std::vector<LPARAM> moves; // lParam of WM_MOUSEMOVE
    std::vector<short> wheel;  // deltas of WM_MOUSEWHEEL
    std::vector<WPARAM> closeCodes;
    std::u16string chars;
};
Received received;
// What the test window does on each WM_TIMER, when set.
std::function<void()> onTimer;

// The usual 200 x 120 test window lies between the two limits, as does the 260 x 150 that one test
// asks for. Only a request such as 50 x 40 runs into them.
constexpr POINT kMinTrack{150, 100};
constexpr POINT kMaxTrack{900, 700};

// Each message is recorded before it is looked at, so messages also holds those that are answered
// here and never reach the default procedure.
LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    received.messages.push_back(msg);
    if (msg == WM_CLOSE) {
        received.closeCodes.push_back(wParam);
        return 0; // the test closes the window itself
    }
    // Timer messages also arrive while MessageBoxW has not yet returned. This is how the message
    // box tests look at a box and answer it while their own code is held up in that call.
    if (msg == WM_TIMER && onTimer) {
        onTimer();
        return 0;
    }
    if (msg == WM_CHAR)
        received.chars.push_back(static_cast<char16_t>(wParam));
    if (msg == WM_MOUSEMOVE)
        received.moves.push_back(lParam);
    if (msg == WM_MOUSEWHEEL)
        received.wheel.push_back(GET_WHEEL_DELTA_WPARAM(wParam));
    // Only windows with a sizing frame name these limits. A plain popup falls through to the
    // default procedure, and the size hints test expects its smallest and largest size to be the
    // size it has.
    if (msg == WM_GETMINMAXINFO && (GetWindowLongW(hwnd, GWL_STYLE) & WS_THICKFRAME) != 0) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = kMinTrack;
        info->ptMaxTrackSize = kMaxTrack;
        return 0;
    }
    // lParam holds screen coordinates. With the window at (100, 100), a pointer at (150, 110) is
    // in row 10 and hits the caption, which the dragging test uses; one at (130, 150) is in row 50
    // and hits the client area.
    if (msg == WM_NCHITTEST) {
        // The top 30 rows are a caption, as the window chrome makes them.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &point);
        return point.y < 30 ? HTCAPTION : HTCLIENT;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// What else runs on the display: nothing, the window manager openbox, or xcompmgr, which blends
// windows together but does not frame or place them. The last two therefore differ from Bare in
// different ways, and most conditions in the tests ask only for Openbox.
enum class Manager { Bare, Openbox, Compositor };

// Each test gets a server, a driver and m_observer, a second connection beside the driver's. What
// the observer reads is what the server holds, not what the driver believes. Its own requests need
// XFlush, XSync or a call with an answer before they take effect. Waiting goes through WaitFor,
// since the driver serves other programs only while it is pumped.
class X11DriverTest : public testing::TestWithParam<Manager> {
protected:
    // The order is server, observer, manager, driver: the driver starts on a display whose manager
    // is already at work. DISPLAY is set before the programs start, since they inherit it. After a
    // failed assertion GoogleTest skips the test but still calls TearDown, which has to cope with
    // members that were never filled.
    void SetUp() override {
        // The server picks a free display itself and tells us which.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_xvfb = Start({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten",
                        "tcp", "-noreset"},
                       "", "", fds[1]);
        // The parent's copy of the write end has to go. With it open, the read below would wait
        // forever for a server that died without writing; now it sees the end of the pipe and
        // number stays empty.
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
        // The server writes its number once it accepts connections, so a single attempt to connect
        // is enough.
        m_observer = XOpenDisplay(m_display.c_str());
        ASSERT_NE(m_observer, nullptr);
        if (GetParam() == Manager::Openbox) {
            // The process id keeps the logs of test processes that run side by side apart.
            m_managerLog = testing::TempDir() + "openbox-" + std::to_string(getpid()) + ".log";
            m_openbox = Start({"openbox"}, m_managerLog);
            ASSERT_NO_FATAL_FAILURE(WaitForManager());
        }
        if (GetParam() == Manager::Compositor) {
            m_openbox = Start({"xcompmgr"});
            // A compositing manager frames no window, so the probe of WaitForManager would tell
            // nothing. It announces itself by owning the selection _NET_WM_CM_S0, where the last 0
            // is the number of the screen.
            const Atom selection = XInternAtom(m_observer, "_NET_WM_CM_S0", False);
            ASSERT_TRUE(
                WaitFor([&] { return XGetSelectionOwner(m_observer, selection) != 0; }, 10000))
                << "xcompmgr did not start";
        }
        ASSERT_NO_FATAL_FAILURE(StartDriver());
        m_work = testing::TempDir() + "x11-driver-" + std::to_string(getpid());
    }

    // A fresh core and driver, which reads GDK_SCALE as gdkScale (unset when null).
    void StartDriver(const char* gdkScale = nullptr) {
        // The core was given only a bare pointer to the driver that m_driver owns. It is therefore
        // reset and told to forget the driver before m_driver destroys it; in the other order it
        // would be left with a dangling pointer.
        core::ResetForTests();
        SetDriver(nullptr);
        m_driver.reset();
        // The window belonged to the core state that was just reset. Owner() makes a new one when
        // it finds null here, and would otherwise hand out a stale handle.
        m_owner = nullptr;
        if (gdkScale)
            setenv("GDK_SCALE", gdkScale, 1);
        else
            unsetenv("GDK_SCALE");
        std::string error;
        m_driver = CreateX11Driver(kProgram, &error);
        // Removed again before the assertion can leave the function, so that neither a later
        // driver nor a program started by the test inherits the scale.
        unsetenv("GDK_SCALE");
        ASSERT_NE(m_driver, nullptr) << error;
        core::ResetForTests();
        SetDriver(m_driver.get());
        // Messages that came in under the previous driver must not count for the new one.
        received = {};
        WNDCLASSW windowClass{};
        // Without this style the second press of a quick pair would be one more WM_LBUTTONDOWN.
        // The pointer test counts exactly one of those and one WM_LBUTTONDBLCLK.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.lpszClassName = u"X11DriverTest";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }

    // onTimer goes first, since its closure may refer to locals of a test that has already
    // returned. The driver and the observer are closed before the server is stopped, because Xlib
    // by default ends the whole process when its connection breaks.
    void TearDown() override {
        onTimer = nullptr;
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

    // A manager is ready once it really manages a window: a probe window of our own is
    // reparented into a frame and mapped there.
    void WaitForManager() {
        const Window root = DefaultRootWindow(m_observer);
        // Tried on a window because a running process is no proof: openbox may have started
        // without having taken over the display yet. No driver exists at this point, so WaitFor
        // merely sleeps between its looks.
        const Window probe = XCreateSimpleWindow(m_observer, root, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(m_observer, probe);
        XFlush(m_observer);
        const bool managed = WaitFor([&] { return Managed(probe); }, 30000);
        // The probe is removed before the assertion, so it goes in the failing case too, and XSync
        // makes sure that the server has done so before the driver starts.
        XDestroyWindow(m_observer, probe);
        XSync(m_observer, False);
        ASSERT_TRUE(managed) << "openbox does not manage windows: " << ManagerState();
    }

    // Mapped, in a frame of the manager's, and in WM_STATE NormalState.
    bool Managed(Window window) {
        // A window still directly under the root has no frame, and the later questions are then
        // not asked. Viewable also needs the frame to be mapped, and WM_STATE must say 1, so a
        // window that is caught half way through being taken over does not count.
        const Window parent = ParentOf(window);
        return parent != 0 && parent != DefaultRootWindow(m_observer) && Viewable(window) &&
               WmState(window) == 1;
    }

    // The window's WM_STATE (1 normal, 3 iconic), or -1 when the manager set none.
    long WmState(Window window) {
        const Atom wmState = XInternAtom(m_observer, "WM_STATE", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        // WM_STATE holds two items, the state and an icon window. Xlib delivers items of format 32
        // as an array of long, even where a long has 64 bits, hence the cast below. If the
        // property is missing or has another type, count is 0 and the result is -1.
        XGetWindowProperty(m_observer, window, wmState, 0, 2, False, wmState, &type, &format,
                           &count, &left, &data);
        const long state =
            data && count > 0 ? static_cast<long>(*reinterpret_cast<unsigned long*>(data)) : -1;
        if (data)
            XFree(data);
        return state;
    }

    // What a failed wait prints: whether the manager still runs, and what it said.
    std::string ManagerState() {
        if (m_openbox <= 0)
            return "no manager";
        // With WNOHANG the call returns 0 at once while the child is running, and the child's id
        // when it has ended.
        const bool alive = waitpid(m_openbox, nullptr, WNOHANG) == 0;
        return std::string(alive ? "manager running" : "manager gone") + "; its output:\n" +
               ReadFile(m_managerLog);
    }

    // What a failed wait for a window prints.
    std::string WindowState(Window window) {
        if (window == 0)
            return "no such window; " + ManagerState();
        XWindowAttributes attributes{};
        // The position is relative to the parent window. Under openbox it is therefore the place
        // inside the frame, not the place on the screen; ScreenRect gives the latter.
        XGetWindowAttributes(m_observer, window, &attributes);
        return "map state " + std::to_string(attributes.map_state) + ", WM_STATE " +
               std::to_string(WmState(window)) + ", at " + std::to_string(attributes.x) + "," +
               std::to_string(attributes.y) + " size " + std::to_string(attributes.width) + "x" +
               std::to_string(attributes.height) + "; " + ManagerState();
    }

    // Runs the program's side (messages and driver events) until done() holds.
    template <typename Done> bool WaitFor(Done done, int timeoutMs) {
        // done() is asked before the first Pump and again after each one. A condition that already
        // holds costs no time, and one that comes true during the last Pump still counts, since
        // the clock is read only after done() has failed. The steady clock keeps the limit right
        // when the system time is changed.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Pump();
        }
        return true;
    }

    // One round of a program's message loop: up to 20 ms for the driver to take events, then the
    // queue is emptied. Requests from other programs, such as xclip asking for the clipboard, are
    // answered only in here. While there is no driver yet it only sleeps.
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
        // Waiting directly in waitpid could block for good, since the program may itself be
        // waiting for an answer from our driver. So the exit is polled between pumps, for at most
        // 20 seconds.
        pid_t pid = Start(arguments, m_work + ".out");
        int status = -1;
        if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000)) {
            ADD_FAILURE() << arguments[0] << " did not end";
            Stop(pid);
        }
        if (output)
            *output = ReadFile(m_work + ".out");
        // The result is -1 for a program that was ended by a signal or had to be stopped here. In
        // the second case status still has its first value of -1, which WIFEXITED does not take
        // for a normal end.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Tests call it as ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd)): nothing goes on with a
    // window that never showed.
    void ShowTestWindow(HWND* shown, SIZE size = {200, 120}) {
        // XWindowOf() finds the window by this title, so a test must destroy one such window
        // before it makes the next, or the search may return the wrong one.
        HWND hwnd = CreateWindowExW(0, u"X11DriverTest", u"测试窗口", WS_POPUP, 100, 100, size.cx,
                                    size.cy, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        // The caller's handle is filled in only after this has held. When an assertion leaves the
        // function early, the caller's variable stays as it was.
        ASSERT_TRUE(WaitFor([&] { return Ready(XWindowOf()); }, 5000)) << WindowState(XWindowOf());
        *shown = hwnd;
    }

    // Viewable, and under a manager managed by it: only then do its input and geometry hold.
    bool Ready(Window window) {
        return GetParam() == Manager::Openbox ? Managed(window) : Viewable(window);
    }

    // The test window's X window, seen from the other connection.
    Window XWindowOf() { return FindNamed(DefaultRootWindow(m_observer), "测试窗口"); }

    // Searches the whole tree below parent, depth first, and returns the first match or 0. Looking
    // at the root's children would not be enough: a manager puts the window inside a frame, and
    // the title is on the inner window.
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
            // The length is given in units of four bytes, so 256 reads up to 1024 bytes. A longer
            // title would arrive cut off and match no name.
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
        // A window directly under the root has no frame, and the answer is then false. The
        // question is separate from Viewable because a frame can stay on the screen, empty, after
        // the window in it was unmapped.
        const Window parent = ParentOf(window);
        return parent != 0 && parent != DefaultRootWindow(m_observer) && Viewable(parent);
    }

    // The window's parent, 0 when the window is gone.
    Window ParentOf(Window window) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_observer, window, &root, &parent, &children, &count))
            return 0;
        // XQueryTree allocates the list of children even when only the parent is wanted. It is
        // null for a window without children.
        if (children)
            XFree(children);
        return parent;
    }

    // The window itself, or the manager's frame around it: the child of the root that holds it.
    Window TopLevelOf(Window window) {
        // Climbs one level at a time until the parent is the root. With root > frame > inner >
        // client, starting at client, window becomes inner and then frame, whose parent is the
        // root, so frame is returned. A window that is gone gives 0.
        for (Window parent = ParentOf(window); parent != 0; parent = ParentOf(window)) {
            if (parent == DefaultRootWindow(m_observer))
                return window;
            window = parent;
        }
        return 0;
    }

    // Whether window a stands above window b on the screen.
    bool StandsAbove(Window a, Window b) {
        const Window top = TopLevelOf(a);
        const Window bottom = TopLevelOf(b);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (top == 0 || bottom == 0 ||
            !XQueryTree(m_observer, DefaultRootWindow(m_observer), &root, &parent, &children,
                        &count))
            return false;
        const auto end = children + count;
        // The server lists children from the bottom of the stack to the top, so the later place in
        // the list is the higher window. Only direct children of the root are listed, which is why
        // both windows were first replaced by their top levels.
        const bool above = std::find(children, end, top) > std::find(children, end, bottom);
        XFree(children);
        return above;
    }

    // The clipboard takes data only from an owner window, as the system's does.
    HWND Owner() {
        // Created on first use and never shown, then kept until StartDriver forgets it. A test can
        // so copy several times with the same owner.
        if (m_owner == nullptr)
            m_owner = CreateWindowExW(0, u"X11DriverTest", u"owner", WS_POPUP, 0, 0, 10, 10,
                                      nullptr, nullptr, nullptr, nullptr);
        return m_owner;
    }

    bool PutText(const std::u16string& text) {
        if (!OpenClipboard(Owner()))
            return false;
        EmptyClipboard();
        // Two bytes for each unit and two for the closing zero: "ab" takes (2 + 1) * 2 = 6 bytes.
        // The reader of CF_UNICODETEXT finds the end of the text by that zero.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
        auto* units = static_cast<char16_t*>(GlobalLock(block));
        std::memcpy(units, text.c_str(), (text.size() + 1) * 2);
        GlobalUnlock(block);
        // Once this succeeds the block belongs to the clipboard, so it must not be freed or
        // written to here.
        const bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
        return placed;
    }

    std::string m_display;
    // The start of the names of this process's scratch files: ".out" for what RunToEnd captures,
    // ".in" for what a test feeds to xclip, and "-bin" for the folder of scripts in the shell
    // tests.
    std::string m_work;
    pid_t m_xvfb = -1;
    // The process of openbox or of xcompmgr, whichever the parameter asked for. It stays -1 when
    // there is neither, and Stop then does nothing.
    pid_t m_openbox = -1;
    std::string m_managerLog;
    std::vector<pid_t> m_children;
    Display* m_observer = nullptr;
    std::unique_ptr<Driver> m_driver;
    HWND m_owner = nullptr;
};

TEST_P(X11DriverTest, HiddenWindowIsOffTheScreenWhenShowWindowReturns) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    const Window window = XWindowOf();
    ASSERT_TRUE(Viewable(window));
    ShowWindow(hwnd, SW_HIDE);
    // No pumping in between: the caller may capture the screen right now.
    XSync(m_observer, False);
    // The sync above concerns only the observer's own requests. This holds only if the server has
    // carried out the driver's hiding before ShowWindow returned. Under openbox the frame must
    // have gone by then as well.
    EXPECT_FALSE(Viewable(window));
    EXPECT_FALSE(FrameShows(window));
}

// The colour of a screen pixel, as 0xRRGGBB.
unsigned long ScreenPixel(Display* display, int x, int y) {
    // An image of the root includes the windows that are visible over it, so this is the screen as
    // a user sees it. A failed capture gives 0, which is also black; the tests therefore look for
    // colours other than black.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
    if (image)
        XDestroyImage(image);
    return pixel;
}

// A colour of its own at each point of the test window, as 0xRRGGBB.
std::uint32_t PatternAt(int x, int y) {
    // x goes into the red byte and y into the green one: point (123, 77) gives 0x7B4D5A. Colours
    // stay different from point to point as long as both coordinates are below 256, which a 200 x
    // 120 window keeps.
    return (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) | 0x5A;
}

// The part of the 200 x 120 bitmap in area, drawn through a window DC as any GDI drawing
// reaches the window.
void DrawThroughWindowDc(HWND hwnd, HBITMAP bitmap, const RECT& area) {
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP previous = SelectObject(memory, bitmap);
    HDC window = GetDC(hwnd);
    // Source and target use the same coordinates, so a part of the bitmap lands where it belongs
    // in the window and the rest of the window is not touched.
    BitBlt(window, area.left, area.top, area.right - area.left, area.bottom - area.top, memory,
           area.left, area.top, SRCCOPY);
    ReleaseDC(hwnd, window);
    // The bitmap is taken out of the DC before the DC goes, so that the caller can delete it; a
    // bitmap that is still selected cannot be deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

TEST_P(X11DriverTest, TheScreenShowsTheWindowsPixelsAndEachChangedArea) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    HBITMAP bitmap =
        PictureOf(200, 120, [](int x, int y) { return 0xFF000000u | PatternAt(x, y); });
    DrawThroughWindowDc(hwnd, bitmap, {0, 0, 200, 120});
    // A compositor shows it on its next frame.
    ASSERT_TRUE(
        WaitFor([&] { return ScreenPixel(m_observer, 223, 177) == PatternAt(123, 77); }, 3000));
    // The four corners, where a picture that is shifted or cut off by one pixel shows first, and
    // one point inside. The window stands at (100, 100), hence the added 100.
    for (POINT p : {POINT{0, 0}, POINT{199, 0}, POINT{0, 119}, POINT{123, 77}, POINT{199, 119}})
        EXPECT_EQ(ScreenPixel(m_observer, 100 + p.x, 100 + p.y), PatternAt(p.x, p.y))
            << "at " << p.x << "," << p.y;

    // A change to part of the window shows there and leaves the rest as it was.
    const auto bits = pixels::DibSectionBits(bitmap);
    ASSERT_TRUE(bits);
    // This recolours the whole bitmap in memory, while only the area from (50, 40) to (80, 60) is
    // copied to the window. A driver that sent more than the changed area would show the new
    // colour outside it.
    std::fill_n(reinterpret_cast<std::uint32_t*>(bits->bits), 200 * 120, 0xFF102030u);
    DrawThroughWindowDc(hwnd, bitmap, {50, 40, 80, 60});
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(m_observer, 150, 140) == 0x102030u; }, 3000));
    // Right and bottom do not belong to the area, so its last changed pixel is (79, 59), on the
    // screen (179, 159). The pixels diagonally next to it at (80, 60), and next to the first
    // corner at (49, 39), must still have the pattern.
    EXPECT_EQ(ScreenPixel(m_observer, 179, 159), 0x102030u);
    EXPECT_EQ(ScreenPixel(m_observer, 180, 160), PatternAt(80, 60));
    EXPECT_EQ(ScreenPixel(m_observer, 149, 139), PatternAt(49, 39));
    DeleteObject(bitmap);
}

Window FocusWindow(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

TEST_P(X11DriverTest, MessageBoxRunsBesideTheLoopAboveItsDisabledOwnerWithTheKeyboard) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd, {600, 400}));
    const Window owner = XWindowOf();
    constexpr std::uint32_t kBlue = 0x2040C0;
    HBITMAP blue = PictureOf(600, 400, [](int, int) { return 0xFF000000u | kBlue; });
    // A box that held the program's loop would never see the steps below end it.
    bool ended = false;
    // Lets 300 rounds of 100 ms pass, half a minute, and then presses Escape in the box from
    // outside. The test then fails with the wrong answer and does not hang the run. It needs a
    // thread because the main one is inside MessageBoxW.
    std::thread watchdog([&ended] {
        for (int i = 0; i < 300 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ended) {
            pid_t escape =
                Start({"xdotool", "search", "--name", "^确认$", "key", "--window", "%1", "Escape"});
            waitpid(escape, nullptr, 0);
        }
    });
    // The test's own code is held up in MessageBoxW, so it proceeds on the owner's timer, at most
    // one step per tick. Paint draws on the owner, ShowPainted waits for the drawing and clicks
    // the owner, RaiseBox waits for the box to be on top, and Answer presses Return.
    enum class Step { Paint, ShowPainted, RaiseBox, Answer, Answered } step = Step::Paint;
    // Filled in by the steps and judged after the box has closed.
    struct Seen {
        int ticks = 0;
        bool ownerDisabled = false;
        bool painted = false;
        bool raisedWithKeyboard = false;
        std::size_t clicksBefore = 0;
    } seen;
    int waited = 0;
    pid_t input = -1;
    onTimer = [&] {
        ++seen.ticks;
        const Window box = FindNamed(DefaultRootWindow(m_observer), "确认");
        switch (step) {
        case Step::Paint: {
            // Asked while the box is up. The last expectations check the opposite, that the owner
            // is enabled again and has the keyboard.
            seen.ownerDisabled = IsWindowEnabled(hwnd) == FALSE;
            HDC memory = CreateCompatibleDC(nullptr);
            HBITMAP previous = SelectObject(memory, blue);
            HDC window = GetDC(hwnd);
            BitBlt(window, 0, 0, 600, 400, memory, 0, 0, SRCCOPY);
            ReleaseDC(hwnd, window);
            SelectObject(memory, previous);
            DeleteDC(memory);
            step = Step::ShowPainted;
            break;
        }
        // The step repeats on each tick until the box exists and the blue has arrived. The owner
        // covers the screen from (100, 100) to (700, 500), so (110, 490) is its own point (10,
        // 390), near the lower left corner.
        case Step::ShowPainted:
            // Outside the box, which stands centred on the window.
            if (box == 0 || ScreenPixel(m_observer, 110, 490) != kBlue)
                break;
            seen.painted = true;
            if (GetParam() != Manager::Openbox) {
                // As if the user had brought the window up: nobody else stacks without a manager.
                XRaiseWindow(m_observer, owner);
                XSetInputFocus(m_observer, owner, RevertToParent, CurrentTime);
                XSync(m_observer, False);
            }
            seen.clicksBefore = std::count(received.messages.begin(), received.messages.end(),
                                           static_cast<UINT>(WM_LBUTTONDOWN));
            // Started without waiting for its end. RunToEnd would pump messages, and a timer tick
            // among them would enter this function again before the step has moved on.
            input = Start({"xdotool", "mousemove", "110", "110", "click", "1"});
            step = Step::RaiseBox;
            break;
        case Step::RaiseBox:
            // Collects xdotool without blocking. input becomes -1 only when the click has been
            // sent, and the check below demands that, so the box is not judged by how it stood
            // before the click.
            if (waitpid(input, nullptr, WNOHANG) == input)
                input = -1;
            seen.raisedWithKeyboard =
                input < 0 && StandsAbove(box, owner) && FocusWindow(m_observer) == box;
            // After more than 100 fruitless ticks of 50 ms, some five seconds, the test goes on
            // without success. The box is then still answered, and the failure shows in the
            // expectations.
            if (seen.raisedWithKeyboard || ++waited > 100)
                step = Step::Answer;
            break;
        case Step::Answer:
            // Return answers with the focused first button; Escape would answer "否".
            input = Start({"xdotool", "key", "Return"});
            step = Step::Answered;
            break;
        case Step::Answered:
            break;
        }
    };
    SetTimer(hwnd, 1, 50, nullptr);
    const int answer = MessageBoxW(hwnd, u"要替换它吗?", u"确认", MB_YESNO | MB_ICONWARNING);
    // Set before the join, so that the watchdog leaves its loop at its next look and does not send
    // its Escape to a box that is no longer there.
    ended = true;
    watchdog.join();
    KillTimer(hwnd, 1);
    onTimer = nullptr;
    // Normally this is the xdotool that pressed Return, which no step has collected.
    if (input > 0)
        waitpid(input, nullptr, 0);
    DeleteObject(blue);

    EXPECT_EQ(answer, IDYES);
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_TRUE(seen.painted) << "the owner's new pixels did not reach the screen";
    EXPECT_TRUE(seen.raisedWithKeyboard)
        << "after a click on the owner the box is not above it with the keyboard";
    EXPECT_EQ(std::count(received.messages.begin(), received.messages.end(),
                         static_cast<UINT>(WM_LBUTTONDOWN)),
              seen.clicksBefore)
        << "the disabled owner took the click";
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    // Waited for, since the focus comes back through events after the box has gone.
    EXPECT_TRUE(WaitFor([&] { return FocusWindow(m_observer) == owner; }, 3000))
        << "the owner did not get the keyboard back";
}

// Where the window's client area is on the screen, in its pixels.
RECT ScreenRect(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a manager's frame.
    // Translating the window's own (0, 0) into the root's coordinates gives the true place on the
    // screen.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, x + attributes.width, y + attributes.height};
}

TEST_P(X11DriverTest, OnADesktopScaledTwiceEachUnitIsTwoPixelsOfTheScreen) {
    // A message box's size at 1, to compare with.
    const auto boxSize = [this] {
        // Opens a box, measures it from the timer and closes it. The lambda is run once under the
        // first driver and once under the scaled one, and the two sizes are compared at the end.
        HWND hwnd = CreateWindowExW(0, u"X11DriverTest", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr,
                                    nullptr, nullptr, nullptr);
        SIZE size{};
        onTimer = [&] {
            const Window box = FindNamed(DefaultRootWindow(m_observer), "确认");
            // A size that is already set means the box was measured and asked to close. Without
            // this test the ticks until it disappears would send the request again.
            if (size.cx != 0 || box == 0 || !Viewable(box))
                return;
            const RECT r = ScreenRect(m_observer, box);
            size = {r.right - r.left, r.bottom - r.top};
            XEvent close{};
            // Asks the box to close as a window manager's close button does. MessageBoxW then
            // returns, and size is ready for the caller.
            close.xclient.type = ClientMessage;
            close.xclient.window = box;
            close.xclient.message_type = XInternAtom(m_observer, "WM_PROTOCOLS", False);
            close.xclient.format = 32;
            close.xclient.data.l[0] =
                static_cast<long>(XInternAtom(m_observer, "WM_DELETE_WINDOW", False));
            XSendEvent(m_observer, box, False, NoEventMask, &close);
            XFlush(m_observer);
        };
        SetTimer(hwnd, 1, 50, nullptr);
        MessageBoxW(hwnd, u"要替换它吗?", u"确认", MB_YESNO);
        onTimer = nullptr;
        DestroyWindow(hwnd);
        return size;
    };
    const SIZE unscaled = boxSize();
    ASSERT_GT(unscaled.cx, 0);
    ASSERT_NO_FATAL_FAILURE(StartDriver("2"));

    MONITORINFO info{sizeof(MONITORINFO)};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTOPRIMARY), &info));
    // The screen has 1280 x 800 pixels, and at two pixels a unit the program sees 640 x 400.
    EXPECT_EQ(info.rcMonitor.right, 640);
    EXPECT_EQ(info.rcMonitor.bottom, 400);
    EXPECT_EQ(info.rcWork.right, 640);

    HWND hwnd = CreateWindowExW(0, u"X11DriverTest", u"测试窗口", WS_POPUP | WS_THICKFRAME, 100,
                                100, 200, 120, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ASSERT_TRUE(WaitFor([&] { return Ready(XWindowOf()); }, 5000)) << WindowState(XWindowOf());
    const Window window = XWindowOf();
    const RECT onScreen = ScreenRect(m_observer, window);
    // Doubled from units: the left edge 100 becomes 200, the right edge 100 + 200 = 300 becomes
    // 600, and the bottom edge 100 + 120 = 220 becomes 440.
    EXPECT_EQ(onScreen.left, 200);
    EXPECT_EQ(onScreen.top, 200);
    EXPECT_EQ(onScreen.right, 600);
    EXPECT_EQ(onScreen.bottom, 440);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(m_observer, window, &hints, &supplied));
    // Size hints are in pixels, so the limits of 150 and 700 units appear as 300 and 1400. The
    // increment of 2 keeps a manager from giving the window a size that is half a unit wide.
    EXPECT_EQ(hints.min_width, 2 * kMinTrack.x);
    EXPECT_EQ(hints.max_height, 2 * kMaxTrack.y);
    EXPECT_EQ(hints.width_inc, 2);

    // Drawn in units, each unit two pixels each way on the screen.
    HBITMAP bitmap =
        PictureOf(200, 120, [](int x, int y) { return 0xFF000000u | PatternAt(x, y); });
    DrawThroughWindowDc(hwnd, bitmap, {0, 0, 200, 120});
    DeleteObject(bitmap);
    // A compositor shows the new pixels in its own time, part by part.
    const POINT kProbes[] = {{447, 355}, {200, 200}, {201, 201}, {599, 439}, {446, 354}};
    const auto shown = [&](POINT p) {
        // Turns a screen pixel back into the unit it shows. (446, 354) and (447, 355) both give
        // ((p.x - 200) / 2, (p.y - 200) / 2) = (123, 77), as the division drops the remainder, so
        // both must have the same colour.
        return ScreenPixel(m_observer, p.x, p.y) == PatternAt((p.x - 200) / 2, (p.y - 200) / 2);
    };
    // The result is not looked at, because the loop below checks the same points and says which
    // one is wrong.
    WaitFor([&] { return std::all_of(std::begin(kProbes), std::end(kProbes), shown); }, 3000);
    for (POINT p : kProbes)
        EXPECT_EQ(ScreenPixel(m_observer, p.x, p.y), PatternAt((p.x - 200) / 2, (p.y - 200) / 2))
            << "at " << p.x << "," << p.y;

    // The pointer in units; a move from outside in pixels reaches the core in units.
    RunToEnd({"xdotool", "mousemove", "301", "303"});
    ASSERT_TRUE(WaitFor([&] { return !received.moves.empty(); }, 3000));
    // Pixel (301, 303) lies in unit (150, 151), the half being dropped, and the window starts at
    // unit (100, 100), which leaves (50, 51) in the client area. GetCursorPos below gives the unit
    // on the screen, 150.
    EXPECT_EQ(received.moves.back(), MAKELPARAM(50, 51));
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 150);
    RunToEnd({"xdotool", "windowmove", std::to_string(window), "300", "250"});
    RECT bounds{};
    EXPECT_TRUE(WaitFor(
        [&] {
            GetWindowRect(hwnd, &bounds);
            // The window was moved to pixel (300, 250), which is unit (150, 125).
            return bounds.left == 150 && bounds.top == 125;
        },
        5000))
        << bounds.left << "," << bounds.top;
    DestroyWindow(hwnd);

    const SIZE scaled = boxSize();
    EXPECT_EQ(scaled.cx, 2 * unscaled.cx);
    EXPECT_EQ(scaled.cy, 2 * unscaled.cy);
}

TEST_P(X11DriverTest, WorkAreaLeavesOutAPanelTheManagerReserves) {
    MONITORINFO info{sizeof(MONITORINFO)};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTOPRIMARY), &info));
    EXPECT_EQ(info.rcMonitor.right, 1280);
    EXPECT_EQ(info.rcMonitor.bottom, 800);
    // The whole-screen size above is checked in all three settings; the rest needs openbox.
    if (GetParam() != Manager::Openbox)
        GTEST_SKIP() << "only a window manager reserves room for panels";
    // A 40-pixel panel along the top, as a desktop's panel announces itself.
    const Window panel =
        XCreateSimpleWindow(m_observer, DefaultRootWindow(m_observer), 0, 0, 1280, 40, 0, 0, 0);
    const Atom type = XInternAtom(m_observer, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(m_observer, "_NET_WM_WINDOW_TYPE_DOCK", False);
    // Both properties are set before the window is mapped, since a manager reads them when it
    // takes the window on. Without the dock type it would treat the panel as an ordinary window.
    XChangeProperty(m_observer, panel, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // The first four values are the room kept at the left, right, top and bottom, the others the
    // start and end of each strip. So 40 rows at the top are reserved from x = 0 to 1279. They are
    // of type long because Xlib expects that for format 32.
    const long strut[12] = {0, 0, 40, 0, 0, 0, 0, 0, 0, 1279, 0, 0};
    XChangeProperty(m_observer, panel, XInternAtom(m_observer, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                    12);
    XMapWindow(m_observer, panel);
    XFlush(m_observer);
    EXPECT_TRUE(WaitFor(
        [&] {
            // Asked anew in each round, as the new work area reaches the driver only through
            // events from the manager. Only the work area may shrink; the monitor itself still
            // starts at 0.
            GetMonitorInfoW(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTOPRIMARY), &info);
            return info.rcWork.top == 40;
        },
        5000));
    EXPECT_EQ(info.rcWork.bottom, 800);
    EXPECT_EQ(info.rcMonitor.top, 0);
}

TEST_P(X11DriverTest, MinimisedWindowLeavesTheScreenAndComesBackOnRestore) {
    if (GetParam() != Manager::Openbox)
        GTEST_SKIP() << "without a manager minimising lowers the window (test below)";
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    const Window window = XWindowOf();
    ShowWindow(hwnd, SW_MINIMIZE);
    // The frame is asked about too, since an unmapped window in a frame that still shows would
    // leave an empty box on the screen.
    EXPECT_TRUE(WaitFor([&] { return !Viewable(window) && !FrameShows(window); }, 5000));
    // Iconified by the manager, so that its taskbar can bring it back.
    EXPECT_EQ(WmState(window), 3); // IconicState
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(WaitFor([&] { return Viewable(window); }, 5000));
    EXPECT_FALSE(IsIconic(hwnd));
}

TEST_P(X11DriverTest, MinimisedWithoutManagerGoesBelowOthersAndAClickBringsItBack) {
    if (GetParam() == Manager::Openbox)
        GTEST_SKIP() << "the manager iconifies (test above)";
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    const Window window = XWindowOf();
    const Window root = DefaultRootWindow(m_observer);
    // It covers (50, 50) to (200, 150), the window under test (100, 100) to (300, 220). They
    // overlap, so stacking matters, and the right and lower part of our window stays free for the
    // click below.
    const Window other = XCreateSimpleWindow(m_observer, root, 50, 50, 150, 100, 0, 0, 0);
    XMapWindow(m_observer, other);
    XFlush(m_observer);
    ShowWindow(hwnd, SW_MINIMIZE);
    // Stacking order, bottom first.
    auto below = [&] {
        Window r = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(m_observer, root, &r, &parent, &children, &count);
        int ours = -1;
        int theirs = -1;
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == window)
                ours = static_cast<int>(i);
            if (children[i] == other)
                theirs = static_cast<int>(i);
        }
        if (children)
            XFree(children);
        // Children are listed bottom first, so the smaller index is the lower window. An index of
        // -1, for a window not found, makes the answer false on either side. With no manager both
        // are direct children of the root.
        return ours >= 0 && ours < theirs;
    };
    EXPECT_TRUE(WaitFor(below, 5000)) << window << " " << other;
    // The window stays mapped although the core calls it minimised: without a manager there is no
    // taskbar to bring an unmapped window back.
    EXPECT_TRUE(Viewable(window));
    EXPECT_TRUE(IsIconic(hwnd));
    // The part left uncovered takes a click, which restores it above the other window.
    RunToEnd({"xdotool", "mousemove", "280", "210", "click", "1"});
    EXPECT_TRUE(WaitFor([&] { return !IsIconic(hwnd) && !below(); }, 5000));
    XDestroyWindow(m_observer, other);
    XFlush(m_observer);
}

TEST_P(X11DriverTest, SizeHintsCarryTheTrackSizesOfResizableWindowsAndFixOthers) {
    HWND fixed = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&fixed));
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(m_observer, XWindowOf(), &hints, &supplied));
    // A smallest size equal to the largest is how an X program tells a manager that its window
    // cannot be resized. Both flags must be set, or the manager ignores the values.
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(hints.min_width, 200);
    EXPECT_EQ(hints.max_width, 200);
    EXPECT_EQ(hints.min_height, 120);
    EXPECT_EQ(hints.max_height, 120);
    // Gone before the next window is made with the same title, so that XWindowOf() cannot find
    // this one again.
    DestroyWindow(fixed);

    HWND sizable = CreateWindowExW(0, u"X11DriverTest", u"测试窗口", WS_POPUP | WS_THICKFRAME, 100,
                                   100, 200, 120, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(sizable, SW_SHOWNORMAL);
    ASSERT_TRUE(WaitFor([&] { return Ready(XWindowOf()); }, 5000)) << WindowState(XWindowOf());
    ASSERT_TRUE(XGetWMNormalHints(m_observer, XWindowOf(), &hints, &supplied));
    // These are the values TestWindowProc gave for WM_GETMINMAXINFO, which it does for this window
    // because of WS_THICKFRAME.
    EXPECT_EQ(hints.min_width, kMinTrack.x);
    EXPECT_EQ(hints.min_height, kMinTrack.y);
    EXPECT_EQ(hints.max_width, kMaxTrack.x);
    EXPECT_EQ(hints.max_height, kMaxTrack.y);
    DestroyWindow(sizable);
}

TEST_P(X11DriverTest, MovesAndSizesFromOutsideReachTheCoreWithinTheTrackSizes) {
    HWND hwnd = CreateWindowExW(0, u"X11DriverTest", u"测试窗口", WS_POPUP | WS_THICKFRAME, 100,
                                100, 200, 120, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ASSERT_TRUE(WaitFor([&] { return Ready(XWindowOf()); }, 5000)) << WindowState(XWindowOf());
    // Showing the window may already have produced WM_MOVE and WM_SIZE. Cleared here, the record
    // proves that those found below come from the changes made outside.
    received = {};
    RunToEnd({"xdotool", "windowmove", std::to_string(XWindowOf()), "300", "250"});
    RECT rect{};
    // Makes a condition for WaitFor. wanted is copied into the inner lambda because the parameter
    // is gone when at() returns, while rect is shared, so that a failure message can print the
    // last place seen. RECT is four numbers without gaps, so comparing its bytes is exact.
    auto at = [&](RECT wanted) {
        return [&, wanted] {
            GetWindowRect(hwnd, &rect);
            return std::memcmp(&rect, &wanted, sizeof rect) == 0;
        };
    };
    // Only the place changes: 300 + 200 = 500 and 250 + 120 = 370.
    EXPECT_TRUE(WaitFor(at({300, 250, 500, 370}), 5000))
        << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    EXPECT_NE(std::find(received.messages.begin(), received.messages.end(), WM_MOVE),
              received.messages.end());
    RunToEnd({"xdotool", "windowsize", std::to_string(XWindowOf()), "260", "150"});
    EXPECT_TRUE(WaitFor(at({300, 250, 560, 400}), 5000))
        << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    EXPECT_NE(std::find(received.messages.begin(), received.messages.end(), WM_SIZE),
              received.messages.end());
    // Below the smallest size: the window keeps its minimum, on the screen too.
    RunToEnd({"xdotool", "windowsize", std::to_string(XWindowOf()), "50", "40"});
    auto screenSize = [&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_observer, XWindowOf(), &attributes);
        return std::pair{attributes.width, attributes.height};
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            // Asked for 50 x 40, the window must end at 150 x 100, from (300, 250) to (450, 350),
            // both in the core and on the server. Without a manager nobody enforces the size
            // hints, so there the driver has to set the size back itself.
            return at({300, 250, 300 + kMinTrack.x, 250 + kMinTrack.y})() &&
                   screenSize() == std::pair{kMinTrack.x, kMinTrack.y};
        },
        5000))
        << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    // A click where the window now is reaches it there.
    received = {};
    RunToEnd({"xdotool", "mousemove", "310", "300", "click", "1"});
    ASSERT_TRUE(WaitFor([] { return !received.moves.empty(); }, 5000));
    // (310, 300) less the window's corner (300, 250) is (10, 50). Row 50 is below the 30 caption
    // rows, so the move arrives as a client message.
    EXPECT_EQ(received.moves.back(), MAKELPARAM(10, 50));
    DestroyWindow(hwnd);
}

TEST_P(X11DriverTest, WindowDestroyedByAnotherProgramIsDestroyedInTheCore) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    // xdotool's windowclose destroys the X window outright and does not ask the program, so no
    // WM_CLOSE comes first. The core has to drop its own window in reply.
    RunToEnd({"xdotool", "windowclose", std::to_string(XWindowOf())});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(hwnd); }, 5000));
    EXPECT_NE(std::find(received.messages.begin(), received.messages.end(), WM_DESTROY),
              received.messages.end());
}

TEST_P(X11DriverTest, MaximisedWindowFillsTheWorkArea) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    const Window window = XWindowOf();
    ShowWindow(hwnd, SW_MAXIMIZE);
    auto fills = [&] {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(m_observer, window, DefaultRootWindow(m_observer), 0, 0, &x, &y,
                              &child);
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_observer, window, &attributes);
        // No panel is on the display, so the work area is the whole screen. The window's own
        // corner is compared, not that of a frame, so a border or title around it would make this
        // fail.
        return x == 0 && y == 0 && attributes.width == 1280 && attributes.height == 800;
    };
    EXPECT_TRUE(WaitFor(fills, 5000));
    ShowWindow(hwnd, SW_RESTORE);
    RECT rect{};
    EXPECT_TRUE(WaitFor(
        [&] {
            GetWindowRect(hwnd, &rect);
            XWindowAttributes attributes{};
            XGetWindowAttributes(m_observer, window, &attributes);
            // The core and the server are both asked, since either could be back at the old size
            // while the other is not.
            return rect.left == 100 && attributes.width == 200;
        },
        5000))
        << "core " << rect.left << "," << rect.top << " " << rect.right - rect.left << "x"
        << rect.bottom - rect.top << ", zoomed " << IsZoomed(hwnd) << "; " << WindowState(window);
}

TEST_P(X11DriverTest, CloseFromTheWindowManagerArrivesAsWmCloseWithZero) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    XEvent event{};
    // The message a window manager sends for its close button: type WM_PROTOCOLS, with
    // WM_DELETE_WINDOW as the first value.
    event.xclient.type = ClientMessage;
    event.xclient.window = XWindowOf();
    event.xclient.message_type = XInternAtom(m_observer, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_observer, "WM_DELETE_WINDOW", False));
    XSendEvent(m_observer, event.xclient.window, False, NoEventMask, &event);
    XFlush(m_observer);
    ASSERT_TRUE(WaitFor([] { return !received.closeCodes.empty(); }, 5000));
    // Exactly one close with a wParam of 0. TestWindowProc keeps WM_CLOSE from the default
    // procedure, so the window still exists and the test destroys it.
    EXPECT_EQ(received.closeCodes, std::vector<WPARAM>{0});
    DestroyWindow(hwnd);
}

TEST_P(X11DriverTest, DraggingTheCaptionMovesTheWindow) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    // The press is at (50, 10) in the window, within the caption rows. The pointer then goes from
    // (150, 110) to (190, 150), 40 each way, which takes the window from (100, 100) to (140, 140).
    // The pauses let the moves arrive one after the other.
    RunToEnd({"xdotool", "mousemove", "150",     "110", "mousedown", "1",   "sleep",
              "0.1",     "mousemove", "160",     "120", "sleep",     "0.1", "mousemove",
              "175",     "135",       "sleep",   "0.1", "mousemove", "190", "150",
              "sleep",   "0.1",       "mouseup", "1"});
    const Window window = XWindowOf();
    auto placed = [&] {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(m_observer, window, DefaultRootWindow(m_observer), 0, 0, &x, &y,
                              &child);
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        // The place on the screen and the place in the core must agree; the size below must not
        // have changed on the way.
        return x == 140 && y == 140 && rect.left == 140 && rect.top == 140;
    };
    EXPECT_TRUE(WaitFor(placed, 5000));
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 120);
}

TEST_P(X11DriverTest, LayeredWindowIsBlendedOverWhatLiesBeneathWithOrWithoutACompositor) {
    // Another program's white window lies beneath.
    const Window below =
        XCreateSimpleWindow(m_observer, DefaultRootWindow(m_observer), 90, 90, 80, 40, 0, 0,
                            WhitePixel(m_observer, DefaultScreen(m_observer)));
    XSetWindowAttributes attributes{};
    // Keeps a window manager from framing or moving the white window. It has to be set before the
    // window is mapped, since the manager is asked at that moment.
    attributes.override_redirect = True;
    XChangeWindowAttributes(m_observer, below, CWOverrideRedirect, &attributes);
    XMapWindow(m_observer, below);
    XSync(m_observer, False);
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(m_observer, 130, 110) == 0xFFFFFF; }, 5000));

    HWND hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, u"X11DriverTest", u"测试窗口",
                                WS_POPUP, 100, 100, 40, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Columns 0-19: opaque red; 20-34: a quarter-dark shadow; 35-39: nothing at all.
    HBITMAP bitmap = PictureOf(40, 20, [](int x, int) {
        // Colours are premultiplied, so the shadow 0x40000000 is black at an alpha of 0x40, about
        // a quarter.
        return x < 20 ? 0xFFFF0000u : x < 35 ? 0x40000000u : 0u;
    });
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP previous = SelectObject(dc, bitmap);
    POINT origin{0, 0};
    SIZE size{40, 20};
    // Blends by the alpha of each pixel; the 255 for the whole window adds no transparency of its
    // own.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(
        UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, dc, &origin, 0, &blend, ULW_ALPHA));
    SelectObject(dc, previous);
    DeleteDC(dc);
    // UpdateLayeredWindow has taken the picture over, so the bitmap can go before the window is
    // even shown.
    DeleteObject(bitmap);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return Viewable(XWindowOf()); }, 5000));

    const Window window = XWindowOf();
    XWindowAttributes shown{};
    XGetWindowAttributes(m_observer, window, &shown);
    // Under a compositor the window has 32 bits with an alpha channel, and the compositor does the
    // blending. Elsewhere it has the screen's 24 bits, and the driver must blend with what lies
    // beneath itself. The pixels on the screen must be the same either way.
    EXPECT_EQ(shown.depth, GetParam() == Manager::Compositor ? 32 : 24);
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(m_observer, window, ShapeBounding, &count, &ordering);
    int right = 0;
    for (int i = 0; i < count; ++i)
        right = std::max(right, rects[i].x + rects[i].width);
    if (rects)
        XFree(rects);
    // The shape reaches over the full 40 columns, the five fully transparent ones included.
    EXPECT_EQ(right, 40);

    // 0x40 of black over white leaves 0xBF; the opaque half is red.
    const auto blended = [&] { return ScreenPixel(m_observer, 125, 110) == 0xBFBFBF; };
    EXPECT_TRUE(WaitFor(blended, 5000)) << std::hex << ScreenPixel(m_observer, 125, 110);
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(m_observer, 105, 110) == 0xFF0000; }, 5000));
    EXPECT_EQ(ScreenPixel(m_observer, 137, 110), 0xFFFFFFu) << "the transparent edge shows through";

    // Moved partly over its old place: the blend follows what lies beneath the new place, and
    // never the window's own old picture.
    SetWindowPos(hwnd, nullptr, 110, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const auto movedBlend = [&] {
        // The window now starts at 110, so 132 is column 22, shadow, and 112 is column 2, red.
        // Before the move 132 was column 32, shadow too: blending over the old picture would
        // darken it a second time, 191 * 191 / 255 = 143 = 0x8F.
        return ScreenPixel(m_observer, 132, 110) == 0xBFBFBF &&
               ScreenPixel(m_observer, 112, 110) == 0xFF0000;
    };
    EXPECT_TRUE(WaitFor(movedBlend, 5000)) << std::hex << ScreenPixel(m_observer, 132, 110);
    EXPECT_EQ(ScreenPixel(m_observer, 147, 110), 0xFFFFFFu);
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(m_observer, 105, 110) == 0xFFFFFF; }, 5000))
        << "nothing left behind";
    XDestroyWindow(m_observer, below);
}

TEST_P(X11DriverTest, WindowRegionShapesTheWindow) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    const Window window = XWindowOf();
    auto extents = [&] {
        int count = 0;
        int ordering = 0;
        XRectangle* rects =
            XShapeGetRectangles(m_observer, window, ShapeBounding, &count, &ordering);
        // Starts inside out, so that the first rectangle sets all four edges. With no rectangles
        // left stays 10000, which matches neither wait below.
        RECT box{10000, 10000, 0, 0};
        for (int i = 0; i < count; ++i) {
            box.left = std::min<LONG>(box.left, rects[i].x);
            box.top = std::min<LONG>(box.top, rects[i].y);
            box.right = std::max<LONG>(box.right, rects[i].x + rects[i].width);
            box.bottom = std::max<LONG>(box.bottom, rects[i].y + rects[i].height);
        }
        if (rects)
            XFree(rects);
        return box;
    };
    // The system owns the region after this call, so the test keeps no handle to delete.
    SetWindowRgn(hwnd, CreateRectRgn(10, 20, 60, 70), TRUE);
    RECT box{};
    // The assignment inside the condition keeps the last extents for the expectations that follow,
    // which then judge the shape that ended the wait.
    EXPECT_TRUE(WaitFor([&] { return (box = extents()).left == 10; }, 5000));
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 60);
    EXPECT_EQ(box.bottom, 70);
    SetWindowRgn(hwnd, nullptr, TRUE);
    EXPECT_TRUE(WaitFor([&] { return (box = extents()).left == 0; }, 5000));
    EXPECT_EQ(box.right - box.left, 200) << "no region: the whole rectangle again";
    EXPECT_EQ(box.bottom - box.top, 120);
}

TEST_P(X11DriverTest, PointerInputArrivesAsTheMessagesOfTheWindow) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    auto got = [](UINT msg) {
        return std::count(received.messages.begin(), received.messages.end(), msg);
    };
    RunToEnd({"xdotool", "mousemove", "130", "150"});
    ASSERT_TRUE(WaitFor([] { return !received.moves.empty(); }, 5000));
    // (130, 150) on the screen less the window's corner (100, 100).
    EXPECT_EQ(received.moves.back(), MAKELPARAM(30, 50)) << "client coordinates";
    // WM_MOUSELEAVE is sent only after it was asked for, and once per request. Without this call
    // the last step of the test would wait in vain.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));

    RunToEnd({"xdotool", "click", "4", "click", "5"});
    EXPECT_TRUE(WaitFor([] { return received.wheel.size() >= 2; }, 5000));
    // X reports the wheel as buttons, 4 for up and 5 for down. Each press is one notch, +120 or
    // -120.
    EXPECT_EQ(received.wheel, (std::vector<short>{120, -120}));

    // Two presses 80 ms apart at the same place, quick enough to be a double click.
    RunToEnd({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(WaitFor([&] { return got(WM_LBUTTONDBLCLK) == 1; }, 5000));
    EXPECT_EQ(got(WM_LBUTTONDOWN), 1) << "the second press is the double click";

    RunToEnd({"xdotool", "mousemove", "900", "700"});
    EXPECT_TRUE(WaitFor([&] { return got(WM_MOUSELEAVE) == 1; }, 5000));
}

TEST_P(X11DriverTest, TypedTextArrivesAsCharactersWithSurrogatePairs) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    const std::string window = std::to_string(XWindowOf());
    // Keys go to the window with the focus, and without a manager no one else would give it to
    // this one.
    RunToEnd({"xdotool", "windowfocus", "--sync", window});
    // Keys of their own for the characters the keymap lacks: xdotool would lend a spare key to
    // each and take it back after a delay, which a loaded reader may miss. The server sends the
    // change of mapping before the keys, so the driver reads them with the new one.
    ASSERT_EQ(RunToEnd({"xmodmap", "-e", "keycode 250 = U4E2D", "-e", "keycode 251 = U1F600"}), 0);
    RunToEnd({"xdotool", "type", "--delay", "50", "a中😀"});
    // Three characters but four units: the last one, U+1F600, arrives as the pair D83D DE00 in two
    // WM_CHAR messages.
    EXPECT_TRUE(WaitFor([] { return received.chars.size() >= 4; }, 5000));
    EXPECT_EQ(received.chars, u"a中😀");
}

TEST_P(X11DriverTest, ClipboardTextReachesAnotherProgramWithLfLineEndsInEachTextTarget) {
    ASSERT_TRUE(PutText(u"first line\r\nsecond 中文 😀 café\rend"));
    struct Case {
        const char* target;
        std::string expected;
    };
    // CR LF becomes LF, while a lone CR stays. STRING is Latin-1, so é is the one byte E9 and a
    // character it lacks becomes one question mark; the emoji, two units in UTF-16, gives a single
    // one too.
    const Case cases[] = {
        {"UTF8_STRING", "first line\nsecond 中文 😀 café\rend"},
        {"text/plain;charset=utf-8", "first line\nsecond 中文 😀 café\rend"},
        {"text/plain", "first line\nsecond 中文 😀 café\rend"},
        {"TEXT", "first line\nsecond 中文 😀 café\rend"},
        {"STRING", "first line\nsecond ?? ? caf\xe9\rend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::string output;
        EXPECT_EQ(RunToEnd({"xclip", "-o", "-selection", "clipboard", "-t", c.target}, &output), 0);
        EXPECT_EQ(output, c.expected);
    }

    std::string output;
    EXPECT_EQ(RunToEnd({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}, &output), 0);
    for (const char* target :
         {"UTF8_STRING\n", "text/plain;charset=utf-8\n", "text/plain\n", "TEXT\n", "STRING\n"})
        EXPECT_NE(output.find(target), std::string::npos) << output;
    // Only text was copied, so no picture may be offered.
    EXPECT_EQ(output.find("image/png"), std::string::npos) << output;

    EXPECT_NE(RunToEnd({"xclip", "-o", "-selection", "clipboard", "-t", "text/html"}), 0)
        << "a target we do not have is refused";
}

TEST_P(X11DriverTest, LargeClipboardTextIsReadWhole) {
    // Far more than one request holds: it goes in pieces (INCR).
    std::u16string text;
    std::string expected;
    // Numbered lines, so that a piece that is lost, doubled or out of order changes the text and
    // not only its length.
    for (int i = 0; expected.size() < 1500000; ++i) {
        const std::string line = "line " + std::to_string(i);
        text += std::u16string(line.begin(), line.end()) + u"\r\n";
        expected += line + "\n";
    }
    ASSERT_TRUE(PutText(text));
    std::string output;
    EXPECT_EQ(RunToEnd({"xclip", "-o", "-selection", "clipboard"}, &output), 0);
    EXPECT_EQ(output.size(), expected.size());
    // Compared outside EXPECT_EQ, which would print both texts of 1.5 million bytes on a failure.
    EXPECT_TRUE(output == expected);
}

TEST_P(X11DriverTest, ClipboardBitmapIsServedAsPngAndBmp) {
    // Opaque; B 0xC0, G 0x40, R 0x20.
    HBITMAP bitmap = PictureOf(30, 20, [](int, int) { return 0xFF2040C0u; });
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(OpenClipboard(Owner()));
    EmptyClipboard();
    // From here the clipboard owns the bitmap, so it is not deleted in the test.
    ASSERT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);
    CloseClipboard();

    for (const char* target : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(target);
        std::string output;
        ASSERT_EQ(RunToEnd({"xclip", "-o", "-selection", "clipboard", "-t", target}, &output), 0);
        int width = 0;
        int height = 0;
        int channels = 0;
        // stb_image recognises both formats by their content. The 4 asks for red, green, blue and
        // alpha in this order, whatever the file holds, so the first byte is red although the
        // bitmap in memory starts with blue.
        stbi_uc* image =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(output.data()),
                                  static_cast<int>(output.size()), &width, &height, &channels, 4);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(width, 30);
        EXPECT_EQ(height, 20);
        EXPECT_EQ(image[0], 0x20);
        EXPECT_EQ(image[1], 0x40);
        EXPECT_EQ(image[2], 0xC0);
        stbi_image_free(image);
    }
}

// For failure messages only: a unit outside ASCII becomes a question mark, so a surrogate pair
// prints as two.
std::string ToUtf8ForTest(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text)
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

// What another program put on the clipboard, read through the API; empty until it answers.
std::u16string Paste() {
    std::u16string pasted;
    // No owner window is needed to read. If the clipboard is held by another, the result is empty,
    // and callers in WaitFor simply ask again.
    if (!OpenClipboard(nullptr))
        return pasted;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // Copied up to the closing zero while the clipboard is open. The handle stays the
        // clipboard's, so it is unlocked but not freed, and must not be used after CloseClipboard.
        pasted = static_cast<const char16_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return pasted;
}

TEST_P(X11DriverTest, TextAnotherProgramCopiedIsPastedWithCrLfLineEndsFromEachTextTarget) {
    struct Case {
        const char* target;
        std::string offered;
        std::u16string pasted;
    };
    // A lone LF becomes CR LF, an existing CR LF is not doubled, and a lone CR stays. The byte E9
    // offered as STRING is read as Latin-1, while TEXT and text/plain are read as UTF-8.
    const Case cases[] = {
        {"UTF8_STRING", "from xclip\nline 2 中\r\nend\r", u"from xclip\r\nline 2 中\r\nend\r"},
        {"STRING", "caf\xe9\nline 2", u"caf\u00e9\r\nline 2"},
        {"TEXT", "text\n中", u"text\r\n中"},
        {"text/plain", "plain\nline", u"plain\r\nline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        WriteFile(m_work + ".in", c.offered);
        // With -quiet xclip stays in the foreground, so the process id is that of the clipboard's
        // owner and Stop really ends it.
        pid_t xclip = Start({"xclip", "-i", "-selection", "clipboard", "-quiet", "-t", c.target},
                            "", m_work + ".in");
        std::u16string pasted;
        // xclip needs a moment to take the clipboard over, and until then Paste() gives nothing or
        // something older.
        EXPECT_TRUE(WaitFor([&] { return (pasted = Paste()) == c.pasted; }, 5000))
            << "pasted " << ToUtf8ForTest(pasted);
        Stop(xclip);
    }
}

TEST_P(X11DriverTest, LargeTextAnotherProgramCopiedIsPastedUpToTheReadLimit) {
    // More than xclip puts into one property: it sends the text in pieces (INCR). Within the
    // limit the text comes whole; past it, only the limit is read, the rest of the transfer is
    // drained, and the next paste reads the next text alone.
    struct Case {
        std::size_t bytes;
        std::size_t pasted;
    };
    const Case cases[] = {
        {kMostForeignTextBytes - 1000, kMostForeignTextBytes - 1000},
        {10 * kMostForeignTextBytes, kMostForeignTextBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string text;
        for (int i = 0; text.size() < c.bytes; ++i)
            text += "row " + std::to_string(i) + "\n";
        // Cuts the last line, so that the text has exactly the wanted number of bytes.
        text.resize(c.bytes);
        WriteFile(m_work + ".in", text);
        pid_t xclip =
            Start({"xclip", "-i", "-selection", "clipboard", "-quiet"}, "", m_work + ".in");
        std::u16string pasted;
        EXPECT_TRUE(WaitFor([&] { return !(pasted = Paste()).empty(); }, 10000));
        std::u16string expected;
        // The limit counts the bytes as offered, before line ends are converted. Each LF then
        // becomes two units, so the pasted text is longer than c.pasted.
        for (char ch : text.substr(0, c.pasted))
            expected += ch == '\n' ? u"\r\n" : std::u16string(1, static_cast<char16_t>(ch));
        EXPECT_EQ(pasted.size(), expected.size());
        EXPECT_TRUE(pasted == expected);
        // Asked again, the owner sends it again from its start.
        EXPECT_TRUE(Paste() == expected);

        // The first owner stays: a piece it still had to send would land in this conversion.
        WriteFile(m_work + ".in", "after the long one");
        pid_t next =
            Start({"xclip", "-i", "-selection", "clipboard", "-quiet"}, "", m_work + ".in");
        EXPECT_TRUE(WaitFor(
            [&] {
                // Read with another xclip and not with Paste(), so that waiting for the new owner
                // does not already use up the driver's first read after the long transfer.
                std::string offered;
                return RunToEnd({"xclip", "-o", "-selection", "clipboard"}, &offered) == 0 &&
                       offered == "after the long one";
            },
            5000));
        pasted = Paste();
        EXPECT_TRUE(pasted == u"after the long one")
            << "pasted " << pasted.size() << " units: " << ToUtf8ForTest(pasted.substr(0, 40));
        Stop(next);
        Stop(xclip);
    }
}

// An owner of the clipboard on a connection and a thread of its own, until it is destroyed. It
// answers UTF8_STRING with its whole text in one property, or, stalling, in pieces (INCR): the
// first piece, then nothing when that is taken, then a leftover piece at each later deletion of
// the property.
class ThreadOwner {
public:
    enum class Answer { OneProperty, StalledPieces };

    // Takes the clipboard and waits for the server with XSync, so the owner is in place when the
    // constructor returns. The connection is used by one thread at a time: by this one until Serve
    // starts, by the new thread until the destructor has joined it, and then by this one again.
    ThreadOwner(const std::string& display, std::string text, Answer answer)
        : m_display(XOpenDisplay(display.c_str())), m_text(std::move(text)), m_answer(answer) {
        m_window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_incr = XInternAtom(m_display, "INCR", False);
        XSetSelectionOwner(m_display, XInternAtom(m_display, "CLIPBOARD", False), m_window,
                           CurrentTime);
        XSync(m_display, False);
        m_thread = std::thread([this] { Serve(); });
    }
    Window WindowId() const { return m_window; }
    ~ThreadOwner() {
        // Serve looks at the flag once per round, so the join takes only moments. Closing the
        // connection before it would pull it away from under the thread.
        m_stop = true;
        m_thread.join();
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

private:
    void Serve() {
        while (!m_stop) {
            // Asks for waiting events instead of blocking in XNextEvent, which would not notice
            // m_stop when no more events come.
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest)
                    Reply(event.xselectionrequest);
                else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
                         event.xproperty.window == m_requestor && event.xproperty.atom == m_into)
                    NextPiece();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Writes into the property that the latest request named, on the requestor's window. size
    // counts items of the given format, not bytes: 2 for the two atoms of TARGETS, 1 for the size
    // in an INCR reply.
    void Put(const unsigned char* bytes, std::size_t size, Atom type, int format) {
        XChangeProperty(m_display, m_requestor, m_into, type, format, PropModeReplace, bytes,
                        static_cast<int>(size));
        XFlush(m_display);
    }
    void NextPiece() {
        static const std::string kLeftover = "LEFTOVER";
        // Runs each time the requestor deletes the property, its sign that it has taken what was
        // there. The first deletion, of the INCR announcement, brings the text. The second raises
        // m_pieces to 2 and brings nothing, which is the stall. From the third on, LEFTOVER is
        // written.
        if (m_pieces++ == 0)
            Put(reinterpret_cast<const unsigned char*>(m_text.data()), m_text.size(), m_utf8, 8);
        else if (m_pieces > 2)
            Put(reinterpret_cast<const unsigned char*>(kLeftover.data()), kLeftover.size(), m_utf8,
                8);
    }
    void Reply(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = request.property;
        // Remembered for Put and for the deletions Serve watches. A later request replaces both,
        // so this owner serves one transfer at a time.
        m_requestor = request.requestor;
        m_into = request.property;
        if (request.target == m_targets) {
            const long targets[] = {static_cast<long>(m_targets), static_cast<long>(m_utf8)};
            Put(reinterpret_cast<const unsigned char*>(targets), 2, XA_ATOM, 32);
        } else if (request.target == m_utf8 && m_answer == Answer::OneProperty) {
            Put(reinterpret_cast<const unsigned char*>(m_text.data()), m_text.size(), m_utf8, 8);
        } else if (request.target == m_utf8) {
            // Selected before the announcement is written; otherwise a quick requestor could
            // delete the property unseen and the first piece would never be sent.
            XSelectInput(m_display, request.requestor, PropertyChangeMask);
            // An INCR reply names a size and not the data, here 2000 for a text of 1000 bytes. An
            // empty piece would end the transfer, and this owner never sends one.
            const long size = static_cast<long>(m_text.size()) * 2;
            Put(reinterpret_cast<const unsigned char*>(&size), 1, m_incr, 32);
        } else {
            // A reply without a property tells the requestor that the target is refused.
            reply.xselection.property = None;
        }
        // Sent after the property was written, since the requestor reads it as soon as this
        // arrives.
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    Display* m_display;
    std::string m_text;
    Answer m_answer;
    Window m_window = 0;
    Atom m_utf8 = 0;
    Atom m_targets = 0;
    Atom m_incr = 0;
    Window m_requestor = 0; // of the latest request, and the property it named
    Atom m_into = 0;
    int m_pieces = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_P(X11DriverTest, TextInOnePropertyPastTheReadLimitIsReadOnlyUpToIt) {
    const std::string text(3 * kMostForeignTextBytes, 'b');
    const ThreadOwner owner(m_display, text, ThreadOwner::Answer::OneProperty);
    const std::u16string pasted = Paste();
    // Without line ends a byte becomes exactly one unit, so the length of the result is the limit
    // itself.
    EXPECT_EQ(pasted.size(), kMostForeignTextBytes);
    EXPECT_EQ(pasted.find_first_not_of(u'b'), std::u16string::npos);
}

TEST_P(X11DriverTest, AnOwnerThatStallsInItsTransferIsLeftBehindAndTheNextPasteIsClean) {
    {
        const ThreadOwner owner(m_display, std::string(1000, 'a'),
                                ThreadOwner::Answer::StalledPieces);
        // This thread is inside Paste() meanwhile and the owner answers from its own, so the
        // driver must give up by itself. The first piece did arrive, but an unfinished text must
        // not be pasted as if it were whole.
        EXPECT_EQ(Paste(), u"") << "a transfer that never ends pastes nothing";
        // Another owner now; the stalled one still sends a piece whenever its property goes.
        WriteFile(m_work + ".in", "after the stalled one");
        pid_t next =
            Start({"xclip", "-i", "-selection", "clipboard", "-quiet"}, "", m_work + ".in");
        const Atom clipboard = XInternAtom(m_observer, "CLIPBOARD", False);
        EXPECT_TRUE(WaitFor(
            [&] {
                // The server is asked who owns the clipboard, so that no paste is made before the
                // change. None is left out, since it means no owner at all.
                const Window holder = XGetSelectionOwner(m_observer, clipboard);
                return holder != None && holder != owner.WindowId();
            },
            5000));
        // Each paste deletes the property several times, and a piece of the stalled owner's that
        // lands after the new owner's answer would be read as it.
        for (int i = 0; i < 10; ++i) {
            const std::u16string pasted = Paste();
            EXPECT_TRUE(pasted == u"after the stalled one")
                << "paste " << i << ": " << ToUtf8ForTest(pasted.substr(0, 40));
        }
        Stop(next);
    }
}

TEST_P(X11DriverTest, ClickOutsideOurWindowsTakesTheActivationFromAPopupMenu) {
    HWND owner = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&owner));
    HWND menu = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"X11DriverTest", u"menu",
                                WS_POPUP, 400, 300, 100, 80, owner, nullptr, nullptr, nullptr);
    ASSERT_NE(menu, nullptr);
    ShowWindow(menu, SW_SHOWNORMAL);
    ASSERT_TRUE(WaitFor([&] { return GetActiveWindow() == menu; }, 5000));
    Pump();
    // Far from both windows: another program's part of the screen.
    RunToEnd({"xdotool", "mousemove", "1000", "700", "click", "1"});
    // Null and not the owner: the activation leaves the program's windows altogether and does not
    // fall back from the menu to the window that owns it.
    EXPECT_TRUE(WaitFor([&] { return GetActiveWindow() == nullptr; }, 5000));
}

// A manager that moves the focus on its own (sway hands it back to the owner right after a menu
// takes it) dismisses nothing; the focus going to another program's window does.
TEST_P(X11DriverTest, FocusMovedByOthersDismissesAPopupMenuOnlyWhenItLeavesOurWindows) {
    HWND owner = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&owner));
    const Window ownerWindow = XWindowOf();
    XSetWindowAttributes unmanaged{};
    // Keeps openbox from framing the window or handing it the focus, so that it gets the focus
    // only from the test.
    unmanaged.override_redirect = True;
    const Window otherProgram =
        XCreateWindow(m_observer, DefaultRootWindow(m_observer), 900, 600, 50, 50, 0,
                      CopyFromParent, InputOutput, nullptr, CWOverrideRedirect, &unmanaged);
    XMapWindow(m_observer, otherProgram);
    XSync(m_observer, False);
    struct Case {
        const char* name;
        Window focus;
        bool menuStaysActive;
    } cases[] = {{"to the owner", ownerWindow, true}, {"to another program", otherProgram, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND menu = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"X11DriverTest", u"menu",
                                    WS_POPUP, 400, 300, 100, 80, owner, nullptr, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        ShowWindow(menu, SW_SHOWNORMAL);
        ASSERT_TRUE(WaitFor([&] { return GetActiveWindow() == menu; }, 5000));
        const Window menuWindow = FindNamed(DefaultRootWindow(m_observer), "menu");
        auto xFocus = [&] {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(m_observer, &focus, &revert);
            return focus;
        };
        // GetActiveWindow is the core's view and may be ahead of the server. If the test moved the
        // focus before it had reached the menu, the driver's own request could arrive afterwards
        // and undo the move.
        ASSERT_TRUE(WaitFor([&] { return xFocus() == menuWindow; }, 5000));
        XSetInputFocus(m_observer, c.focus, RevertToNone, CurrentTime);
        XSync(m_observer, False);
        if (c.menuStaysActive) {
            // The focus went to another window of the same program, so the driver brings it back
            // to the menu and the menu stays active.
            EXPECT_TRUE(WaitFor([&] { return xFocus() == menuWindow; }, 5000));
            // A round of events after the focus came back: nothing else is on its way.
            Pump();
            EXPECT_EQ(GetActiveWindow(), menu);
        } else {
            EXPECT_TRUE(WaitFor([&] { return GetActiveWindow() == nullptr; }, 5000));
        }
        DestroyWindow(menu);
        Pump();
    }
    XDestroyWindow(m_observer, otherProgram);
    XSync(m_observer, False);
}

// A manager of the test's own, one that manages nothing: the driver reads only its properties.
TEST_P(X11DriverTest, WindowJoinsTheTopmostBandOnlyWhereTheManagerKeepsWindowsAbove) {
    if (GetParam() != Manager::Bare)
        GTEST_SKIP() << "the test stands in for the manager itself";
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&hwnd));
    const Window root = DefaultRootWindow(m_observer);
    const Window check = XCreateSimpleWindow(m_observer, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom checkAtom = XInternAtom(m_observer, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(m_observer, "_NET_SUPPORTED", False);
    // A manager proves that it is there by a window that both the root and the window itself name
    // in this property. One that died would leave only the root's entry, pointing nowhere.
    for (Window on : {check, root})
        XChangeProperty(m_observer, on, checkAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    auto topmost = [&] { return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    struct Case {
        const char* name;
        std::vector<const char*> states;
        bool keptAbove;
    } cases[] = {{"no above state", {"_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"}, false},
                 {"the above state", {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Atom> atoms;
        for (const char* state : c.states)
            atoms.push_back(XInternAtom(m_observer, state, False));
        XChangeProperty(m_observer, root, supported, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()),
                        static_cast<int>(atoms.size()));
        XSync(m_observer, False);
        // Asked again until the driver has read the manager's new list.
        EXPECT_TRUE(WaitFor(
            [&] {
                // First out of the band and then in again, so that each round is a new request,
                // decided by the list of states the driver knows at that time.
                SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                return topmost() == c.keptAbove;
            },
            5000));
    }
    XDeleteProperty(m_observer, root, supported);
    XDeleteProperty(m_observer, root, checkAtom);
    XDestroyWindow(m_observer, check);
    XSync(m_observer, False);
}

// A manager that frames the window at the screen's corner, announces its states there, and
// only then moves the frame to the place the window asked for: the window itself gets no
// configure event for that move, yet its place in the core is where it shows.
TEST_P(X11DriverTest, WindowFramedAtTheCornerAndPlacedLaterIsWhereItShows) {
    if (GetParam() != Manager::Bare)
        GTEST_SKIP() << "the test stands in for the manager itself";
    const Window root = DefaultRootWindow(m_observer);
    const Window check = XCreateSimpleWindow(m_observer, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom checkAtom = XInternAtom(m_observer, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom netWmState = XInternAtom(m_observer, "_NET_WM_STATE", False);
    const Atom wmState = XInternAtom(m_observer, "WM_STATE", False);
    for (Window on : {check, root})
        XChangeProperty(m_observer, on, checkAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    // From here the server sends requests to map the root's children to this connection instead of
    // carrying them out. Only one client may ask for this, so it cannot be done beside openbox.
    XSelectInput(m_observer, root, SubstructureRedirectMask);
    XSync(m_observer, False);
    Pump(); // the driver sees the manager

    HWND hwnd = CreateWindowExW(0, u"X11DriverTest", u"测试窗口", WS_POPUP, 100, 100, 200, 120,
                                nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Window client = 0;
    auto mapRequested = [&] {
        // Takes events only until the first MapRequest, whose window is the driver's. The window
        // stays unmapped until the test maps it below.
        while (client == 0 && XPending(m_observer) > 0) {
            XEvent event;
            XNextEvent(m_observer, &event);
            if (event.type == MapRequest)
                client = event.xmaprequest.window;
        }
        return client != 0;
    };
    ASSERT_TRUE(WaitFor(mapRequested, 5000));
    const Window frame = XCreateSimpleWindow(m_observer, root, 0, 0, 200, 120, 0, 0, 0);
    XReparentWindow(m_observer, client, frame, 0, 0);
    // An empty list of states is still a change, which the driver hears of while the frame is in
    // the corner at (0, 0).
    XChangeProperty(m_observer, client, netWmState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    XSync(m_observer, False);
    // Used as a timed pump: for 300 ms the driver takes in the events and may learn the place in
    // the corner, which the move below then makes wrong.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    WaitFor([&] { return std::chrono::steady_clock::now() > settle; }, 1000);
    // The window keeps its place inside the frame, so the server reports no change of the window
    // itself. The driver must find out in another way that it is now at (100, 100).
    XMoveWindow(m_observer, frame, 100, 100);
    const long normal[2] = {NormalState, 0};
    XChangeProperty(m_observer, client, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normal), 2);
    XMapWindow(m_observer, client);
    XMapWindow(m_observer, frame);
    XSync(m_observer, False);

    RECT rect{};
    EXPECT_TRUE(WaitFor(
        [&] {
            GetWindowRect(hwnd, &rect);
            return rect.left == 100 && rect.top == 100 && rect.right == 300 && rect.bottom == 220;
        },
        5000))
        << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    DestroyWindow(hwnd);
    XSelectInput(m_observer, root, NoEventMask);
    XDeleteProperty(m_observer, root, checkAtom);
    XDestroyWindow(m_observer, frame);
    XDestroyWindow(m_observer, check);
    XSync(m_observer, False);
}

// Run by the test below in a process of its own: copies a text and ends the process.
TEST(X11ClipboardOwnerProcess, CopiesAndExits) {
    // In an ordinary run the variable is missing and the test is skipped. It ends its process, so
    // it must not run among the others.
    const char* text = std::getenv("VELLORA_X11_COPY_AND_EXIT");
    if (text == nullptr)
        GTEST_SKIP() << "started only by ClipboardOutlivesTheProgramThroughAClipboardManager";
    std::string error;
    auto driver = CreateX11Driver(kProgram, &error);
    ASSERT_NE(driver, nullptr) << error;
    core::ResetForTests();
    SetDriver(driver.get());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"X11ClipboardOwner";
    RegisterClassW(&windowClass);
    HWND owner = CreateWindowExW(0, u"X11ClipboardOwner", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    const std::string utf8(text);
    // Widened byte by byte, which is right for the ASCII text that the test below passes.
    const std::u16string units(utf8.begin(), utf8.end());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (units.size() + 1) * 2);
    std::memcpy(GlobalLock(block), units.c_str(), (units.size() + 1) * 2);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    // Ends the process through the driver, without returning to GoogleTest. The other test checks
    // the exit code 0 and the text that was handed over on the way out.
    driver->ExitProcess(0);
}

TEST_P(X11DriverTest, ClipboardOutlivesTheProgramThroughAClipboardManager) {
    // A clipboard manager of our own, as freedesktop.org describes one.
    const Atom manager = XInternAtom(m_observer, "CLIPBOARD_MANAGER", False);
    const Atom clipboard = XInternAtom(m_observer, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(m_observer, "UTF8_STRING", False);
    const Atom saved = XInternAtom(m_observer, "SAVED", False);
    const Window window =
        XCreateSimpleWindow(m_observer, DefaultRootWindow(m_observer), 0, 0, 1, 1, 0, 0, 0);
    // Owning this selection is what makes a program the clipboard manager. It is flushed before
    // the child starts, so the child finds it there.
    XSetSelectionOwner(m_observer, manager, window, CurrentTime);
    XFlush(m_observer);

    setenv("VELLORA_X11_COPY_AND_EXIT", "kept after exit", 1);
    // In the forked child the link still names this test program, so the same binary is run again
    // with only the one test selected. The variable is removed right after, as the child has its
    // own copy by then.
    pid_t child = Start({"/proc/self/exe", "--gtest_filter=X11ClipboardOwnerProcess.*"});
    unsetenv("VELLORA_X11_COPY_AND_EXIT");
    ASSERT_GT(child, 0);

    std::string kept;
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The child may wait for our answer before it ends, so requests are served while its exit is
    // polled. If the time runs out, status is still -1 and the assertion below reports it.
    while (waitpid(child, &status, WNOHANG) != child &&
           std::chrono::steady_clock::now() < deadline) {
        while (XPending(m_observer) > 0) {
            XEvent event;
            XNextEvent(m_observer, &event);
            if (event.type == SelectionRequest && event.xselectionrequest.selection == manager) {
                // SAVE_TARGETS: take a copy of the text, then answer.
                const XSelectionRequestEvent request = event.xselectionrequest;
                // The text must be fetched before the reply goes out: the child still owns the
                // clipboard now, and is free to exit once it is answered.
                XConvertSelection(m_observer, clipboard, utf8, saved, window, CurrentTime);
                XEvent notify;
                do
                    XNextEvent(m_observer, &notify);
                while (notify.type != SelectionNotify);
                if (notify.xselection.property != None) {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0;
                    unsigned long left = 0;
                    unsigned char* data = nullptr;
                    // Reads up to 2^20 units of four bytes, and True deletes the property once it
                    // was read to its end.
                    XGetWindowProperty(m_observer, window, saved, 0, 1 << 20, True, AnyPropertyType,
                                       &type, &format, &count, &left, &data);
                    if (data) {
                        kept.assign(reinterpret_cast<char*>(data), count);
                        XFree(data);
                    }
                }
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.property = request.property;
                reply.xselection.time = request.time;
                XSendEvent(m_observer, request.requestor, False, NoEventMask, &reply);
                XFlush(m_observer);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the program did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(kept, "kept after exit");
}

// Outside programs started for the shell and the save dialog, replaced by scripts that write
// down how they were called.
class X11ShellTest : public X11DriverTest {
protected:
    void SetUp() override {
        // Comes first, because the folder's name is built from m_work, which the base class sets.
        X11DriverTest::SetUp();
        m_bin = m_work + "-bin";
        mkdir(m_bin.c_str(), 0700);
        m_path = getenv("PATH") ? getenv("PATH") : "";
        // In front of the old path, so that a script is found before a real program of the same
        // name, while the other programs stay reachable.
        setenv("PATH", (m_bin + ":" + m_path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_path.c_str(), 1);
        for (const char* name : {"/xdg-open", "/zenity", "/args"})
            std::remove((m_bin + name).c_str());
        rmdir(m_bin.c_str());
        X11DriverTest::TearDown();
    }
    // A program that writes each argument on a line of its own, then prints output.
    void FakeProgram(const std::string& name, const std::string& output, int code) {
        const std::string path = m_bin + "/" + name;
        // The folder and output are put between single quotes in the script, so neither may
        // contain one. Each run overwrites args, which therefore holds only the latest call.
        WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + m_bin +
                            "/args'\nprintf '%s' '" + output + "'\nexit " + std::to_string(code) +
                            "\n");
        chmod(path.c_str(), 0700);
    }
    std::string Arguments() {
        const std::string path = m_bin + "/args";
        // Waits for content, not for the file: the shell creates it empty before the first
        // argument is written.
        EXPECT_TRUE(WaitFor([&] { return !ReadFile(path).empty(); }, 5000)) << "not started";
        return ReadFile(path);
    }
    std::string m_bin;
    std::string m_path;
};

TEST_P(X11ShellTest, ShellOpenHandsTheTargetOverAsOneArgumentWithoutAShell) {
    FakeProgram("xdg-open", "", 0);
    EXPECT_TRUE(m_driver->ShellOpen(u"https://example.com/?a=1&b=$(touch x) 'q'"));
    // One line means one argument. A shell in between would have split the target at the ampersand
    // and the spaces, run the command in brackets and removed the quotes.
    EXPECT_EQ(Arguments(), "https://example.com/?a=1&b=$(touch x) 'q'\n");
}

TEST_P(X11ShellTest, ShellOpenNeverPassesATargetAsAnOption) {
    FakeProgram("xdg-open", "", 0);
    EXPECT_TRUE(m_driver->ShellOpen(u"--manual"));
    // With "./" in front, xdg-open sees the path of a file and not one of its own options.
    EXPECT_EQ(Arguments(), "./--manual\n");
}

struct ZenityCase {
    const char* name;
    const char* output; // what zenity prints
    int code;           // and its exit code
    BOOL result;
    const char16_t* path; // in the file-name buffer afterwards
    const char* folder;   // the dialog opened in; null: the home folder
};

// zenity adds no extension: the selected filter's goes on a name without one (never the default
// extension "mv"); a name with its own keeps it. The dialog opens at home, then where the last
// file went.
TEST_P(X11ShellTest, SaveDialogRunsZenityAttachedToTheOwnerAndAppliesTheFilterExtension) {
    // The order counts. The first dialog opens in the home folder and saves to /tmp, which the
    // second then opens in. A dialog that was cancelled or failed changes neither the folder nor
    // the name in the buffer.
    static const ZenityCase cases[] = {
        {"NoExtension", "/tmp/我的 code\n", 0, TRUE, u"/tmp/我的 code.png", nullptr},
        {"OwnExtension", "/tmp/picture.bmp\n", 0, TRUE, u"/tmp/picture.bmp", "/tmp"},
        {"Cancelled", "", 1, FALSE, u"Movanta-qrcode", "/tmp"},
        {"NoDisplay", "", 255, FALSE, u"Movanta-qrcode", "/tmp"},
    };
    // No session bus, so no portal: zenity is the dialog.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    const char* stateBefore = std::getenv("XDG_STATE_HOME");
    const std::string state = stateBefore != nullptr ? stateBefore : "";
    // Home and state folder are moved to the scratch folder, so that the test neither depends on
    // the folder the user last saved to nor changes it.
    setenv("HOME", m_bin.c_str(), 1);
    setenv("XDG_STATE_HOME", (m_bin + "/state").c_str(), 1);
    HWND owner = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&owner));
    for (const ZenityCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise Arguments() could be satisfied with what the previous case left.
        std::remove((m_bin + "/args").c_str());
        FakeProgram("zenity", c.output, c.code);
        WCHAR file[MAX_PATH] = u"Movanta-qrcode";
        OPENFILENAMEW dialog{};
        dialog.hwndOwner = owner;
        // Pairs of a label and a pattern, each closed by a zero, and an empty string as the end,
        // which the literal's own closing zero provides. The index below counts from 1, so the PNG
        // pair is selected.
        dialog.lpstrFilter = u"PNG图片\0*.png\0所有文件\0*.*\0";
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = file;
        dialog.nMaxFile = MAX_PATH;
        dialog.lpstrTitle = u"保存到";
        dialog.lpstrDefExt = u"mv";
        EXPECT_EQ(GetSaveFileNameW(&dialog), c.result);
        EXPECT_EQ(std::u16string(file), c.path);
        EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
        const std::string arguments = Arguments();
        const std::string name =
            "--filename=" + std::string(c.folder != nullptr ? c.folder : m_bin) + "/Movanta-qrcode";
        for (const std::string expected :
             {"--save", "--confirm-overwrite", "--modal", "--title=保存到", name.c_str(),
              "--file-filter=PNG图片 | *.png", "--file-filter=所有文件 | *"})
            EXPECT_NE(arguments.find(expected + "\n"), std::string::npos) << arguments;
        char attach[64];
        // The id of the owner's X window in decimal, which lets zenity's dialog belong to a window
        // of another program.
        std::snprintf(attach, sizeof attach, "--attach=%lu\n", XWindowOf());
        EXPECT_NE(arguments.find(attach), std::string::npos) << arguments;
    }
    setenv("HOME", home.c_str(), 1);
    if (stateBefore != nullptr)
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    DestroyWindow(owner);
}

TEST_P(X11ShellTest, SaveDialogStartsZenityOnTheOwnersDisplayWithGtkOnX11) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    // Set against the driver on purpose: the script must see x11, because the owner's window id
    // means something only on an X display.
    setenv("GDK_BACKEND", "wayland", 1);
    const std::string path = m_bin + "/zenity";
    // Writes down two variables of its environment and ends with 1, as zenity does when the user
    // cancels, so GetSaveFileNameW returns FALSE.
    WriteFile(path, "#!/bin/sh\nprintf '%s %s\\n' \"$DISPLAY\" \"$GDK_BACKEND\" > '" + m_bin +
                        "/args'\nexit 1\n");
    chmod(path.c_str(), 0700);
    HWND owner = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTestWindow(&owner));
    WCHAR file[MAX_PATH] = u"name";
    OPENFILENAMEW dialog{};
    dialog.hwndOwner = owner;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    EXPECT_EQ(GetSaveFileNameW(&dialog), FALSE);
    EXPECT_EQ(Arguments(), std::string(DisplayString(m_observer)) + " x11\n");
    unsetenv("GDK_BACKEND");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    DestroyWindow(owner);
}

// The shell tests look at the arguments and environment of the programs called, and run only
// without a manager.
INSTANTIATE_TEST_SUITE_P(Display, X11ShellTest, testing::Values(Manager::Bare));

INSTANTIATE_TEST_SUITE_P(Managers, X11DriverTest,
                         testing::Values(Manager::Bare, Manager::Openbox, Manager::Compositor),
                         [](const testing::TestParamInfo<Manager>& info) {
                             // GoogleTest puts the name at the end of each test's name and needs
                             // it to be unique and made of letters, digits and underscores. The
                             // switch covers all the values, so the empty string is not returned
                             // for them.
                             switch (info.param) {
                             case Manager::Bare:
                                 return "WithoutWindowManager";
                             case Manager::Openbox:
                                 return "UnderOpenbox";
                             case Manager::Compositor:
                                 return "WithCompositor";
                             }
                             return "";
                         });

} // namespace
