// What a driver supplies to the platform core, and what the core offers a driver in return.
//
// The core decides everything the system would decide (z-order, show states, focus, capture,
// hit testing, double clicks, timers, the queue). A driver only touches the outside: it presents
// pixels, turns outside events into input for the core, moves windows on a real screen, and
// reaches the real clipboard, message boxes, the save dialog and the shell.
#pragma once

#include "platform/core/Pixels.h"
#include "platform/win32.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {

struct MonitorDesc {
    RECT monitor;
    RECT work;
    bool primary;
};

// Text another program offers is read up to this many bytes, whatever it offers: no reader in
// the program takes more, and a longer text cut here is still too long for each of them.
constexpr std::size_t kMostForeignTextBytes = std::size_t{1} << 20;

enum class ShowState { Hidden, Normal, Minimized, Maximized };

enum class CursorShape {
    Arrow,
    IBeam,
    Hand,
    Wait,
    Cross,
    SizeWE,
    SizeNS,
    SizeNWSE,
    SizeNESW,
    SizeAll
};

// A top-level window as the core sees it; the driver reads it on every notification.
struct WindowDesc {
    HWND hwnd;
    HWND owner;
    std::u16string title;
    std::u16string className;
    DWORD style;
    DWORD exStyle;
    RECT bounds; // screen coordinates
    ShowState show;
    bool topmost;
    bool enabled;
    bool layered;             // per-pixel alpha from the window's pixels
    BYTE opacity;             // whole-window opacity, 255 = opaque
    std::vector<RECT> region; // window shape in window coordinates; empty = the whole rectangle
};

// What changed about a window, for Driver::WindowChanged.
enum WindowChange : unsigned {
    kChangeBounds = 1u << 0,
    kChangeShow = 1u << 1,
    kChangeZOrder = 1u << 2,
    kChangeTitle = 1u << 3,
    kChangeRegion = 1u << 4,
    kChangeAlpha = 1u << 5,
    kChangeEnabled = 1u << 6,
    kChangeStyle = 1u << 7,
};

enum class MoveSizeKind { Move, Size };

// The save dialog as the core hands it to a driver: the filters are pairs of description and
// patterns (";" between patterns), filterIndex counts from 1.
struct SaveDialogRequest {
    HWND owner = nullptr;
    std::u16string title;
    std::u16string fileName; // the proposed name, perhaps with a folder in front
    std::u16string folder;   // empty: the desktop chooses
    std::vector<std::pair<std::u16string, std::u16string>> filters;
    DWORD filterIndex = 0;
    DWORD flags = 0;
    std::u16string defaultExtension;
    DWORD maxFile = 0;
};

enum class SaveDialogEnd { Chosen, Cancelled, Unavailable };

struct SaveDialogResult {
    SaveDialogEnd end = SaveDialogEnd::Cancelled;
    std::u16string path;
    DWORD filterIndex = 0;       // the filter selected at the end; 0 when the dialog does not say
    bool askedToReplace = false; // the dialog itself asked before choosing an existing file
};

class Driver {
public:
    virtual ~Driver() = default;

    // Screen. Positions and sizes between the core and a driver are in units; a unit takes
    // Scale() pixels of the screen each way (the desktop's scale factor, 1 on most screens).
    virtual int Scale() { return 1; }
    virtual std::vector<MonitorDesc> Monitors() = 0;
    virtual POINT CursorPos() = 0;
    virtual void SetCursorPos(POINT screen) = 0;
    virtual void SetCursorShape(CursorShape shape) = 0;

    // Time: milliseconds of a monotonic clock.
    virtual std::uint64_t NowMs() = 0;
    // The user's settings of the desktop, in milliseconds: the most between the clicks of a
    // double click, and the caret's time shown (then hidden) as it blinks.
    virtual UINT DoubleClickTime() { return 500; }
    virtual UINT CaretBlinkTime() { return 530; }

    // Waits until outside input has been handed to the core, or until the clock reaches
    // deadlineMs (no deadline: wait for input). Called by the core when its queue is empty.
    virtual void Wait(std::optional<std::uint64_t> deadlineMs) = 0;

    // Windows.
    virtual void WindowCreated(const WindowDesc& window) = 0;
    virtual void WindowChanged(const WindowDesc& window, unsigned changes) = 0;
    virtual void WindowDestroyed(HWND hwnd) = 0;
    // The client pixels in dirty are new: show them. Pixels and dirty count screen pixels, Scale()
    // to each unit of the client area.
    virtual void Present(HWND hwnd, const PixelView& pixels, const RECT& dirty) = 0;
    // The core has given the window the keyboard focus and activation (null: none of ours).
    virtual void Activated(HWND hwnd) = 0;
    // Whether the desktop keeps the window above other programs' windows when it asks to be:
    // not where a window manager stacks it and offers no above state.
    virtual bool KeepsAbove(const WindowDesc&) { return true; }
    // The core has set (hwnd) or released (null) the mouse capture: grab the pointer for it.
    virtual void CaptureChanged(HWND hwnd) = 0;
    // The user pressed the button on a caption or border of hwnd. Returns true when the driver
    // (or the window manager through it) carries the move or size out; false lets the core
    // follow the mouse itself until the button is released.
    virtual bool BeginMoveSize(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT screen) = 0;

    // Clipboard. The core holds the content; the driver makes it the system's and reads what
    // other programs hold.
    virtual void ClipboardChanged() = 0;
    // The data of a format that another program holds, or nothing. CF_UNICODETEXT comes back as
    // UTF-16 bytes without NUL, read from at most kMostForeignTextBytes of the other program's
    // text; CF_BITMAP as a PNG file.
    virtual std::optional<std::vector<std::uint8_t>> ReadForeignClipboard(UINT format) = 0;
    virtual std::vector<UINT> ForeignClipboardFormats() = 0;
    // The program has come to own the primary selection, or has let it go.
    virtual void PrimaryChanged(bool /*owned*/) {}
    // The text of the primary selection that another program holds, with CR LF line breaks.
    virtual std::optional<std::u16string> ReadForeignPrimary() { return std::nullopt; }
    // Another program has the clipboard open right now, so that it cannot be opened.
    virtual bool ClipboardHeldOutside() { return false; }

