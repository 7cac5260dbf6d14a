// The default window procedure: what the system does with a message nobody handled.
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace win32 {
namespace core {
namespace {

// Answers the messages that a window's own procedure leaves over. DefWindowProcW looks up the
// window, finds the message in kHandlers and passes the window's record to the handler. Mouse and
// key handlers mostly send a higher message back to a window: a press on the frame becomes
// WM_SYSCOMMAND, a right click WM_CONTEXTMENU, so the window's procedure can step in before
// SysCommand or ContextMenu acts. For the cursor, the context menu and mouse activation, a child
// window turns to its parent.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

// Opposite edges and opposite corners share a cursor, as they are dragged along the same line; the
// caption and whatever else is not a sizing edge get the arrow.
LPCWSTR CursorForHit(LRESULT hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

LRESULT SetCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const Window* w = FindQuiet(hwnd);
    if (w == nullptr)
        return FALSE;
    // A parent may decide for its children.
    if (!IsTopLevel(*w) && FindQuiet(w->parent) != nullptr &&
        CallProc(w->parent, WM_SETCURSOR, wParam, lParam) != FALSE)
        return TRUE;
    // The hit code is a signed 16-bit value: without the cast through short, HTERROR (-2) would
    // arrive as 65534.
    const auto hit = static_cast<LRESULT>(static_cast<short>(LOWORD(lParam)));
    if (hit == HTCLIENT) {
        // A class without a cursor leaves the current one alone, and the message still counts as
        // handled.
        if (w->classCursor != nullptr)
            SetCursor(w->classCursor);
        return TRUE;
    }
    SetCursor(LoadCursorW(nullptr, CursorForHit(hit)));
    return TRUE;
}

LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The low four bits carry an edge or a hit code, not the command: SC_MOVE | HTCAPTION is
    // 0xF012 and must still match SC_MOVE, 0xF010.
    const WPARAM command = wParam & 0xFFF0;
    switch (command) {
    case SC_CLOSE:
        return SendMessageW(hwnd, WM_CLOSE, 0, 0);
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        return 0;
    case SC_MOVE:
    case SC_SIZE: {
        const POINT start{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        LRESULT hit = HTCAPTION;
        if (command == SC_SIZE) {
            const WPARAM edge = wParam & 0x000F; // WMSZ_LEFT (1) to WMSZ_BOTTOMRIGHT (8)
            if (edge < 1 || edge > 8)
                return 0;
            // The WMSZ and HT codes list the edges in the same order, from 1 and from HTLEFT (10),
            // so edge 8 becomes 17, HTBOTTOMRIGHT.
            hit = static_cast<LRESULT>(edge) + HTLEFT - 1;
        }
        MoveSizeLoop(hwnd, command == SC_MOVE ? MoveSizeKind::Move : MoveSizeKind::Size, hit,
                     start);
        return 0;
    }
    default:
        return 0;
    }
}

// One handler a message; each is given the window the message went to.
using Handler = LRESULT (*)(Window& w, HWND hwnd, WPARAM wParam, LPARAM lParam);

// A name can be a resource ordinal packed into the pointer, which must not be read as a string.
// The TRUE lets the creation go on.
LRESULT NcCreate(Window& w, HWND hwnd, WPARAM, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName))
        w.title = create->lpszName;
    NotifyChanged(hwnd, kChangeTitle);
    return TRUE;
}

// The point is in screen coordinates and may be negative on a monitor left of or above the primary
// one, hence the signed macros.
LRESULT NcHitTest(Window& w, HWND, WPARAM, LPARAM lParam) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return Contains(w, p) ? HTCLIENT : HTNOWHERE;
}

// A null text clears the title; the change is announced even when the new title equals the old.
LRESULT SetText(Window& w, HWND hwnd, WPARAM, LPARAM lParam) {
    w.title = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : u"";
    NotifyChanged(hwnd, kChangeTitle);
    return TRUE;
}

