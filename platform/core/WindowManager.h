// The window manager's shared state: windows, classes, z-order, focus, queue and timers.
#pragma once

#include "platform/Driver.h"
#include "platform/win32.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32::core {

struct WindowClass {
    ATOM atom = 0;
    std::u16string name;
    WNDCLASSW info{}; // lpszClassName points into name
};

struct Window {
    HWND handle = nullptr;
    std::u16string className;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string title;
    HWND owner = nullptr;  // top-level windows
    HWND parent = nullptr; // child windows
    HMENU menu = nullptr;
    LONG_PTR userData = 0;
    RECT rect{};   // screen coordinates for top-level windows, parent client ones for children
    RECT client{}; // client area in window coordinates
    RECT restoreRect{};
    bool restoreToMaximized = false;
    bool sizeMoveSent = false;
    bool destroying = false;
    // Update region, kept as its bounding box in client coordinates.
    std::optional<RECT> update;
    bool erasePending = false;
    // Window shape in window coordinates; regionHandle is owned.
    HRGN regionHandle = nullptr;
    std::vector<RECT> region;
    bool layered = false;
    BYTE opacity = 255;
    // Client pixels: top-down BGRA, premultiplied, pixelScale device pixels to a unit.
    std::vector<std::uint8_t> pixels;
    int pixelWidth = 0;
    int pixelHeight = 0;
    int pixelScale = 1;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    std::uint64_t due;
};

struct MouseTracking {
    HWND hwnd = nullptr;
    DWORD flags = 0;
    DWORD hoverTime = 0;
    std::uint64_t hoverDue = 0;
    POINT hoverOrigin{};
};

struct LastClick {
    HWND hwnd = nullptr;
    UINT message = 0; // the down message, client or non-client form
    std::uint64_t time = 0;
    POINT screen{};
};

struct ClipboardEntry {
    UINT format;
    HANDLE data; // a global memory block, or an HBITMAP for CF_BITMAP
};

struct State {
    // Handle table: a slot per window, its generation bumped on every release.
    std::vector<std::unique_ptr<Window>> slots;
    std::vector<std::uint32_t> generations;
    std::vector<std::size_t> freeSlots;
    // Windows destroyed while a window procedure ran; freed when the outermost call returns.
    std::vector<std::unique_ptr<Window>> graveyard;
    int callDepth = 0;

    std::vector<WindowClass> classes;
    ATOM nextAtom = 0xC000;

    // Top-level windows, top of the z-order first; the topmost band comes first.
    std::vector<HWND> zOrder;
    int cascadeCount = 0; // overlapped windows placed by default so far

    HWND focus = nullptr;
    HWND active = nullptr;
    struct Caret {
        HWND window = nullptr;
        POINT at{};
        SIZE size{};
    } caret;
    HWND capture = nullptr;
    // The window whose state an outside change is applying; the driver is not told back.
    HWND outsideChange = nullptr;
    // While a dialog of the desktop is open for this window, keys that reach it wait here: the
    // desktop may give it the keyboard back before the program hears that the dialog ended.
    // Once it has, they are typed again one at a time, each when the queue has no input left.
    HWND keysHeldFor = nullptr;
    struct HeldKey {
        bool character; // host::Char, else host::Key
        WPARAM code;
        bool down;
    };
    std::deque<HeldKey> heldKeys;
    bool typingHeldKey = false;

    std::deque<MSG> posted;
    // Input with the keyboard's state when it came: GetKeyState answers for the input message
    // taken last while more input waits, as keys typed ahead must not change what it reads.
    struct QueuedInput {
        MSG msg;
        std::array<BYTE, 256> keys;
    };
    std::deque<QueuedInput> input;
    std::array<BYTE, 256> keysAtMessage{};
    bool keysAtMessageHold = false;
    bool quitPosted = false;
    int quitCode = 0;

    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 0x7FFF0000;

    BYTE keys[256] = {};
    POINT cursor{};
    bool cursorKnown = false;
    HCURSOR currentCursor = nullptr;
    HWND mouseWindow = nullptr; // the window the pointer was last over
    LRESULT mouseHit = HTNOWHERE;
    MouseTracking tracking;
    LastClick lastClick;

    std::vector<MonitorDesc> monitors;
    bool monitorsKnown = false;

    // Clipboard.
    bool clipboardOpen = false;
    HWND clipboardOpener = nullptr;
    HWND clipboardOwner = nullptr;
    bool clipboardChanged = false;
    bool clipboardOurs = false; // the core's content is the system's clipboard
    std::vector<ClipboardEntry> clipboard;
    // Converted foreign data handed out while the clipboard is open.
    std::vector<ClipboardEntry> clipboardForeign;
};

