// Input from the driver: pointer routing, activation on click, double clicks, mouse tracking
// and keys, queued as the window messages the system would queue.
#include "platform/core/WindowManager.h"

#include <cstdlib>

namespace win32 {
namespace core {
namespace {

// Turns pointer and key events from the driver into queued window messages. A pointer event stores
// the cursor position and goes to the capture window or to one found by hit testing; keys go to
// the focus window or else the active one. The key table, the hover and leave tracking, the last
// click and the window under the pointer live in the shared state, so the order of updates within
// an event matters. Window procedures called on the way may destroy windows, which is why handles
// are looked up again afterwards. Hovers come due only when CheckHover is called.
constexpr DWORD kDefaultHoverTime = 400;
// Half of this is the tolerance on each axis: MouseMove restarts the hover wait once the pointer
// is more than 2 pixels from its origin.
constexpr int kHoverSize = 4;
// This and the next are answers to WM_MOUSEACTIVATE that swallow the click; only this one also
// activates the window.
constexpr LRESULT kActivateAndEat = 2;
constexpr LRESULT kNoActivateAndEat = 4;

// Either hwnd is set with its hit code, or the pointer event is dropped. In the second case
// disabled may name the window that blocked it.
struct Target {
    HWND hwnd = nullptr;
    LRESULT hit = HTNOWHERE;
    HWND disabled = nullptr; // the disabled window that took the pointer
};

// One disabled ancestor is enough to disable a child, so the walk goes up to the top-level window.
// An unknown handle or a broken parent chain counts as disabled.
bool Enabled(HWND hwnd) {
    for (const Window* w = FindQuiet(hwnd); w != nullptr; w = FindQuiet(w->parent)) {
        if ((w->style & WS_DISABLED) != 0)
            return false;
        if (IsTopLevel(*w))
            return true;
    }
    return false;
}

// The capture window, or the topmost window under the point that does not let it through.
Target Route(POINT screen) {
    State& s = S();
    // With capture there is no hit test: the window gets the event as client input even if the
    // point lies outside it.
    if (s.capture != nullptr && FindQuiet(s.capture) != nullptr)
        return {s.capture, HTCLIENT};
    // A copy, because the WM_NCHITTEST call below runs window code that may reorder or destroy
    // windows during the loop.
    const std::vector<HWND> order = s.zOrder;
    for (HWND top : order) {
        const Window* w = FindQuiet(top);
        if (w == nullptr || !IsShownOnScreen(*w) || !Contains(*w, screen) || LetsPointerThrough(*w))
            continue;
        const HWND found = DeepestChildAt(top, screen, true);
        // A disabled window takes the pointer away from what lies below, and drops it.
        if (!Enabled(found))
            return {nullptr, HTNOWHERE, found};
        const LRESULT hit = CallProc(found, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        // The search goes on with the next top-level window further down, not with a sibling
        // inside this one.
        if (hit == HTTRANSPARENT)
            continue;
        if (FindQuiet(found) == nullptr)
            return {};
        return {found, hit};
    }
    return {};
}

// A click on a window that a modal dialog disables brings the dialog forward: one of ours that
// it owns, or the driver's message box or save dialog.
void BringModalDialogForward(HWND disabled) {
    const HWND root = Root(disabled);
    for (HWND top : S().zOrder) {
        const Window* w = FindQuiet(top);
        if (w == nullptr || top == root || !IsShownOnScreen(*w) || (w->style & WS_DISABLED) != 0)
            continue;
        // Follows the whole owner chain, so nested dialogs count: if A owns B and B owns C, a
        // click on A can bring C forward.
        for (const Window* o = FindQuiet(w->owner); o != nullptr; o = FindQuiet(o->owner)) {
            if (o->handle == root) {
                // This changes the order being iterated, so the function must return without
                // taking another step of the loop.
                SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                SetForegroundWindow(top);
                return;
            }
        }
    }
    D().RaiseModalDialog();
}

// Packs both coordinates into 16-bit halves; points left of or above the client area are negative
// and must be read back as signed.
LPARAM ClientPoint(HWND hwnd, POINT screen) {
    POINT p = screen;
    ScreenToClient(hwnd, &p);
    return MAKELPARAM(p.x, p.y);
}

void SetKey(WPARAM vk, bool down) {
    if (vk >= 256)
        return;
    BYTE& key = S().keys[vk];
    if (down) {
        // Repeated downs of a held key must not toggle again. Starting from 0x00, press, repeat,
        // release and press give 0x81, 0x81, 0x01 and 0x80.
        if ((key & 0x80) == 0)
            key ^= 0x01; // toggled on each press, like Caps Lock
        key |= 0x80;
    } else {
        key &= static_cast<BYTE>(~0x80);
    }
}

void SetKeyWithGeneric(WPARAM vk, bool down) {
    SetKey(vk, down);
    State& s = S();
    auto generic = [&](WPARAM left, WPARAM right, WPARAM both) {
        if (vk != left && vk != right)
            return;
        // The sideless key is down while either side is. Releasing left Shift with right Shift
        // still held leaves VK_SHIFT down, and its toggle bit flips only when the combined state
        // goes from up to down.
        const bool any = ((s.keys[left] | s.keys[right]) & 0x80) != 0;
        if (any != ((s.keys[both] & 0x80) != 0))
            SetKey(both, any);
    };
    generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    generic(VK_LMENU, VK_RMENU, VK_MENU);
}

bool IsDown(WPARAM vk) {
    return (S().keys[vk] & 0x80) != 0;
}

// Ends hover tracking along with leave tracking, so a window has to ask again through
// TrackMouseEvent after each leave.
void LeaveTracked() {
    State& s = S();
    if (s.tracking.hwnd != nullptr && (s.tracking.flags & TME_LEAVE) != 0)
        QueueInput(s.tracking.hwnd, WM_MOUSELEAVE, 0, 0);
    s.tracking = {};
}

struct ButtonMessages {
    UINT down, up, dblclk, ncDown, ncUp, ncDblclk;
    WPARAM vk;
};

// The virtual key is included so that a button press lands in the same table as the keys, where
// MouseKeyFlags reads it.
ButtonMessages MessagesOf(host::MouseButton button) {
    switch (button) {
    case host::MouseButton::Right:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP,       WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN,
                WM_NCRBUTTONUP, WM_NCRBUTTONDBLCLK, VK_RBUTTON};
    case host::MouseButton::Middle:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP,       WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN,
                WM_NCMBUTTONUP, WM_NCMBUTTONDBLCLK, VK_MBUTTON};
    case host::MouseButton::Left:
    default:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP,       WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN,
                WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, VK_LBUTTON};
    }
}

} // namespace