    // Dialogs and the shell.
    // Opens a message box beside the program's loop, as the save dialog below, and returns its
    // number, 0 when none can be shown. Boxes may stand one above another. Wait returns once a
    // box has ended, and MessageBoxEnded then gives the button that ended it (nothing while it
    // is open), once.
    virtual int OpenMessageBox(HWND owner, const std::u16string& text,
                               const std::u16string& caption, UINT type) = 0;
    virtual std::optional<int> MessageBoxEnded(int box) = 0;
    // Ends the box as its close button would (its owner went away, or the program quits).
    virtual void CloseMessageBox(int box) = 0;
    // Opens the save dialog beside the program's loop and returns at once; false when the
    // desktop offers none. Wait returns once the dialog has ended, and SaveDialogEnded then gives
    // its result (nothing while it is open).
    virtual bool OpenSaveDialog(const SaveDialogRequest& request) = 0;
    virtual std::optional<SaveDialogResult> SaveDialogEnded() = 0;
    // Ends the open dialog as cancelled (its owner went away, or the program quits).
    virtual void CloseSaveDialog() = 0;
    // The user clicked a window that an open message box or save dialog disables: bring it to
    // the front, the newest message box first.
    virtual void RaiseModalDialog() {}
    virtual bool ShellOpen(const std::u16string& target) = 0;
    // Hands what the program put on the clipboard to a clipboard manager, so that it outlives
    // the program; false when there is none or it took nothing.
    virtual bool HandClipboardToManager() { return false; }

    // The process ends with this code (after the driver has done what it must, like handing
    // the clipboard to a clipboard manager).
    [[noreturn]] virtual void ExitProcess(UINT code) = 0;
};

// The driver in use; set once before the first window is created.
void SetDriver(Driver* driver);
Driver* GetDriver();

} // namespace win32

// What the core offers a driver: input from the outside and the state of windows.
namespace win32::host {

enum class MouseButton { Left, Right, Middle };

// Pointer and keys, in screen coordinates. The core routes them (capture, hit test, double
// clicks, activation) and queues the messages.
void MouseMove(POINT screen);
void MouseButtonEvent(MouseButton button, bool down, POINT screen);
void MouseWheel(int delta, POINT screen);
// The pointer has left every window of ours.
void MouseLeftAll();
// A key by virtual-key code; the core tracks the modifier state.
void Key(WPARAM virtualKey, bool down);
// Text typed, as UTF-16 code units (a surrogate pair as two calls).
void Char(char16_t unit);

// Requests from the window manager or the screen.
void CloseRequested(HWND hwnd); // the system close command
void Exposed(HWND hwnd, const RECT& clientArea);
// Moved or sized by the window manager or the user. A size outside the window's tracking sizes
// is refused and put back on the screen, unless the change is final: a window manager's
// placement, which the window cannot refuse.
void MovedOrSized(HWND hwnd, const RECT& bounds, bool final = false);
// Another program destroyed the window: the core destroys it too, as after a system close.
void DestroyedOutside(HWND hwnd);
void StateChangedOutside(HWND hwnd, ShowState state);
void FocusChangedOutside(HWND activeOrNull);
void MonitorsChanged();
// The driver's Scale() is another now: every top-level window is drawn again at it.
void ScaleChanged();
// Files dropped on a window that accepts them (WS_EX_ACCEPTFILES): queued as WM_DROPFILES.
void FilesDropped(HWND hwnd, std::vector<std::u16string> paths, POINT screen);

// Window state for drivers.
std::optional<WindowDesc> DescribeWindow(HWND hwnd);
std::optional<PixelView> WindowPixels(HWND hwnd);
// Every top-level window from the top of the z-order down.
std::vector<HWND> WindowsInZOrder();
// The smallest and largest size the user may give the window (WM_GETMINMAXINFO's track sizes).
struct TrackSizes {
    SIZE min;
    SIZE max;
};
TrackSizes TrackSizesOf(HWND hwnd);
// The result of WM_NCHITTEST for a screen point (the driver asks before a button press).
LRESULT HitTest(HWND hwnd, POINT screen);

// The clipboard's current content, for serving it to other programs. CF_UNICODETEXT: UTF-16 code
// units up to the terminating NUL; CF_BITMAP: the bitmap encoded as PNG.
std::vector<UINT> ClipboardFormats();
std::optional<std::vector<std::uint8_t>> ClipboardData(UINT format);
// Another program has taken the clipboard: what the core held is dropped, and reads go to the
// driver's foreign content from now on.
void ClipboardTakenOutside();
// The text of the primary selection while the program owns it; another program has taken it.
std::optional<std::u16string> PrimaryText();
void PrimaryTakenOutside();
// The pixels of the bitmap the program put on the clipboard, or nothing.
std::optional<PixelView> ClipboardPicture();

// The caret's place on the screen, while a window that exists has one.
std::optional<RECT> CaretRect();

// The clock time (NowMs) at which the next timer is due, or nothing when none runs.
std::optional<std::uint64_t> NextTimerDue();
// Whether two class names name the same class (compared without case, as the system does).
bool SameClassName(std::u16string_view a, std::u16string_view b);
// Releases every window, class, timer, queued message and clipboard block without calling any
// window procedure: a fresh start for a driver of tests that run one after another.
void ResetAll();

} // namespace win32::host