// wParam is the buffer's size in characters with the terminator, so a size of 0 is turned away
// before 1 is taken from it. "Hello" into a buffer of 4 gives "Hel" and returns 3.
LRESULT GetText(Window& w, HWND, WPARAM wParam, LPARAM lParam) {
    if (wParam == 0 || lParam == 0)
        return 0;
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    const std::size_t count = std::min<std::size_t>(w.title.size(), wParam - 1);
    w.title.copy(buffer, count);
    buffer[count] = u'\0';
    return static_cast<LRESULT>(count);
}

LRESULT GetTextLength(Window& w, HWND, WPARAM, LPARAM) {
    return static_cast<LRESULT>(w.title.size());
}

// A window that wants to ask before closing has to handle WM_CLOSE itself, as this destroys it at
// once.
LRESULT Close(Window&, HWND hwnd, WPARAM, LPARAM) {
    DestroyWindow(hwnd);
    return 0;
}

LRESULT SysCommandMessage(Window&, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    return SysCommand(hwnd, wParam, lParam);
}

// Turns the hit code into the edge number that SysCommand turns back: HTTOPLEFT, 13, becomes 13 -
// 10 + 1 = 4, WMSZ_TOPLEFT.
LRESULT NcLButtonDown(Window&, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const auto hit = static_cast<LRESULT>(wParam);
    if (hit == HTCAPTION)
        return SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
    if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
        return SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + 1),
                            lParam);
    return 0;
}

LRESULT NcLButtonDoubleClick(Window& w, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (static_cast<LRESULT>(wParam) == HTCAPTION) {
        // Tested before the maximize box, so that a maximized window without the box can still be
        // restored.
        if ((w.style & WS_MAXIMIZE) != 0)
            return SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        if ((w.style & WS_MAXIMIZEBOX) != 0)
            return SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, lParam);
    }
    return 0;
}