// Reads the live table, so it must run after SetKey: a button's down message then carries its own
// flag and its up message does not.
WPARAM MouseKeyFlags() {
    WPARAM flags = 0;
    if (IsDown(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (IsDown(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (IsDown(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (IsDown(VK_SHIFT))
        flags |= MK_SHIFT;
    if (IsDown(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

void CheckHover() {
    State& s = S();
    MouseTracking& t = s.tracking;
    if (t.hwnd == nullptr || (t.flags & TME_HOVER) == 0 || t.hoverDue == 0 || Now() < t.hoverDue)
        return;
    // A hover fires once per request. The flag is cleared even if the pointer has moved off and no
    // message is queued, while a leave request stays in force.
    t.flags &= ~TME_HOVER;
    t.hoverDue = 0;
    if (s.mouseWindow == t.hwnd && s.mouseHit == HTCLIENT)
        QueueInput(t.hwnd, WM_MOUSEHOVER, MouseKeyFlags(), ClientPoint(t.hwnd, s.cursor));
    if (t.flags == 0)
        t = {};
}

// Clears tracking, pointer window and last click where they name this window. Capture and focus
// are not touched here.
void ForgetWindowInput(HWND hwnd) {
    State& s = S();
    if (s.tracking.hwnd == hwnd)
        s.tracking = {};
    if (s.mouseWindow == hwnd)
        s.mouseWindow = nullptr;
    if (s.lastClick.hwnd == hwnd)
        s.lastClick = {};
}

} // namespace core

namespace host {

void MouseMove(POINT screen) {
    using namespace core;
    State& s = S();
    s.cursor = screen;
    s.cursorKnown = true;
    const Target t = Route(screen);
    // Moving from the client area onto the window's own frame counts as leaving too. This comes
    // before the hover check, which then sees an empty record.
    if (s.tracking.hwnd != nullptr && (t.hwnd != s.tracking.hwnd || t.hit != HTCLIENT))
        LeaveTracked();
    MouseTracking& track = s.tracking;
    // From an origin of (100, 100), moving to (102, 100) lets the wait run on, while (103, 100)
    // starts it anew from there.
    if (track.hwnd != nullptr && (track.flags & TME_HOVER) != 0 &&
        (std::abs(screen.x - track.hoverOrigin.x) > kHoverSize / 2 ||
         std::abs(screen.y - track.hoverOrigin.y) > kHoverSize / 2)) {
        track.hoverOrigin = screen;
        track.hoverDue = Now() + track.hoverTime;
    }
    // Recorded even when no window was hit, since CheckHover and TrackMouseEvent use it to tell
    // whether the pointer is still over a client area.
    s.mouseWindow = t.hwnd;
    s.mouseHit = t.hit;
    if (t.hwnd == nullptr)
        return;
    if (s.capture == nullptr)
        CallProc(t.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.hwnd),
                 MAKELPARAM(static_cast<int>(t.hit), WM_MOUSEMOVE));
    if (FindQuiet(t.hwnd) == nullptr)
        return;
    if (t.hit == HTCLIENT)
        QueueInput(t.hwnd, WM_MOUSEMOVE, MouseKeyFlags(), ClientPoint(t.hwnd, screen));
    else
        QueueInput(t.hwnd, WM_NCMOUSEMOVE, static_cast<WPARAM>(t.hit),
                   MAKELPARAM(screen.x, screen.y));
}

void MouseButtonEvent(MouseButton button, bool down, POINT screen) {
    using namespace core;
    State& s = S();
    s.cursor = screen;
    s.cursorKnown = true;
    const ButtonMessages names = MessagesOf(button);
    // Comes before routing, so the button state stays right even if the event is dropped further
    // down.
    SetKey(names.vk, down);
    const Target t = Route(screen);
    if (t.hwnd == nullptr) {
        if (down && t.disabled != nullptr)
            BringModalDialogForward(t.disabled);
        return;
    }
    const bool client = s.capture != nullptr || t.hit == HTCLIENT;
    if (down && s.capture == nullptr) {
        const UINT downMessage = client ? names.down : names.ncDown;
        const HWND root = Root(t.hwnd);
        bool eat = false;
        // A window whose root is active already is not asked, so its clicks cannot be swallowed.
        if (root != s.active) {
            const LRESULT answer =
                CallProc(t.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                         MAKELPARAM(static_cast<int>(t.hit), static_cast<int>(downMessage)));
            eat = answer == kActivateAndEat || answer == kNoActivateAndEat;
            const Window* r = FindQuiet(root);
            // Windows that take no activation never get it from a click.
            if ((answer == MA_ACTIVATE || answer == kActivateAndEat) && r != nullptr &&
                (r->exStyle & WS_EX_NOACTIVATE) == 0)
                Activate(root, WA_CLICKACTIVE);
        }
        if (FindQuiet(t.hwnd) == nullptr)
            return;
        CallProc(t.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.hwnd),
                 MAKELPARAM(static_cast<int>(t.hit), static_cast<int>(downMessage)));
        // A swallowed click leaves before lastClick is written, so it cannot become the first half
        // of a double click.
        if (eat || FindQuiet(t.hwnd) == nullptr)
            return;
    }
    UINT message = client ? (down ? names.down : names.up) : (down ? names.ncDown : names.ncUp);
    if (down) {
        const LastClick& last = s.lastClick;
        const std::uint64_t now = Now();
        const Window* w = FindQuiet(t.hwnd);
        // Frame clicks can always double; client clicks only if the window class has CS_DBLCLKS.
        const bool wantsDouble = !client || (w != nullptr && (w->classStyle & CS_DBLCLKS) != 0);
        const bool isDouble =
            wantsDouble && last.hwnd == t.hwnd && last.message == message &&
            now - last.time <= GetDoubleClickTime() &&
            std::abs(screen.x - last.screen.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(screen.y - last.screen.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // Forgetting the click makes a third quick press a plain down again, giving down, double,
        // down. The stored message is the plain down, so another button or a change between frame
        // and client never matches.
        if (isDouble) {
            s.lastClick = {};
            message = client ? names.dblclk : names.ncDblclk;
        } else {
            s.lastClick = {t.hwnd, message, now, screen};
        }
    }
    if (client)
        QueueInput(t.hwnd, message, MouseKeyFlags(), ClientPoint(t.hwnd, screen));
    else
        QueueInput(t.hwnd, message, static_cast<WPARAM>(t.hit), MAKELPARAM(screen.x, screen.y));
}

void MouseWheel(int delta, POINT screen) {
    using namespace core;
    State& s = S();
    s.cursor = screen;
    s.cursorKnown = true;
    // The order is capture, window under the pointer, then focus. A disabled window under the
    // pointer drops the wheel instead of passing it to the focus window.
    HWND target = s.capture;
    if (target == nullptr) {
        target = WindowFromPoint(screen);
        if (target != nullptr && !Enabled(target))
            return;
    }
    if (target == nullptr)
        target = s.focus;
    if (target == nullptr)
        return;
    // The cast to WORD keeps the sign from spreading: -120 becomes 0xFF88 in the high word, with
    // nothing above it. The position stays in screen coordinates.
    const WPARAM wParam = MouseKeyFlags() | (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
    QueueInput(target, WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x, screen.y));
}

void MouseLeftAll() {
    using namespace core;
    LeaveTracked();
    S().mouseWindow = nullptr;
    S().mouseHit = HTNOWHERE;
}

void Key(WPARAM virtualKey, bool down) {
    using namespace core;
    State& s = S();
    // A key that HoldKey takes stops here, before the key table changes.
    if (virtualKey == 0 || virtualKey >= 256 || HoldKey(false, virtualKey, down))
        return;
    // Must be read before the table is updated, or each press would look like a repeat.
    const bool wasDown = IsDown(virtualKey);
    SetKeyWithGeneric(virtualKey, down);
    const bool alt = IsDown(VK_MENU);
    const bool control = IsDown(VK_CONTROL);
    // Alt together with Control does not make a system key, while F10 does without Alt. Both
    // modifiers are read after the update, so the release of Alt itself no longer counts as Alt
    // held.
    bool sys = (alt && !control) || virtualKey == VK_F10;
    HWND target = s.focus;
    if (target == nullptr) {
        // Without a focus window the keys go to the active window as system keys.
        target = s.active;
        sys = true;
    }
    if (target == nullptr || FindQuiet(target) == nullptr)
        return;
    // Repeat count 1, with bit 29 for Alt, bit 30 for a key that was down before and bit 31 for a
    // release. A plain release gives 0xC0000001.
    LPARAM lParam = 1;
    if (alt)
        lParam |= LPARAM{1} << 29;
    if (wasDown)
        lParam |= LPARAM{1} << 30;
    if (!down)
        lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    const UINT message =
        sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Messages name the modifier keys without their side, as the system's do.
    WPARAM named = virtualKey;
    if (virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT)
        named = VK_SHIFT;
    else if (virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL)
        named = VK_CONTROL;
    else if (virtualKey == VK_LMENU || virtualKey == VK_RMENU)
        named = VK_MENU;
    QueueInput(target, message, named, lParam);
}

void Char(char16_t unit) {
    using namespace core;
    State& s = S();
    if (HoldKey(true, unit, false))
        return;
    const bool alt = IsDown(VK_MENU) && !IsDown(VK_CONTROL);
    HWND target = s.focus != nullptr ? s.focus : s.active;
    if (target == nullptr || FindQuiet(target) == nullptr)
        return;
    // Follows the rule in Key: without a focus window the character reaches the active window as a
    // system one.
    const bool sys = alt || s.focus == nullptr;
    LPARAM lParam = 1;
    if (alt)
        lParam |= LPARAM{1} << 29;
    QueueInput(target, sys ? WM_SYSCHAR : WM_CHAR, unit, lParam);
}

} // namespace host

short GetKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= 256)
        return 0;
    const core::State& s = core::S();
    // While the hold is set the saved table answers instead of the live one, so input arriving
    // meanwhile does not show.
    const BYTE key = s.keysAtMessageHold ? s.keysAtMessage[static_cast<std::size_t>(virtualKey)]
                                         : s.keys[virtualKey];
    // Bit 15 makes the short negative while the key is down; bit 0 is the toggle state.
    return static_cast<short>(((key & 0x80) != 0 ? 0x8000 : 0) | (key & 0x01));
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    using namespace core;
    if (track == nullptr || track->cbSize < sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State& s = S();
    MouseTracking& t = s.tracking;
    const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
    // Cancelling affects only the window being tracked and only the kinds named; for another
    // window it succeeds without effect.
    if ((track->dwFlags & TME_CANCEL) != 0) {
        if (t.hwnd == track->hwndTrack) {
            t.flags &= ~kinds;
            if ((t.flags & TME_HOVER) == 0)
                t.hoverDue = 0;
            if (t.flags == 0)
                t = {};
        }
        return TRUE;
    }
    if (Find(track->hwndTrack) == nullptr)
        return FALSE;
    const bool over = s.mouseWindow == track->hwndTrack && s.mouseHit == HTCLIENT;
    if (!over) {
        // The pointer is elsewhere already: the leave comes at once, and no hover.
        if ((kinds & TME_LEAVE) != 0)
            QueueInput(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    // There is one tracking record, so a request from another window replaces the earlier one,
    // whereas one from the same window adds to its flags.
    if (t.hwnd != track->hwndTrack)
        t = {};
    t.hwnd = track->hwndTrack;
    t.flags |= kinds;
    if ((kinds & TME_HOVER) != 0) {
        t.hoverTime = track->dwHoverTime == HOVER_DEFAULT || track->dwHoverTime == 0
                          ? kDefaultHoverTime
                          : track->dwHoverTime;
        t.hoverDue = Now() + t.hoverTime;
        // MouseMove measures from this point, so the wait starts where the pointer is now.
        t.hoverOrigin = s.cursor;
    }
    return TRUE;
}

} // namespace win32
