// The driver that shows the program's windows on an X server (Xlib, Shape and RandR).
#pragma once

#include "platform/Driver.h"
#include "platform/drivers/x11/X11.h"
#include "platform/drivers/x11/X11Blend.h"
#include "platform/drivers/x11/X11Clipboard.h"
#include "platform/drivers/x11/X11Drop.h"
#include "platform/drivers/x11/X11Events.h"
#include "platform/drivers/x11/X11InputMethod.h"
#include "platform/drivers/x11/X11MessageBox.h"
#include "platform/drivers/x11/X11Scale.h"
#include "platform/drivers/x11/X11Stacking.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Xlib's types, declared without its header so that this one stays free of its macros.
struct _XDisplay;
struct _XIM;
struct _XIC;
struct _XGC;
union _XEvent;

namespace win32 {

namespace drivers {
class AccessibilityBridge;
}

namespace x11 {

using XId = unsigned long; // Window, Atom, Cursor, Pixmap, Colormap and Time are all XIDs

// What the driver keeps about one top-level window.
struct XWindow {
    HWND hwnd = nullptr;
    XId window = 0;
    XId colormap = 0;
    _XIC* inputContext = nullptr;
    _XGC* gc = nullptr;
    bool argb = false;             // created on the 32-bit visual, alpha shown by the compositor
    bool overrideRedirect = false; // menus, notices and shadows: placed by us, not the manager
    bool mapped = false;           // as we asked the server
    bool mapPending = false;       // shown, mapped once the program waits (at its final place)
    bool veiled = false;           // hidden, yet mapped: transparent, the pointer passing through
    bool iconPending = false;      // the icon is set at the first idle moment after one shows
    bool destroyedOutside = false; // another program destroyed the X window
    bool layered = false;
    BYTE opacity = 255;
    bool blended = false;            // layered without a compositor: drawn over the screen beneath
    Backdrop backdrop;               // what lay beneath when it was shown or moved
    bool backdropStale = false;      // the screen beneath has changed since
    bool backdropFromScreen = false; // and other programs' windows with it
    bool transparentInput = false;
    bool skipTaskbar = false;
    bool takesFocus = true;
    ShowState show = ShowState::Hidden;
    bool topmost = false;
    RECT bounds{}; // on the screen, in its pixels
    std::vector<RECT> region;
    unsigned long lastConfigureSerial = 0; // events older than our last move are stale
    unsigned long lastStateSerial = 0;     // and those older than our last map or unmap
    std::optional<bool> maximizeAsked;     // until the manager's state shows it
};

struct Atoms;
class SaveDialog;

class X11Driver final : public Driver, private MessageBoxOwners, private EventWaiter {
public:
    X11Driver(_XDisplay* display, X11Program program);
    ~X11Driver() override;
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    int Scale() override { return m_scale.factor; }
    std::vector<MonitorDesc> Monitors() override;
    POINT CursorPos() override;
    void SetCursorPos(POINT screen) override;
    void SetCursorShape(CursorShape shape) override;
    std::uint64_t NowMs() override;
    void Wait(std::optional<std::uint64_t> deadlineMs) override;

    void WindowCreated(const WindowDesc& window) override;
    void WindowChanged(const WindowDesc& window, unsigned changes) override;
    void WindowDestroyed(HWND hwnd) override;
    void Present(HWND hwnd, const PixelView& pixels, const RECT& dirty) override;
    void Activated(HWND hwnd) override;
    bool KeepsAbove(const WindowDesc& window) override;
    void CaptureChanged(HWND hwnd) override;
    bool BeginMoveSize(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT screen) override;

    void ClipboardChanged() override { m_clipboard->ClipboardChanged(); }
    std::optional<std::vector<std::uint8_t>> ReadForeignClipboard(UINT format) override {
        return m_clipboard->ReadForeignClipboard(format);
    }
    std::vector<UINT> ForeignClipboardFormats() override {
        return m_clipboard->ForeignClipboardFormats();
    }
    void PrimaryChanged(bool owned) override { m_clipboard->PrimaryChanged(owned); }
    std::optional<std::u16string> ReadForeignPrimary() override {
        return m_clipboard->ReadForeignPrimary();
    }