State& S();
Driver& D();

// The live window of a handle, or null (with ERROR_INVALID_WINDOW_HANDLE) for a null, stale or
// foreign one.
Window* Find(HWND hwnd);
Window* FindQuiet(HWND hwnd);
Window* AllocateWindow();
void ReleaseWindow(HWND hwnd);

// Calls the window procedure; the window may be gone afterwards.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

bool IsTopLevel(const Window& w);
HWND Root(HWND hwnd);
bool IsDescendant(HWND ancestor, HWND hwnd); // ancestor itself counts
// Bounds far beyond any screen, so that no edge overflows and no window asks for more pixels
// than memory holds: positions and sizes past them are clamped, as the system clamps a size
// past a window's largest.
constexpr int kMaxWindowPosition = 1 << 24;
constexpr int kMaxWindowSize = 16384;

RECT ScreenRect(const Window& w);
RECT ScreenClient(const Window& w);
bool IsShownOnScreen(const Window& w);        // visible, not minimised, parents visible
bool Contains(const Window& w, POINT screen); // inside the rectangle and the region
std::vector<HWND> ChildrenOf(HWND parent);
// Layered windows that are transparent to the mouse let the pointer through.
bool LetsPointerThrough(const Window& w);
// The deepest shown child of a window at a screen point (the window itself when none is).
HWND DeepestChildAt(HWND hwnd, POINT screen, bool skipDisabled);
std::vector<HWND> OwnedBy(HWND owner);

// Driver notifications for top-level windows.
WindowDesc Describe(const Window& w);
void NotifyChanged(HWND hwnd, unsigned changes);

// Positioning (Position.cpp).
BOOL SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
            bool stateChanged = false);
void Raise(HWND hwnd, HWND insertAfter);
MINMAXINFO QueryMinMax(HWND hwnd);
void MoveSizeLoop(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT start);

// Focus and activation (Focus.cpp).
void Activate(HWND hwnd, WPARAM how);
void ActivateNext(HWND leaving);
void ForgetWindowFocus(HWND hwnd);
// A modal dialog or message box of the desktop opens for owner: none of our windows has the
// keyboard while it is open. Returns the window that had the keyboard in owner's tree.
HWND HandKeyboardToDialog(HWND owner);
// The dialog has closed: owner is active again (the desktop is told so even when the core
// still thought it active) and focus, when it still stands in owner's tree, has the keyboard.
void ReturnKeyboardFromDialog(HWND owner, HWND focus);

// Queue (Queue.cpp).
void QueueInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Whether a key from the outside waits for a dialog's end (and is kept for then).
bool HoldKey(bool character, WPARAM code, bool down);
void DropMessagesFor(HWND hwnd);
std::optional<std::uint64_t> NextDeadline();
std::uint64_t Now();

// A window filter of -1 takes only messages posted to the thread.
inline const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Timers (Timers.cpp).
std::optional<MSG> TakeTimer(HWND filter, bool remove);
void KillTimersOf(HWND hwnd);
bool IsLiveTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc);

// Input (Input.cpp).
void CheckHover();
void ForgetWindowInput(HWND hwnd);
WPARAM MouseKeyFlags();

// Painting (Painting.cpp).
void ResizePixels(Window& w);
void InvalidateClient(Window& w);
std::optional<HWND> WindowToPaint(HWND filter);

// Clipboard (Clipboard.cpp).
void ForgetWindowClipboard(HWND hwnd);
void ResetClipboard();
void ResetPrimarySelection();

// Monitors (Monitors.cpp).
const std::vector<MonitorDesc>& Monitors();
const MonitorDesc* NearestMonitor(const RECT& rect);

// Classes (Classes.cpp).
bool SameClassName(std::u16string_view a, std::u16string_view b);
WindowClass* FindClass(LPCWSTR name);

// WM_SIZE and WM_MOVE with the window's present state.
void SendSize(HWND hwnd);
void SendMove(HWND hwnd);

// Releases every window, class, timer, queued message and clipboard block without calling any
// window procedure (tests).
void ResetForTests();

constexpr LONG Width(const RECT& r) {
    return r.right - r.left;
}
constexpr LONG Height(const RECT& r) {
    return r.bottom - r.top;
}
RECT Offset(RECT r, LONG dx, LONG dy);
bool Intersect(RECT& out, const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);
bool InRect(const RECT& r, POINT p);

} // namespace win32::core
