// Windows: creation, destruction, window data, text, relations, rectangles and regions.
#include "platform/core/GdiInternal.h"
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <optional>

namespace win32 {
namespace core {
namespace {

// Only x and cx are tested for CW_USEDEFAULT: a default x replaces y too, and a default cx
// replaces cy. Popups and children get 0 for defaulted values. With a work area of 0,0 to
// 1920,1040, the third overlapped window lands at 52,52 and measures 1440 by 780. When no monitor
// is known, work stays empty and a default size comes out as 0.
RECT DefaultPlacement(const Window& w, int x, int y, int cx, int cy) {
    RECT work{0, 0, 0, 0};
    if (const MonitorDesc* m = NearestMonitor(RECT{0, 0, 1, 1}))
        work = m->work;
    // The style is read here, so Allocate has to store it in the window before it asks for a
    // placement.
    const bool popup = (w.style & WS_POPUP) != 0 || !IsTopLevel(w);
    if (x == CW_USEDEFAULT) {
        if (popup) {
            x = y = 0;
        } else {
            // Cascade new overlapped windows over the work area.
            const int step = 26 * (S().cascadeCount++ % 8);
            // The step runs 0, 26, 52 up to 182, and the ninth window starts again at the work
            // area's corner.
            x = work.left + step;
            y = work.top + step;
        }
    }
    if (cx == CW_USEDEFAULT) {
        if (popup) {
            cx = cy = 0;
        } else {
            cx = Width(work) * 3 / 4;
            cy = Height(work) * 3 / 4;
        }
    }
    // The clamps run before the additions below, so x + cx stays far inside an int. A negative
    // size becomes 0, which keeps right >= left and bottom >= top.
    x = std::clamp(x, -kMaxWindowPosition, kMaxWindowPosition);
    y = std::clamp(y, -kMaxWindowPosition, kMaxWindowPosition);
    cx = std::clamp(cx, 0, kMaxWindowSize);
    cy = std::clamp(cy, 0, kMaxWindowSize);
    return {x, y, x + cx, y + cy};
}

// Sends WM_NCDESTROY and releases everything the window held.
void FinishDestroy(HWND hwnd) {
    // Timers, queued messages, input, clipboard and focus let go of the window before
    // WM_NCDESTROY, while its handle can still be found.
    State& s = S();
    KillTimersOf(hwnd);
    DropMessagesFor(hwnd);
    ForgetWindowInput(hwnd);
    ForgetWindowClipboard(hwnd);
    ForgetWindowFocus(hwnd);
    CallProc(hwnd, WM_NCDESTROY, 0, 0);
    // The procedure may have removed the window during WM_NCDESTROY, so it is looked up again
    // before its fields are used.
    Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return;
    // Owned windows created while this one was being destroyed lose their owner.
    for (const auto& slot : s.slots)
        if (slot && slot->owner == hwnd)
            slot->owner = nullptr;
    if (w->regionHandle != nullptr)
        DeleteObject(w->regionHandle);
    // Read now because w must not be used after ReleaseWindow. The driver is told last, once the
    // handle has left the z-order and the table.
    const bool topLevel = IsTopLevel(*w);
    std::erase(s.zOrder, hwnd);
    ReleaseWindow(hwnd);
    if (topLevel)
        D().WindowDestroyed(hwnd);
}

// The owner of a new window: its parent's root for an owned top-level window; nothing when the
// parent it names is not a window.
std::optional<HWND> OwnerFor(DWORD style, HWND parent) {
    // An empty HWND inside the optional means "no owner" and lets creation go on, while nullopt
    // makes it fail. A child with a null parent gets past this test and fails in Find below.
    if ((style & WS_CHILD) == 0 && parent == nullptr)
        return HWND{};
    if (Find(parent) == nullptr)
        return std::nullopt;
    // A child gets no owner, as its parent is kept in Window::parent. For a top-level window,
    // naming a nested control as parent makes that control's root the owner.
    return (style & WS_CHILD) == 0 ? Root(parent) : nullptr;
}

// The handle goes to the front of the list first, so that Raise has an entry to move into the
// right band. An owned window joins the topmost band when its owner is topmost, even without the
// bit itself. The driver gets the description after that placement.
void Stack(HWND hwnd, HWND owner, DWORD exStyle) {
    S().zOrder.insert(S().zOrder.begin(), hwnd);
    const Window* ownerWindow = FindQuiet(owner);
    const bool topmost = (exStyle & WS_EX_TOPMOST) != 0 ||
                         (ownerWindow != nullptr && (ownerWindow->exStyle & WS_EX_TOPMOST));
    Raise(hwnd, topmost ? HWND_TOPMOST : HWND_TOP);
    D().WindowCreated(Describe(*FindQuiet(hwnd)));
}

// A window of the class where the creation parameters place it; their position and size become
// the window's.
HWND Allocate(const WindowClass& cls, CREATESTRUCTW& create, HWND owner) {
    // Copies from the class what the window needs and resolves its placement. The order matters:
    // style, owner and parent are set before the rectangle is worked out, and the rectangle before
    // the window is described to the driver.
    const auto style = static_cast<DWORD>(create.style);
    Window* w = AllocateWindow();
    w->className = cls.name;
    w->classStyle = cls.info.style;
    w->classCursor = cls.info.hCursor;
    w->proc = cls.info.lpfnWndProc;
    // Visibility and the show state are applied once the window is created.
    w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    // The topmost bit is left out here and passed to Stack instead, since it goes with the
    // window's band in the z-order.
    w->exStyle = create.dwExStyle & ~WS_EX_TOPMOST;
    w->owner = owner;
    w->parent = (style & WS_CHILD) != 0 ? create.hwndParent : nullptr;
    w->menu = create.hMenu;
    w->rect = DefaultPlacement(*w, create.x, create.y, create.cx, create.cy);
    // Until WM_NCCALCSIZE is answered, the client area covers the whole window.
    w->client = {0, 0, Width(w->rect), Height(w->rect)};
    w->restoreRect = w->rect;
    w->layered = false;
    // The resolved numbers go back into the structure, so WM_NCCREATE and WM_CREATE see real
    // coordinates instead of CW_USEDEFAULT.
    create.x = w->rect.left;
    create.y = w->rect.top;
    create.cx = Width(w->rect);
    create.cy = Height(w->rect);
    const HWND hwnd = w->handle;
    if (IsTopLevel(*w))
        Stack(hwnd, owner, create.dwExStyle);
    ResizePixels(*w);
    return hwnd;
}

// The client area the window asks for in its frame (WM_NCCALCSIZE); false when it is gone.
bool TakeInitialClient(HWND hwnd) {
    // The procedure receives the window rectangle and shrinks it to the client area in the same
    // coordinates. If the window is 100,100 to 500,400 and the answer is 108,130 to 492,392, the
    // stored client is 8,30 to 392,292. An untouched rectangle means a client as large as the
    // window.
    Window* w = FindQuiet(hwnd);
    RECT proposed = w->rect;
    CallProc(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed));
    if ((w = FindQuiet(hwnd)) == nullptr)
        return false;
    w->client = Offset(proposed, -w->rect.left, -w->rect.top);
    // A frame larger than the window could turn the rectangle inside out; it then becomes an empty
    // one, so width and height are not negative.
    w->client.right = std::max(w->client.right, w->client.left);
    w->client.bottom = std::max(w->client.bottom, w->client.top);
    ResizePixels(*w);
    return true;
}

// WM_NCCREATE, the client area, then WM_CREATE; a refusal destroys the window. False when the
// window is gone.
bool SendCreate(HWND hwnd, CREATESTRUCTW& create) {
    const auto createParam = reinterpret_cast<LPARAM>(&create);
    // A window refused at this stage has not had WM_CREATE, so it skips DestroyWindow and gets
    // WM_NCDESTROY without WM_DESTROY.
    if (CallProc(hwnd, WM_NCCREATE, 0, createParam) == FALSE) {
        if (FindQuiet(hwnd) != nullptr)
            FinishDestroy(hwnd);
        return false;
    }
    if (FindQuiet(hwnd) == nullptr || !TakeInitialClient(hwnd))
        return false;
    // From here on the program may have made children or owned windows, so a refusal takes the
    // full DestroyWindow path.
    if (CallProc(hwnd, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(hwnd);
        return false;
    }
    return FindQuiet(hwnd) != nullptr;
}

// Allocate removed these bits from the stored style, so the style the caller passed is used.
// Maximize wins when both bits are set.
int InitialShowCommand(DWORD style) {
    if ((style & WS_MAXIMIZE) != 0)
        return SW_SHOWMAXIMIZED;
    if ((style & WS_MINIMIZE) != 0)
        return SW_SHOWMINIMIZED;
    return SW_SHOW;
}

} // namespace

void SendSize(HWND hwnd) {
    Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return;
    // Set before the call, so that CreateWindowExW can tell that a size has already been reported
    // and does not send a second one.
    w->sizeMoveSent = true;
    WPARAM kind = SIZE_RESTORED;
    // A minimised window may keep its maximize bit, so minimize is tested first.
    if ((w->style & WS_MINIMIZE) != 0)
        kind = SIZE_MINIMIZED;
    else if ((w->style & WS_MAXIMIZE) != 0)
        kind = SIZE_MAXIMIZED;
    CallProc(hwnd, WM_SIZE, kind, MAKELPARAM(Width(w->client), Height(w->client)));
}

// For a child at 20,10 in its parent with a client offset of 2,2, the message carries 22,12. Each
// coordinate travels as a 16-bit word, so -10 arrives as 0xFFF6 and the receiver must read it as
// signed.
void SendMove(HWND hwnd) {
    const Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return;
    // Top-level windows tell their client origin on the screen, children in the parent.
    const RECT origin =
        IsTopLevel(*w) ? ScreenClient(*w) : Offset(w->client, w->rect.left, w->rect.top);
    CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(origin.left, origin.top));
}

} // namespace core