    int OpenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                       UINT type) override;
    std::optional<int> MessageBoxEnded(int box) override;
    void CloseMessageBox(int box) override;
    bool OpenSaveDialog(const SaveDialogRequest& request) override;
    std::optional<SaveDialogResult> SaveDialogEnded() override;
    void CloseSaveDialog() override;
    void RaiseModalDialog() override;
    bool ShellOpen(const std::u16string& target) override;
    [[noreturn]] void ExitProcess(UINT code) override;

    // A PropertyNotify that belongs to a clipboard transfer in progress.
    bool IsTransferProperty(const _XEvent& event) const {
        return m_clipboard->IsTransferProperty(event);
    }
    // Whether the X window is one of ours.
    bool Owns(XId window) const;

private:
    friend bool Initialise(X11Driver& driver, std::string* error);

    // X11Driver.cpp: the connection and its events.
    void HandleEvent(_XEvent& event);
    // One handler per event type; true when the event concerns the root window and is handled.
    bool HandleRootEvent(_XEvent& event);
    void HandleExpose(const _XEvent& event);
    void HandleConfigure(const _XEvent& event);
    void HandleDestroy(const _XEvent& event);
    void HandleMapping(const _XEvent& event);
    void HandleProperty(const _XEvent& event);
    void HandleClientMessage(const _XEvent& event);
    void HandleKey(const _XEvent& event);
    void HandleButton(const _XEvent& event);
    void HandleMotion(const _XEvent& event);
    void HandleCrossing(const _XEvent& event);
    void HandleFocus(const _XEvent& event);
    void HandleKeyboardMapping(const _XEvent& event);
    bool DispatchPending();
    void ReapChildren();
    void RefreshWindowManager();
    XWindow* Find(XId window);
    XId CursorFor(CursorShape shape);
    XWindow* Find(HWND hwnd);
    // Whether an event that matches is waiting in the queue; the queue is left as it is.
    bool IsQueued(bool (*match)(const _XEvent&, void*), void* context);
    void OnClientMessage(XWindow& window, const _XEvent& event);

    // X11Windows.cpp
    XId CreateXWindow(XWindow& state);
    void SetProgramProperties(XId window);
    void ApplyTitle(XWindow& window, const WindowDesc& desc);
    void ApplyHints(XWindow& window, const WindowDesc& desc);
    void ApplyShow(XWindow& window, const WindowDesc& desc);
    void ApplyShape(XWindow& window);
    void ApplyOpacity(XWindow& window);
    void ApplyTopmostState(XWindow& window);
    void Restack();
    // Without a manager: puts our topmost windows back above another program's.
    void RaiseTopmost();
    void HideAndWait(XWindow& window);
    // Where a withdrawn window would be placed anew once mapped again, a hidden window stays
    // mapped and shows nothing.
    bool HidesByVeil(const XWindow& window) const;
    void Veil(XWindow& window);
    void Unveil(XWindow& window);
    void ApplyInputShape(XWindow& window);
    void MapWindow(XWindow& window, const WindowDesc& desc);
    void MapPendingWindows();
    void ApplySizeHints(XWindow& window, const WindowDesc& desc);
    void ApplyMaximizedState(XWindow& window, const WindowDesc& desc);
    void SendNetWmState(XWindow& window, bool add, XId state, XId second = 0);
    void EndStartupSequence();
    void PresentPixels(XWindow& window, const PixelView& pixels, const RECT& area);
    // X11Blend.cpp
    void CaptureBackdrop(XWindow& window, const RECT& bounds);
    void OverlayOwnWindows(XWindow& blended, const std::vector<HWND>& zOrder);
    void MarkBackdropsStale(const RECT& changed, bool fromScreen);
    bool RefreshStaleBackdrops();
    void MarkBackdropsStaleAround(XId changed);
    void SetIcon(XWindow& window);
    bool SetPendingIcons(); // true when it set one
    // X11Accessibility.cpp: the bridge to assistive technology, where the desktop runs its bus.
    void StartAccessibility();
    bool AccessibilityBusRuns() const;
    // WM_CLASS of the program.
    void SetClassHint(XId window) override;
    void OnConfigure(XWindow& window, const _XEvent& event);
    // The core takes the geometry the server reports, or reads now.
    void Follow(XWindow& window, const RECT& bounds);
    void FollowServerGeometry(XWindow& window);
    void OnExpose(XWindow& window, const _XEvent& event);
    void OnMapping(XWindow& window, const _XEvent& event);
    void OnWmState(XWindow& window, const _XEvent& event);
    void OnNetWmState(XWindow& window, const _XEvent& event);
    void OnDestroyed(XWindow& window);
    void DestroyXWindow(XWindow& window);
    bool IsManaged(const XWindow& window) const;

