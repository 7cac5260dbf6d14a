// Keyboard focus, activation, the enabled state and the mouse capture.
#include "platform/core/WindowManager.h"

namespace win32 {
namespace core {
namespace {

// Moves activation and keyboard focus between windows and keeps the enabled state and the mouse
// capture consistent with them. SetFocus first activates the root of the window it is given, and
// Activate takes the focus away from a window outside the new active tree. Window procedures run
// inside these calls and may change the same state, so a new value is stored before its message
// goes out and is compared again afterwards. HandKeyboardToDialog and ReturnKeyboardFromDialog
// work as a pair: the focus returned by the first is the argument of the second.
bool CanActivate(const Window& w) {
    return IsTopLevel(w) && (w.style & WS_VISIBLE) != 0 && (w.style & WS_DISABLED) == 0 &&
           (w.exStyle & WS_EX_NOACTIVATE) == 0 && !w.destroying;
}

// Clears the focus before sending WM_KILLFOCUS, so the handler finds no focus and may set one of
// its own. newFocus only travels in the message; storing it is left to the caller.
void KillFocusFor(HWND newFocus) {
    State& s = S();
    const HWND old = s.focus;
    if (old == nullptr)
        return;
    s.focus = nullptr;
    CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(newFocus), 0);
}

} // namespace

// Deactivates the old window, records and raises the new one, then sends its activation messages.
// It never gives the new window the focus; SetFocus does that.
void Activate(HWND hwnd, WPARAM how) {
    State& s = S();
    hwnd = Root(hwnd);
    const HWND old = s.active;
    if (hwnd == old)
        return;
    // The old window may be gone already, in which case it gets no messages.
    if (old != nullptr && FindQuiet(old) != nullptr) {
        CallProc(old, WM_NCACTIVATE, FALSE, 0);
        CallProc(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    }
    if (s.active != old)
        return; // a deactivation handler activated something else
    // The deactivation handlers may have destroyed hwnd, so it is looked up only now; a lost
    // window ends like a null one, with nothing active and no focus.
    if (hwnd == nullptr || FindQuiet(hwnd) == nullptr) {
        s.active = nullptr;
        if (s.focus != nullptr)
            KillFocusFor(nullptr);
        if (S().outsideChange == nullptr)
            D().Activated(nullptr);
        return;
    }
    // Stored before the messages, so a handler that activates this same window again returns at
    // once.
    s.active = hwnd;
    Raise(hwnd, HWND_TOP);
    const Window* w = FindQuiet(hwnd);
    // The minimized flag goes in the high word of WM_ACTIVATE's wParam: WA_ACTIVE (1) on a
    // minimized window gives 0x00010001.
    const WPARAM minimized = (w->style & WS_MINIMIZE) != 0 ? 1 : 0;
    CallProc(hwnd, WM_NCACTIVATE, TRUE, 0);
    CallProc(hwnd, WM_ACTIVATE, MAKELPARAM(static_cast<int>(how), static_cast<int>(minimized)),
             reinterpret_cast<LPARAM>(old));
    if (s.active != hwnd)
        return;
    // The focus belongs to the active window's tree or to nobody.
    if (s.focus != nullptr && !IsDescendant(hwnd, s.focus))
        KillFocusFor(nullptr);
    if (S().outsideChange != hwnd)
        D().Activated(hwnd);
}

// Prefers the owner of the leaving window, then the first other window in s.zOrder that can be
// active and is not minimized. With no candidate, next stays null and Activate leaves nothing
// active.
void ActivateNext(HWND leaving) {
    State& s = S();
    const Window* w = FindQuiet(leaving);
    HWND next = nullptr;
    if (w != nullptr) {
        const Window* owner = FindQuiet(w->owner);
        if (owner != nullptr && CanActivate(*owner) && (owner->style & WS_MINIMIZE) == 0)
            next = owner->handle;
    }
    if (next == nullptr)
        for (HWND candidate : s.zOrder) {
            const Window* c = FindQuiet(candidate);
            if (candidate != leaving && c != nullptr && CanActivate(*c) &&
                (c->style & WS_MINIMIZE) == 0) {
                next = candidate;
                break;
            }
        }
    Activate(next, WA_ACTIVE);
}

// Drops the references to hwnd without sending any window message. Focus and capture are dropped
// for the whole tree below hwnd, the active window only when it is hwnd itself.
void ForgetWindowFocus(HWND hwnd) {
    State& s = S();
    if (s.focus != nullptr && IsDescendant(hwnd, s.focus))
        s.focus = nullptr;
    if (s.active == hwnd) {
        s.active = nullptr;
        D().Activated(nullptr);
    }
    if (s.capture != nullptr && IsDescendant(hwnd, s.capture)) {
        s.capture = nullptr;
        D().CaptureChanged(nullptr);
    }
}

HWND HandKeyboardToDialog(HWND owner) {
    State& s = S();
    const HWND root = Root(owner);
    // Read before Activate(nullptr) below, which clears s.focus. A focus outside this root is not
    // remembered; the root stands in for it.
    const HWND focus = s.focus != nullptr && IsDescendant(root, s.focus) ? s.focus : root;
    // The first holder stays: a second dialog opened meanwhile does not replace it.
    if (s.keysHeldFor == nullptr)
        s.keysHeldFor = root;
    if (s.active != nullptr)
        Activate(nullptr, WA_INACTIVE);
    return focus;
}

void ReturnKeyboardFromDialog(HWND owner, HWND focus) {
    State& s = S();
    const HWND root = Root(owner);
    // The keys held meanwhile are typed from now on, where the keyboard is.
    if (s.keysHeldFor == root || FindQuiet(s.keysHeldFor) == nullptr)
        s.keysHeldFor = nullptr;
    if (FindQuiet(root) == nullptr)
        return;
    // If the root is already active, Activate would return without doing anything, so the
    // Activated call is made directly.
    if (s.active == root)
        D().Activated(root);
    else
        Activate(root, WA_ACTIVE);
    if (s.active != root)
        return;
    // The remembered window may have been destroyed or moved to another tree while the dialog was
    // up; the focus then goes to the root.
    const Window* w = FindQuiet(focus);
    SetFocus(w != nullptr && !w->destroying && IsDescendant(root, focus) ? focus : root);
}

} // namespace core

// Returns the window that had the focus on entry, or null when hwnd is invalid, is being destroyed
// or its root could not be activated. A null hwnd clears the focus and leaves the active window as
// it is.
HWND SetFocus(HWND hwnd) {
    using namespace core;
    State& s = S();
    const HWND old = s.focus;
    if (hwnd == nullptr) {
        KillFocusFor(nullptr);
        return old;
    }
    Window* w = Find(hwnd);
    if (w == nullptr || w->destroying)
        return nullptr;
    const HWND root = Root(hwnd);
    if (s.active != root) {
        Activate(root, WA_ACTIVE);
        if (s.active != root)
            return nullptr;
    }
    // An activation handler may have put the focus here already; a second WM_SETFOCUS would be
    // wrong.
    if (s.focus == hwnd)
        return old;
    // Read again because activation may have cleared or moved the focus since old was taken.
    const HWND previous = s.focus;
    if (previous != nullptr) {
        KillFocusFor(hwnd);
        if (s.focus != nullptr || FindQuiet(hwnd) == nullptr)
            return previous; // the losing window moved the focus itself
    }
    s.focus = hwnd;
    CallProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return old;
}

HWND GetFocus() {
    return core::S().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    using namespace core;
    const HWND old = S().active;
    if (hwnd != nullptr && Find(hwnd) == nullptr)
        return nullptr;
    Activate(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    return core::S().active;
}

BOOL SetForegroundWindow(HWND hwnd) {
    using namespace core;
    if (Find(hwnd) == nullptr)
        return FALSE;
    Activate(hwnd, WA_ACTIVE);
    // Activate returns nothing, and a handler may have turned the activation elsewhere, so success
    // is read from the state.
    return S().active == Root(hwnd) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0 ? TRUE : FALSE;
    // True when nothing would change: enabling an enabled window compares true with true,
    // disabling a disabled one false with false. No message is sent then.
    if ((enable != FALSE) == (wasDisabled == FALSE))
        return wasDisabled;
    State& s = S();
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        // Set before focus and capture are taken away, so the handlers that run there already see
        // the window disabled.
        w->style |= WS_DISABLED;
        if (s.focus != nullptr && IsDescendant(hwnd, s.focus))
            SetFocus(nullptr);
        if (s.capture != nullptr && IsDescendant(hwnd, s.capture))
            ReleaseCapture();
    }
    NotifyChanged(hwnd, kChangeEnabled | kChangeStyle);
    CallProc(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    const core::Window* w = core::FindQuiet(hwnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd) {
    using namespace core;
    State& s = S();
    const HWND old = s.capture;
    if (Find(hwnd) == nullptr)
        return nullptr;
    if (old == hwnd)
        return old;
    s.capture = hwnd;
    if (old != nullptr)
        CallProc(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    // Passes s.capture and not hwnd, because the WM_CAPTURECHANGED handler may have set or
    // released the capture itself.
    D().CaptureChanged(s.capture);
    return old;
}

BOOL ReleaseCapture() {
    using namespace core;
    State& s = S();
    const HWND old = s.capture;
    if (old == nullptr)
        return TRUE;
    // Cleared first, so a ReleaseCapture call from the handler finds nothing to release and does
    // not recurse.
    s.capture = nullptr;
    CallProc(old, WM_CAPTURECHANGED, 0, 0);
    D().CaptureChanged(nullptr);
    return TRUE;
}

HWND GetCapture() {
    return core::S().capture;
}

} // namespace win32