// Checks the class and parent before anything is allocated, then creates the window hidden, sends
// the creation messages, reports size and position, and shows it last. Each of these steps can run
// program code that destroys the window, hence the repeated lookups by handle.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    using namespace core;
    const WindowClass* cls = FindClass(className);
    if (cls == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    const std::optional<HWND> owner = OwnerFor(style, parent);
    if (!owner)
        return nullptr;
    // The structure's order differs from the parameter list: height comes before width, and y
    // before x.
    CREATESTRUCTW create{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    const HWND hwnd = Allocate(*cls, create, *owner);
    if (!SendCreate(hwnd, create))
        return nullptr;
    // SendCreate returned true, so the window is alive here. SendMove does its own lookup, in case
    // the WM_SIZE handler destroyed it.
    if (!FindQuiet(hwnd)->sizeMoveSent) {
        SendSize(hwnd);
        SendMove(hwnd);
    }
    if ((style & WS_VISIBLE) != 0 && FindQuiet(hwnd) != nullptr)
        ShowWindow(hwnd, InitialShowCommand(style));
    return FindQuiet(hwnd) != nullptr ? hwnd : nullptr;
}

// Takes the window down in a fixed order: owned windows, hiding, activation, capture, WM_DESTROY,
// children, then FinishDestroy. The handle stays valid throughout, so handlers can still query the
// window.
BOOL DestroyWindow(HWND hwnd) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    // A handler that calls DestroyWindow again on the same window ends here, which stops endless
    // recursion.
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    State& s = S();
    // Owned windows go first, as the system does.
    for (HWND owned : OwnedBy(hwnd))
        DestroyWindow(owned);
    // Destroying the owned windows ran their procedures, which may have removed this window as
    // well.
    if ((w = FindQuiet(hwnd)) == nullptr)
        return TRUE;
    if ((w->style & WS_VISIBLE) != 0)
        SetPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (s.active == hwnd)
        ActivateNext(hwnd);
    if (s.capture != nullptr && IsDescendant(hwnd, s.capture))
        ReleaseCapture();
    // The parent hears WM_DESTROY before its children are destroyed, so its handler can still read
    // from them.
    CallProc(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(hwnd))
        DestroyWindow(child);
    if (FindQuiet(hwnd) != nullptr)
        FinishDestroy(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return core::FindQuiet(hwnd) != nullptr ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    const core::Window* w = core::Find(hwnd);
    if (w == nullptr)
        return 0;
    switch (index) {
    case GWL_STYLE:
        // The cast through LONG extends the sign: a style with WS_POPUP, the top bit, comes back
        // negative, and GetWindowLongW returns the same value.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID:
        // The menu field also holds a child window's identifier, as hMenu does in CreateWindowExW.
        return reinterpret_cast<LONG_PTR>(w->menu);
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWL_STYLE: {
        old = static_cast<LONG>(w->style);
        const auto style = static_cast<DWORD>(value);
        unsigned changes = kChangeStyle;
        // The exclusive or leaves just the bits that differ, so the driver is told of showing or
        // enabling only when that bit really flips.
        if (((style ^ w->style) & WS_VISIBLE) != 0) {
            changes |= kChangeShow;
            if ((style & WS_VISIBLE) != 0)
                InvalidateClient(*w);
        }
        if (((style ^ w->style) & WS_DISABLED) != 0)
            changes |= kChangeEnabled;
        // Stored before NotifyChanged, so the notification finds the new style in the window.
        w->style = style;
        NotifyChanged(hwnd, changes);
        break;
    }
    case GWL_EXSTYLE: {
        old = static_cast<LONG>(w->exStyle);
        const auto exStyle = static_cast<DWORD>(value);
        const bool topmostChanged = ((exStyle ^ w->exStyle) & WS_EX_TOPMOST) != 0;
        // The caller's topmost bit is ignored here and the present one kept; Raise below is what
        // acts on a requested change.
        w->exStyle = (exStyle & ~WS_EX_TOPMOST) | (w->exStyle & WS_EX_TOPMOST);
        // Removing WS_EX_LAYERED also resets the opacity, so an old value does not come back if
        // the bit is set again.
        if ((exStyle & WS_EX_LAYERED) == 0) {
            w->layered = false;
            w->opacity = 255;
        }
        NotifyChanged(hwnd, kChangeStyle | kChangeAlpha);
        // The bit follows the band: changing it moves the window into or out of it.
        if (topmostChanged && IsTopLevel(*w))
            Raise(hwnd, (exStyle & WS_EX_TOPMOST) != 0 ? HWND_TOPMOST : HWND_NOTOPMOST);
        break;
    }
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // The previous procedure is returned, so that a subclass can forward messages to it.
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        old = reinterpret_cast<LONG_PTR>(w->menu);
        w->menu = reinterpret_cast<HMENU>(value);
        break;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

// On 64-bit systems this drops the upper half of a pointer, so procedures and pointers in user
// data need the Ptr form.
LONG GetWindowLongW(HWND hwnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

// The text is not stored here: the window's procedure handles WM_SETTEXT and its answer is the
// result.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (core::Find(hwnd) == nullptr)
        return FALSE;
    return static_cast<BOOL>(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
    // Terminated before the other checks, so a caller with a usable buffer reads an empty string
    // even when the handle is bad.
    if (buffer != nullptr && maxCount > 0)
        buffer[0] = u'\0';
    if (core::Find(hwnd) == nullptr || buffer == nullptr || maxCount <= 0)
        return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
    if (core::Find(hwnd) == nullptr)
        return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Climbs from the window to its top-level ancestor, and each one on the way needs WS_VISIBLE. A
// chain that breaks before a top-level window counts as hidden. Being minimised makes no
// difference here.
BOOL IsWindowVisible(HWND hwnd) {
    for (const core::Window* w = core::FindQuiet(hwnd); w != nullptr;
         w = core::FindQuiet(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0)
            return FALSE;
        if (core::IsTopLevel(*w))
            return TRUE;
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd) {
    const core::Window* w = core::FindQuiet(hwnd);
    return w != nullptr && (w->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    const core::Window* w = core::FindQuiet(hwnd);
    return w != nullptr && (w->style & WS_MAXIMIZE) != 0 ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    const core::Window* w = core::Find(hwnd);
    if (w == nullptr || rect == nullptr)
        return FALSE;
    *rect = core::ScreenRect(*w);
    return TRUE;
}

// The client's offset within the frame is dropped: a stored client of 8,30 to 392,292 is reported
// as 0,0 to 384,262.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
    const core::Window* w = core::Find(hwnd);
    if (w == nullptr || rect == nullptr)
        return FALSE;
    *rect = {0, 0, core::Width(w->client), core::Height(w->client)};
    return TRUE;
}

// With the client origin at 108,130 on the screen, the point 110,135 becomes 2,5. ClientToScreen
// is the exact inverse.
BOOL ScreenToClient(HWND hwnd, POINT* point) {
    const core::Window* w = core::Find(hwnd);
    if (w == nullptr || point == nullptr)
        return FALSE;
    const RECT client = core::ScreenClient(*w);
    point->x -= client.left;
    point->y -= client.top;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    const core::Window* w = core::Find(hwnd);
    if (w == nullptr || point == nullptr)
        return FALSE;
    const RECT client = core::ScreenClient(*w);
    point->x += client.left;
    point->y += client.top;
    return TRUE;
}

// On success the window owns the region handle, and the caller must not delete it. On failure the
// old shape stays and the caller keeps its handle. A null region removes the shape.
BOOL SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    std::vector<RECT> rects;
    if (region != nullptr) {
        // The rectangles are fetched before the old region is deleted, so an invalid handle leaves
        // the window unchanged.
        auto parts = gdi::RegionRects(region);
        if (!parts) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        rects = std::move(*parts);
    }
    // Setting the same handle again must not delete it, as it is about to be stored.
    if (w->regionHandle != nullptr && w->regionHandle != region)
        DeleteObject(w->regionHandle);
    w->regionHandle = region;
    w->region = std::move(rects);
    NotifyChanged(hwnd, kChangeRegion);
    if (redraw)
        InvalidateClient(*w);
    return TRUE;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    using namespace core;
    const Window* w = Find(hwnd);
    if (w == nullptr)
        return nullptr;
    // The list runs from the top of the z-order down for top-level windows, so GW_HWNDNEXT gives
    // the window below and GW_HWNDPREV the one above.
    const std::vector<HWND> siblings = IsTopLevel(*w) ? S().zOrder : ChildrenOf(w->parent);
    const auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT:
        // A window absent from the list has no neighbours; the end is tested first because it + 1
        // would be invalid there.
        return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
    case GW_OWNER:
        return IsTopLevel(*w) && FindQuiet(w->owner) != nullptr ? w->owner : nullptr;
    case GW_CHILD: {
        const auto children = ChildrenOf(hwnd);
        return children.empty() ? nullptr : children.front();
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetParent(HWND hwnd) {
    using namespace core;
    const Window* w = Find(hwnd);
    if (w == nullptr)
        return nullptr;
    if (!IsTopLevel(*w))
        return w->parent;
    // Only a popup reports its owner here. An owned overlapped window gives null, though GetWindow
    // with GW_OWNER still names its owner.
    return (w->style & WS_POPUP) != 0 && FindQuiet(w->owner) != nullptr ? w->owner : nullptr;
}

HWND GetTopWindow(HWND hwnd) {
    using namespace core;
    // A null handle stands for the desktop, whose children are the top-level windows.
    if (hwnd == nullptr)
        return S().zOrder.empty() ? nullptr : S().zOrder.front();
    if (Find(hwnd) == nullptr)
        return nullptr;
    const auto children = ChildrenOf(hwnd);
    return children.empty() ? nullptr : children.front();
}

HWND WindowFromPoint(POINT point) {
    using namespace core;
    // Searches from the top down, and the first window that takes the point ends the search.
    // Disabled children count as hits, since skipDisabled is false.
    for (HWND top : S().zOrder) {
        const Window* w = FindQuiet(top);
        if (w != nullptr && IsShownOnScreen(*w) && Contains(*w, point) && !LetsPointerThrough(*w))
            return DeepestChildAt(top, point, false);
    }
    return nullptr;
}

namespace core {

bool LetsPointerThrough(const Window& w) {
    // Compared with the whole mask because both bits are needed; a test for non-zero would accept
    // either one alone.
    return (w.exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT);
}

// Goes down one level per pass, taking the first child in ChildrenOf order that holds the point,
// and stops when a pass finds none. It does not go back to try siblings of a chosen child. With
// skipDisabled, a disabled child is passed over together with everything inside it.
HWND DeepestChildAt(HWND hwnd, POINT screen, bool skipDisabled) {
    HWND found = hwnd;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (HWND child : ChildrenOf(found)) {
            const Window* c = FindQuiet(child);
            if (c != nullptr && IsShownOnScreen(*c) && Contains(*c, screen) &&
                (!skipDisabled || (c->style & WS_DISABLED) == 0)) {
                found = child;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

} // namespace core

} // namespace win32