    // X11Input.cpp
    void OnKey(XWindow& window, _XEvent& event);
    void OnButton(XWindow& window, const _XEvent& event);
    void OnFocus(XWindow& window, const _XEvent& event);
    void OnCrossing(const _XEvent& event);
    // Holds the pointer for an open popup menu, so that a click anywhere reaches us.
    void UpdatePopupGrab();
    // The mapped popup menu that takes the keyboard, if one is open.
    XWindow* OpenPopup();
    void GiveFocus(XWindow& window);
    void GrabPointerFor(XWindow& window);
    void CreateInputContext(XWindow& window);
    // Opens the input method once, on the first key or once the first frame is on the screen:
    // it reads the whole Compose table, which would delay that frame.
    void OpenInputMethod();

    // The selection events, handed to the clipboard.
    void HandleSelection(const _XEvent& event);
    bool HandClipboardToManager() override { return m_clipboard->HandClipboardToManager(); }
    // X11ClipboardServer.cpp: true in the program once a child process serves the clipboard
    // (it never returns there); false when none could be started.
    bool ServeClipboardInBackground();
    [[noreturn]] void ServeClipboardUntilTaken();

    // What the message boxes ask of their owners.
    XId OwnerWindow(HWND owner) override;
    RECT PlaceAround(HWND owner) override;
    void ReturnFocus(HWND owner) override { Activated(owner); }
    bool WindowManagerRuns() const override { return m_windowManager; }

    // Waits for an event that matches, handling the clipboard requests that arrive meanwhile.
    bool WaitForEvent(bool (*match)(const _XEvent&, void*), void* context, int timeoutMs,
                      _XEvent& out) override;

    _XDisplay* m_display;
    X11Program m_program;
    std::unique_ptr<Atoms> m_atoms;
    int m_screen = 0;
    ScreenScale m_scale; // units of the program to the screen's pixels
    XId m_root = 0;
    XId m_helper = 0; // an unmapped window that owns the clipboard and receives conversions
    const void* m_argbVisual = nullptr; // Xlib's Visual, when a 32-bit TrueColor one exists
    int m_randrEvent = -1;
    bool m_randr = false;
    bool m_shape = false;
    bool m_compositor = false;
    bool m_windowManager = false;
    bool m_wmMoveResize = false;
    bool m_wmAbove = false;  // the manager lists _NET_WM_STATE_ABOVE
    bool m_xwayland = false; // the server is XWayland: a Wayland compositor shows our windows
    std::map<XId, XWindow> m_windows;
    std::map<HWND, XId> m_byHandle;
    WindowStack m_stack{m_display};
    HWND m_captured = nullptr;
    bool m_popupGrab = false;
    InputMethod m_inputMethod{m_display};
    bool m_shown = false; // the server has shown a window of ours and its pixels
    unsigned long m_focusSerial = 0;
    CursorShape m_cursorShape = CursorShape::Arrow;
    std::map<CursorShape, XId> m_cursors;
    std::vector<int> m_children; // processes started by ShellOpen, reaped in Wait
    std::unique_ptr<Clipboard> m_clipboard;
    unsigned long m_lastTime = 0;  // server time of the latest input event
    HWND m_pendingFocus = nullptr; // activated before it was mapped
    DropTarget m_dropTarget{m_display, m_scale, *this};
    std::unique_ptr<SaveDialog> m_saveDialog;
    bool m_accessibilityTried = false;
    std::unique_ptr<drivers::AccessibilityBridge> m_accessibility;
    std::string m_startupId; // DESKTOP_STARTUP_ID, until the first window maps
    std::unique_ptr<MessageBoxes> m_messageBoxes;
};

} // namespace x11
} // namespace win32
