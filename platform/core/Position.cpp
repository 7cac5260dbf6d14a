// Position, size, z-order with its topmost band, and the show states of windows.
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <optional>
#include <set>

namespace win32 {
namespace core {
namespace {

// Moves, sizes, stacks, shows and hides windows, sending them the messages Windows programs expect
// along the way. Position and show-state changes run through SetPos, which proposes the change to
// the window, works out its frame and client area, stores them, tells the desktop side, then
// restacks, passes activation and reports the result. Raise edits the shared z-order list, whose
// front is the top. ShowWindow looks its command up in a table and applies placement first,
// activation last. A window procedure may destroy its window during a message, so code here looks
// handles up again after sending one instead of keeping the pointer.
bool IsTopmost(HWND hwnd) {
    const Window* w = FindQuiet(hwnd);
    return w != nullptr && (w->exStyle & WS_EX_TOPMOST) != 0;
}

// Collects the windows owned by owner, directly or through others, but not owner itself unless
// ownership leads back to it. Recursing just for handles newly added ends the walk even then.
void OwnedTree(HWND owner, std::set<HWND>& out) {
    for (HWND owned : OwnedBy(owner))
        if (out.insert(owned).second)
            OwnedTree(owned, out);
}

bool IsSpecialInsertAfter(HWND after) {
    return after == HWND_TOP || after == HWND_BOTTOM || after == HWND_TOPMOST ||
           after == HWND_NOTOPMOST;
}

// Owned windows stay above their owner, and the topmost band above everything else.
void Normalise(std::vector<HWND>& z) {
    // Each pass moves at most one window and then starts again, since the move shifts the indices.
    // The limit on passes ends the loop even if ownership formed a circle.
    for (std::size_t pass = 0; pass < z.size() + 1; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < z.size() && !moved; ++i) {
            const Window* w = FindQuiet(z[i]);
            if (w == nullptr || w->owner == nullptr)
                continue;
            const auto ownerIt = std::find(z.begin(), z.end(), w->owner);
            // An owner further down the list is already below its owned window, and nothing has to
            // move.
            if (ownerIt == z.end() || static_cast<std::size_t>(ownerIt - z.begin()) > i)
                continue;
            const HWND hwnd = z[i];
            z.erase(z.begin() + static_cast<std::ptrdiff_t>(i));
            // The owner is looked up again because the erase invalidated ownerIt and shifted
            // positions. With A owning B, the list [A, B] becomes [B, A].
            z.insert(std::find(z.begin(), z.end(), w->owner), hwnd);
            moved = true;
        }
        if (!moved)
            break;
    }
    // The stable partition brings topmost windows to the front and keeps the order within both
    // bands.
    std::stable_partition(z.begin(), z.end(), IsTopmost);
}

// The client area the window proposes (in screen coordinates), in window coordinates and inside
// the window, however large the proposal.
RECT ClientInside(const RECT& proposed, const RECT& window) {
    // A window at 100,100 to 500,400 that proposes 108,130 to 492,392 gets 8,30 to 392,292. A
    // proposed right edge of 600 would become 500 and be cut to the width, 400. Right and bottom
    // are clamped from left and top upwards, so the result is not inverted.
    const RECT client = Offset(proposed, -window.left, -window.top);
    const LONG left = std::clamp<LONG>(client.left, 0, Width(window));
    const LONG top = std::clamp<LONG>(client.top, 0, Height(window));
    return {left, top, std::clamp<LONG>(client.right, left, Width(window)),
            std::clamp<LONG>(client.bottom, top, Height(window))};
}

} // namespace

void Raise(HWND hwnd, HWND insertAfter) {
    State& s = S();
    Window* w = FindQuiet(hwnd);
    if (w == nullptr || !IsTopLevel(*w) || insertAfter == hwnd)
        return;
    // A window the desktop cannot keep above others does not claim the band.
    if (insertAfter == HWND_TOPMOST && !D().KeepsAbove(Describe(*w)))
        insertAfter = HWND_TOP;
    // Owned windows travel with their owner: they take on the same topmost style and move in the
    // list as one group.
    std::set<HWND> tree;
    OwnedTree(hwnd, tree);
    const bool makeTopmost = insertAfter == HWND_TOPMOST;
    // HWND_BOTTOM also takes a window out of the topmost band; otherwise Normalise would bring it
    // back to the front.
    const bool clearTopmost = insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM;
    if (makeTopmost || clearTopmost) {
        tree.insert(hwnd);
        for (HWND each : tree) {
            Window* e = FindQuiet(each);
            if (e == nullptr)
                continue;
            if (makeTopmost)
                e->exStyle |= WS_EX_TOPMOST;
            else
                e->exStyle &= ~WS_EX_TOPMOST;
        }
    }
    // The window may have joined the tree for the style change. It is taken out so that the group
    // lists it once, last, below the windows it owns, which keep their order among themselves.
    tree.erase(hwnd);
    const std::vector<HWND> before = s.zOrder;
    std::vector<HWND> group;
    for (HWND each : s.zOrder)
        if (tree.count(each) != 0)
            group.push_back(each);
    group.push_back(hwnd);
    std::erase_if(s.zOrder, [&](HWND each) { return each == hwnd || tree.count(each) != 0; });

    // Index 0 is the top. It stays 0 for a topmost window; another one goes below the topmost
    // band. Raising B to HWND_TOP in [T, A, B], with T topmost, leaves [T, A], finds index 1 and
    // gives [T, B, A].
    std::size_t index = 0;
    if (insertAfter == HWND_BOTTOM) {
        index = s.zOrder.size();
    } else if (!IsSpecialInsertAfter(insertAfter) &&
               std::find(s.zOrder.begin(), s.zOrder.end(), insertAfter) != s.zOrder.end()) {
        // Inserting after a window means directly below it, hence the 1. A handle absent from the
        // list, or one that just left it with the group, falls through to the top of the band.
        index = static_cast<std::size_t>(std::find(s.zOrder.begin(), s.zOrder.end(), insertAfter) -
                                         s.zOrder.begin()) +
                1;
    } else if ((w->exStyle & WS_EX_TOPMOST) == 0) {
        index = static_cast<std::size_t>(
            std::find_if_not(s.zOrder.begin(), s.zOrder.end(), IsTopmost) - s.zOrder.begin());
    }
    s.zOrder.insert(s.zOrder.begin() + static_cast<std::ptrdiff_t>(index), group.begin(),
                    group.end());
    Normalise(s.zOrder);
    // A raise that changes nothing stays silent, but setting or clearing the topmost band is
    // reported even when the order is the same.
    if (s.zOrder != before || makeTopmost || clearTopmost)
        for (HWND each : group)
            NotifyChanged(each, kChangeZOrder | kChangeStyle);
}

namespace {

constexpr UINT kNoClientSize = 0x0800; // the system's private flags for WM_WINDOWPOSCHANGED
constexpr UINT kNoClientMove = 0x1000;

// A window's frame before and after a move, and what the move did to its client area.
struct Frame {
    RECT oldRect;
    RECT newRect;
    RECT oldScreenClient;
    bool clientSized = false;
    bool clientMoved = false;
};

enum class Visibility { Kept, Shown, Hidden };

bool Sized(const Frame& f) {
    return Width(f.newRect) != Width(f.oldRect) || Height(f.newRect) != Height(f.oldRect);
}

// A change of size counts as a move, so Changes reports new bounds for either.
bool Moved(const Frame& f) {
    return Sized(f) || f.newRect.left != f.oldRect.left || f.newRect.top != f.oldRect.top;
}

// The position asked for, with what the flags keep taken from the window, sent to it as
// WM_WINDOWPOSCHANGING unless the flags say not to; null when the window is gone.
Window* Propose(WINDOWPOS& pos) {
    // The caller has checked that the window exists, so the pointer is used directly until the
    // message is sent.
    Window* w = FindQuiet(pos.hwnd);
    if ((pos.flags & SWP_NOMOVE) != 0) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if ((pos.flags & SWP_NOSIZE) != 0) {
        pos.cx = Width(w->rect);
        pos.cy = Height(w->rect);
    }
    if ((pos.flags & SWP_NOSENDCHANGING) != 0)
        return w;
    const HWND hwnd = pos.hwnd;
    CallProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The window may write to any field of the structure, and later steps send messages to
    // pos.hwnd, so the handle is put back.
    pos.hwnd = hwnd;
    return FindQuiet(hwnd);
}

// Runs after the window had its say, so its edits are bounded too. A negative size becomes 0,
// which keeps right and bottom from falling before left and top in MovedRect.
void Clamp(WINDOWPOS& pos) {
    pos.x = std::clamp(pos.x, -kMaxWindowPosition, kMaxWindowPosition);
    pos.y = std::clamp(pos.y, -kMaxWindowPosition, kMaxWindowPosition);
    pos.cx = std::clamp(pos.cx, 0, kMaxWindowSize);
    pos.cy = std::clamp(pos.cy, 0, kMaxWindowSize);
}

// Starts from the old rectangle, so values the window wrote into parts that the flags keep have no
// effect. From 10,10 to 110,60, a move to 30,20 gives 30,20 to 130,70, and a size of 200 by 100
// then gives 30,20 to 230,120.
RECT MovedRect(const RECT& old, const WINDOWPOS& pos) {
    RECT r = old;
    if ((pos.flags & SWP_NOMOVE) == 0)
        r = Offset(r, pos.x - r.left, pos.y - r.top);
    if ((pos.flags & SWP_NOSIZE) == 0) {
        r.right = r.left + pos.cx;
        r.bottom = r.top + pos.cy;
    }
    return r;
}

// The client area the window takes in its new frame (WM_NCCALCSIZE when the frame changes), or
// nothing when the window is gone.
std::optional<RECT> NewClient(HWND hwnd, WINDOWPOS& pos, const Frame& frame, UINT flags) {
    const Window* w = FindQuiet(hwnd);
    // With the same size and no frame change the client area, stored relative to the window, stays
    // as it is, so a plain move sends no WM_NCCALCSIZE.
    if (!Sized(frame) && (flags & SWP_FRAMECHANGED) == 0)
        return w->client;
    NCCALCSIZE_PARAMS params{};
    // The window gets its new frame, old frame and old client area, and answers by overwriting the
    // first. The old client area is shifted by the old frame's origin to match the other two.
    params.rgrc[0] = frame.newRect;
    params.rgrc[1] = frame.oldRect;
    params.rgrc[2] = Offset(w->client, frame.oldRect.left, frame.oldRect.top);
    params.lppos = &pos;
    CallProc(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    if (FindQuiet(hwnd) == nullptr)
        return std::nullopt;
    return ClientInside(params.rgrc[0], frame.newRect);
}

void ApplyFrame(Window& w, const RECT& newClient, Frame& frame, UINT flags) {
    // Compared before w.client is overwritten, since the old size is gone afterwards. ScreenClient
    // below in turn needs the new rect and client in place.
    frame.clientSized =
        Width(newClient) != Width(w.client) || Height(newClient) != Height(w.client);
    w.rect = frame.newRect;
    w.client = newClient;
    const RECT newScreenClient = ScreenClient(w);
    frame.clientMoved = newScreenClient.left != frame.oldScreenClient.left ||
                        newScreenClient.top != frame.oldScreenClient.top;
    if (frame.clientSized) {
        // The pixels are resized whenever the client size changed; SWP_NOREDRAW just leaves out
        // the invalidation.
        ResizePixels(w);
        if ((flags & SWP_NOREDRAW) == 0)
            InvalidateClient(w);
    }
}

// Reports a real change only: showing a visible window or hiding a hidden one is Kept, so no
// activation is handed on for it. A newly shown window is invalidated so that it gets painted.
Visibility ApplyVisibility(Window& w, UINT flags) {
    if ((flags & SWP_SHOWWINDOW) != 0 && (w.style & WS_VISIBLE) == 0) {
        w.style |= WS_VISIBLE;
        InvalidateClient(w);
        return Visibility::Shown;
    }
    if ((flags & SWP_HIDEWINDOW) != 0 && (w.style & WS_VISIBLE) != 0) {
        w.style &= ~WS_VISIBLE;
        return Visibility::Hidden;
    }
    return Visibility::Kept;
}

unsigned Changes(const Frame& frame, UINT flags, bool stateChanged, Visibility visibility) {
    unsigned changes = 0;
    if (Moved(frame))
        changes |= kChangeBounds;
    if (stateChanged || visibility != Visibility::Kept)
        changes |= kChangeShow;
    if ((flags & SWP_FRAMECHANGED) != 0)
        changes |= kChangeStyle;
    return changes;
}

// A window asked for as insertAfter may have been destroyed by the messages sent so far; the order
// is then left alone. Child windows are not in this z-order and are skipped.
void Restack(HWND hwnd, HWND insertAfter, UINT flags) {
    const Window* w = FindQuiet(hwnd);
    if ((flags & SWP_NOZORDER) == 0 && w != nullptr && IsTopLevel(*w) &&
        (IsSpecialInsertAfter(insertAfter) || FindQuiet(insertAfter) != nullptr))
        Raise(hwnd, insertAfter);
}

// A hidden window hands activation and capture on; a shown or moved one takes activation.
void PassActivation(HWND hwnd, UINT flags, Visibility visibility) {
    State& s = S();
    // Hiding is handled before SWP_NOACTIVATE is looked at, so a hidden window gives up activation
    // and capture even when that flag is set, as Hide sets it.
    if (visibility == Visibility::Hidden) {
        if (s.active == hwnd)
            ActivateNext(hwnd);
        if (s.capture != nullptr && IsDescendant(hwnd, s.capture))
            ReleaseCapture();
        return;
    }
    if ((flags & SWP_NOACTIVATE) != 0)
        return;
    const Window* w = FindQuiet(hwnd);
    // Windows that never take activation keep it away also when shown or moved.
    if (w != nullptr && IsTopLevel(*w) && (w->style & WS_VISIBLE) != 0 &&
        (w->exStyle & WS_EX_NOACTIVATE) == 0 && (w->style & WS_DISABLED) == 0)
        Activate(hwnd, WA_ACTIVE);
}

// Takes pos by value and fills it with the frame that was applied, so the window hears the clamped
// result and not what was asked for. With stateChanged the two private flags stay off, so a
// minimise, which keeps the rectangle, is not reported as leaving the client area alone.
void SendPosChanged(WINDOWPOS pos, const Frame& frame, UINT flags, bool stateChanged) {
    pos.x = frame.newRect.left;
    pos.y = frame.newRect.top;
    pos.cx = Width(frame.newRect);
    pos.cy = Height(frame.newRect);
    pos.flags = flags;
    if (!frame.clientSized && !stateChanged)
        pos.flags |= kNoClientSize;
    if (!frame.clientMoved && !stateChanged)
        pos.flags |= kNoClientMove;
    CallProc(pos.hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

} // namespace

BOOL SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
            bool stateChanged) {
    if (Find(hwnd) == nullptr)
        return FALSE;
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    Window* w = Propose(pos);
    if (w == nullptr)
        return FALSE;
    // The window may have changed the flags while handling the proposal, so its version counts
    // from here on.
    flags = pos.flags;
    Clamp(pos);
    // Taken while the window still has its old rectangle; ApplyFrame compares against this copy to
    // find out whether the client area moved.
    Frame frame{w->rect, MovedRect(w->rect, pos), ScreenClient(*w)};
    const std::optional<RECT> newClient = NewClient(hwnd, pos, frame, flags);
    if (!newClient)
        return FALSE;
    // WM_NCCALCSIZE may have run in between, so the pointer is fetched anew. NewClient has just
    // confirmed that the window still exists.
    w = FindQuiet(hwnd);
    ApplyFrame(*w, *newClient, frame, flags);
    const Visibility visibility = ApplyVisibility(*w, flags);
    NotifyChanged(hwnd, Changes(frame, flags, stateChanged, visibility));
    Restack(hwnd, insertAfter, flags);
    PassActivation(hwnd, flags, visibility);
    if (FindQuiet(hwnd) != nullptr)
        SendPosChanged(pos, frame, flags, stateChanged);
    return TRUE;
}

MINMAXINFO QueryMinMax(HWND hwnd) {
    MINMAXINFO info{};
    const Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return info;
    // A minimised window is judged by the place it will return to.
    const RECT at = (w->style & WS_MINIMIZE) != 0 ? w->restoreRect : ScreenRect(*w);
    if (const MonitorDesc* m = NearestMonitor(at)) {
        info.ptMaxSize = {Width(m->work), Height(m->work)};
        // The maximised position is relative to the monitor, not the desktop. With a monitor at
        // 0,0 to 1920,1080 and a work area starting at y = 40, the size is 1920 by 1040 and the
        // position 0,40.
        info.ptMaxPosition = {m->work.left - m->monitor.left, m->work.top - m->monitor.top};
    }
    info.ptMinTrackSize = {1, 1};
    info.ptMaxTrackSize = {GetSystemMetrics(SM_CXVIRTUALSCREEN),
                           GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    CallProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // Whatever smallest size a window asks for, it fits the work area of its monitor: on a small
    // screen it opens, and maximises, no larger than that, every part of it reachable.
    if (const MonitorDesc* m = NearestMonitor(at)) {
        info.ptMinTrackSize.x = std::min<LONG>(info.ptMinTrackSize.x, Width(m->work));
        info.ptMinTrackSize.y = std::min<LONG>(info.ptMinTrackSize.y, Height(m->work));
    }
    return info;
}

namespace {

void Maximize(HWND hwnd, UINT extraFlags) {
    Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return;
    // Saved from the normal state alone: a minimised or maximised window already holds its normal
    // rectangle in restoreRect, and saving again would lose it.
    if ((w->style & (WS_MAXIMIZE | WS_MINIMIZE)) == 0)
        w->restoreRect = w->rect;
    const RECT at = (w->style & WS_MINIMIZE) != 0 ? w->restoreRect : w->rect;
    w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    const MINMAXINFO info = QueryMinMax(hwnd);
    const MonitorDesc* m = NearestMonitor(at);
    const RECT monitor = m != nullptr ? m->monitor : RECT{};
    // The window may have answered with a maximum tracking size below the maximised size, so the
    // smaller of the two applies. On a monitor whose left edge is 1920, a position of 0 puts the
    // window at 1920.
    const int cx = std::min(info.ptMaxSize.x, info.ptMaxTrackSize.x);
    const int cy = std::min(info.ptMaxSize.y, info.ptMaxTrackSize.y);
    SetPos(hwnd, nullptr, monitor.left + info.ptMaxPosition.x, monitor.top + info.ptMaxPosition.y,
           cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | extraFlags, true);
}

void Minimize(HWND hwnd, UINT extraFlags) {
    Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return;
    // Remembers whether to return to maximised. From that state restoreRect is not touched,
    // because it holds the normal rectangle from before maximising.
    if ((w->style & WS_MINIMIZE) == 0) {
        w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
        if (!w->restoreToMaximized)
            w->restoreRect = w->rect;
    }
    w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
    // Minimising leaves the rectangle as it is; the state lives in the style bits, and the final
    // true reports the change.
    SetPos(hwnd, nullptr, 0, 0, 0, 0,
           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | extraFlags, true);
    State& s = S();
    if (s.capture != nullptr && IsDescendant(hwnd, s.capture))
        ReleaseCapture();
}

void Restore(HWND hwnd, bool toMaximized, UINT extraFlags) {
    Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return;
    // SW_RESTORE brings back the maximised state a window was minimised from; SW_SHOWNORMAL goes
    // to the normal rectangle instead. Maximize keeps restoreRect here, as the window still has
    // WS_MINIMIZE.
    if ((w->style & WS_MINIMIZE) != 0 && toMaximized && w->restoreToMaximized) {
        Maximize(hwnd, extraFlags);
        return;
    }
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    w->restoreToMaximized = false;
    const RECT r = w->restoreRect;
    SetPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r),
           SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | extraFlags, true);
}

// What each show command does to the show state, and to activation.
enum class Placement { Keep, Restore, RestoreToMaximized, Minimize, Maximize };
// Take activates the window, Keep leaves activation where it is, and PassOn gives it to another
// window if this one has it.
enum class Activation { Take, Keep, PassOn };

struct ShowCommand {
    int command;
    Placement placement;
    Activation activation;
};

// SW_HIDE has no row because ShowWindow handles it earlier; a command without a row fails there
// with ERROR_INVALID_PARAMETER.
constexpr ShowCommand kShowCommands[] = {
    {SW_SHOWNORMAL, Placement::Restore, Activation::Take},
    {SW_SHOWNOACTIVATE, Placement::Restore, Activation::Keep},
    {SW_SHOWDEFAULT, Placement::Restore, Activation::Take},
    {SW_RESTORE, Placement::RestoreToMaximized, Activation::Take},
    {SW_SHOWMINIMIZED, Placement::Minimize, Activation::Take},
    {SW_MINIMIZE, Placement::Minimize, Activation::PassOn},
    {SW_SHOWMINNOACTIVE, Placement::Minimize, Activation::Keep},
    {SW_SHOWMAXIMIZED, Placement::Maximize, Activation::Take},
    {SW_SHOW, Placement::Keep, Activation::Take},
    {SW_SHOWNA, Placement::Keep, Activation::Keep},
};

const ShowCommand* FindShowCommand(int command) {
    for (const ShowCommand& each : kShowCommands)
        if (each.command == command)
            return &each;
    return nullptr;
}

void Place(HWND hwnd, const Window& w, Placement placement) {
    // Both states are read before anything runs, because the calls below send messages that may
    // destroy the window behind w. A window already in the wanted state is left alone, and
    // ShowWindow then makes it visible if needed.
    const bool minimized = (w.style & WS_MINIMIZE) != 0;
    const bool maximized = (w.style & WS_MAXIMIZE) != 0;
    const UINT show = SWP_SHOWWINDOW;
    switch (placement) {
    case Placement::Restore:
    case Placement::RestoreToMaximized:
        if (minimized || maximized)
            Restore(hwnd, placement == Placement::RestoreToMaximized, show);
        break;
    case Placement::Minimize:
        if (!minimized)
            Minimize(hwnd, show);
        break;
    case Placement::Maximize:
        if (!maximized)
            Maximize(hwnd, show);
        break;
    case Placement::Keep:
        break;
    }
}

void ApplyActivation(HWND hwnd, const Window& w, Activation activation) {
    State& s = S();
    if (activation == Activation::PassOn) {
        if (s.active == hwnd)
            ActivateNext(hwnd);
    } else if (activation == Activation::Take && (w.exStyle & WS_EX_NOACTIVATE) == 0 &&
               (w.style & WS_DISABLED) == 0) {
        Activate(hwnd, WA_ACTIVE);
    }
}

// WM_SHOWWINDOW goes out while the window is still visible. Should the window be destroyed by it,
// SetPos finds no window and does nothing.
BOOL Hide(HWND hwnd) {
    CallProc(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SetPos(hwnd, nullptr, 0, 0, 0, 0,
           SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

} // namespace
} // namespace core

BOOL ShowWindow(HWND hwnd, int command) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    // The result tells whether the window was visible before the call, not whether the call
    // succeeded, so it is read before any message goes out.
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
    if (command == SW_HIDE)
        return wasVisible ? Hide(hwnd) : FALSE;
    const ShowCommand* show = FindShowCommand(command);
    if (show == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!wasVisible)
        CallProc(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if ((w = FindQuiet(hwnd)) == nullptr)
        return wasVisible;
    Place(hwnd, *w, show->placement);
    if ((w = FindQuiet(hwnd)) == nullptr)
        return wasVisible;
    // Placement shows the window by itself when it changes the state. This covers the remaining
    // cases, such as SW_SHOW or a command for a state the window already has.
    if ((w->style & WS_VISIBLE) == 0)
        SetPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if ((w = FindQuiet(hwnd)) != nullptr && IsTopLevel(*w))
        ApplyActivation(hwnd, *w, show->activation);
    return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    using namespace core;
    if (Find(hwnd) == nullptr)
        return FALSE;
    // The window to insert after is checked just when the z-order is to change; with SWP_NOZORDER
    // its value is ignored.
    if ((flags & SWP_NOZORDER) == 0 && insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM &&
        insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST &&
        Find(insertAfter) == nullptr)
        return FALSE;
    return SetPos(hwnd, insertAfter, x, y, cx, cy, flags);
}

// Leaves z-order and activation alone. Without repaint a changed client size still resizes the
// pixels but invalidates nothing.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return core::SetPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

} // namespace win32