// Alt+F4 closes the window the keys went to.
LRESULT SysKeyDown(Window&, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // Bit 29 tells that Alt was down. WM_SYSKEYDOWN also comes without Alt when no window has the
    // focus, and F4 alone must not close anything.
    if (wParam == VK_F4 && (lParam & (1 << 29)) != 0)
        return SendMessageW(Root(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

// WM_CONTEXTMENU carries screen coordinates while this message has client ones, so the point is
// converted first.
LRESULT RButtonUp(Window&, HWND hwnd, WPARAM, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &p);
    return SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
}

// Nonclient mouse messages already hold screen coordinates, so lParam goes on unchanged.
LRESULT NcRButtonUp(Window&, HWND hwnd, WPARAM, LPARAM lParam) {
    return SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
}

// Climbs from parent to parent until a procedure handles it or a top-level window is reached.
// wParam stays the same, so an ancestor can tell which window was clicked.
LRESULT ContextMenu(Window& w, HWND, WPARAM wParam, LPARAM lParam) {
    if (!IsTopLevel(w) && FindQuiet(w.parent) != nullptr)
        return SendMessageW(w.parent, WM_CONTEXTMENU, wParam, lParam);
    return 0;
}

LRESULT SetCursorMessage(Window&, HWND hwnd, WPARAM wParam, LPARAM lParam) {
    return SetCursorDefault(hwnd, wParam, lParam);
}

// The parent's answer wins unless it is 0. This handler itself never answers 0, so under a parent
// that leaves the message to it, the child's own WS_EX_NOACTIVATE is not looked at.
LRESULT MouseActivate(Window& w, HWND, WPARAM wParam, LPARAM lParam) {
    if (!IsTopLevel(w) && FindQuiet(w.parent) != nullptr) {
        const LRESULT parentAnswer = SendMessageW(w.parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (parentAnswer != 0)
            return parentAnswer;
    }
    return (w.exStyle & WS_EX_NOACTIVATE) != 0 ? MA_NOACTIVATE : MA_ACTIVATE;
}

// TRUE lets the change of activation go ahead; 0 would refuse it when the window is being
// deactivated.
LRESULT NcActivate(Window&, HWND, WPARAM, LPARAM) {
    return TRUE;
}

// The high word is nonzero for a minimized window, which is activated without getting the focus.
LRESULT Activate(Window&, HWND hwnd, WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0)
        SetFocus(hwnd);
    return 0;
}

// Overlapped and sizable windows keep to their tracking sizes.
LRESULT WindowPosChanging(Window& w, HWND hwnd, WPARAM, LPARAM lParam) {
    // The structure is edited in place: the sender reads the corrected size back from it. A null
    // pointer counts as no sizing.
    auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
    const bool sizing = pos != nullptr && (pos->flags & SWP_NOSIZE) == 0;
    const bool framed = (w.style & (WS_POPUP | WS_CHILD)) == 0 || (w.style & WS_THICKFRAME);
    if (sizing && framed && (w.style & (WS_MAXIMIZE | WS_MINIMIZE)) == 0) {
        const MINMAXINFO info = QueryMinMax(hwnd);
        // std::clamp needs its lower bound not above its upper one. The inner max ensures that:
        // with a minimum of 200 and a maximum of 150 both bounds are 200, so the minimum wins.
        pos->cx = std::clamp<int>(pos->cx, info.ptMinTrackSize.x,
                                  std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
        pos->cy = std::clamp<int>(pos->cy, info.ptMinTrackSize.y,
                                  std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    }
    return 0;
}

// Derives WM_SIZE and WM_MOVE from the finished change, size first. A procedure that keeps this
// message to itself does not get them from here.
LRESULT WindowPosChanged(Window&, HWND hwnd, WPARAM, LPARAM lParam) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (pos == nullptr)
        return 0;
    if ((pos->flags & kNoClientSize) == 0)
        SendSize(hwnd);
    if ((pos->flags & kNoClientMove) == 0)
        SendMove(hwnd);
    return 0;
}

// The update region has to be emptied even though nothing is drawn, or WM_PAINT would keep coming
// back. BeginPaint does that; when it fails, the whole client area is validated instead.
LRESULT Paint(Window&, HWND hwnd, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    if (BeginPaint(hwnd, &paint) != nullptr)
        EndPaint(hwnd, &paint);
    else
        ValidateRect(hwnd, nullptr);
    return 0;
}

// Every other message answers 0: WM_NCCALCSIZE among them, as without a system frame the
// client area is the whole window, and WM_ERASEBKGND, as nothing is erased.
constexpr std::pair<UINT, Handler> kHandlers[] = {
    {WM_NCCREATE, NcCreate},
    {WM_NCHITTEST, NcHitTest},
    {WM_SETTEXT, SetText},
    {WM_GETTEXT, GetText},
    {WM_GETTEXTLENGTH, GetTextLength},
    {WM_CLOSE, Close},
    {WM_SYSCOMMAND, SysCommandMessage},
    {WM_NCLBUTTONDOWN, NcLButtonDown},
    {WM_NCLBUTTONDBLCLK, NcLButtonDoubleClick},
    {WM_SYSKEYDOWN, SysKeyDown},
    {WM_RBUTTONUP, RButtonUp},
    {WM_NCRBUTTONUP, NcRButtonUp},
    {WM_CONTEXTMENU, ContextMenu},
    {WM_SETCURSOR, SetCursorMessage},
    {WM_MOUSEACTIVATE, MouseActivate},
    {WM_NCACTIVATE, NcActivate},
    {WM_ACTIVATE, Activate},
    {WM_WINDOWPOSCHANGING, WindowPosChanging},
    {WM_WINDOWPOSCHANGED, WindowPosChanged},
    {WM_PAINT, Paint},
};

} // namespace
} // namespace core

// An unknown window gets 0 before the table is searched, as the handlers take the window by
// reference.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using namespace core;
    Window* w = Find(hwnd);
    if (w == nullptr)
        return 0;
    const auto* handler = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                       [msg](const auto& entry) { return entry.first == msg; });
    return handler != std::end(kHandlers) ? handler->second(*w, hwnd, wParam, lParam) : 0;
}

} // namespace win32
