// Input from the system for the core: the mouse, keys, text, the input method's place, drops.
#include "platform/drivers/win32/DesktopState.h"

#include <shellapi.h>
#include <windowsx.h>

namespace win32::desktop {
namespace {

Spot ScreenSpot(HWND hwnd, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &point);
    return {point.x, point.y};
}

int ButtonOf(UINT message) {
    switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return 2;
    default:
        return 0;
    }
}

void PlaceImeWindowAtCaret(Desktop::State& state, HWND hwnd) {
    const std::optional<Spot> caret = state.events->Caret();
    if (!caret)
        return;
    HIMC context = ImmGetContext(hwnd);
    if (context == nullptr)
        return;
    POINT at{caret->x, caret->y};
    ScreenToClient(hwnd, &at);
    COMPOSITIONFORM form{};
    form.dwStyle = CFS_POINT;
    form.ptCurrentPos = at;
    ImmSetCompositionWindow(context, &form);
    ImmReleaseContext(hwnd, context);
}

void OnDropFiles(Desktop::State& state, SystemWindow& window, HDROP drop) {
    std::vector<std::u16string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(Narrow(path.c_str()));
    }
    POINT at{};
    DragQueryPoint(drop, &at);
    ClientToScreen(window.hwnd, &at);
    DragFinish(drop);
    state.events->Dropped(window.core, std::move(paths), {at.x, at.y});
}

} // namespace

bool OnInput(Desktop::State& state, SystemWindow& window, UINT message, WPARAM wParam,
             LPARAM lParam) {
    Events& events = *state.events;
    switch (message) {
    case WM_MOUSEMOVE:
        if (!window.tracking) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window.hwnd, 0};
            window.tracking = TrackMouseEvent(&track) != FALSE;
        }
        events.PointerMoved(ScreenSpot(window.hwnd, lParam));
        return true;
    case WM_MOUSELEAVE: {
        window.tracking = false;
        POINT at{};
        GetCursorPos(&at);
        if (state.byHwnd.count(GetAncestor(WindowFromPoint(at), GA_ROOT)) == 0)
            events.PointerLeft();
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        events.Button(ButtonOf(message), true, ScreenSpot(window.hwnd, lParam));
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        events.Button(ButtonOf(message), false, ScreenSpot(window.hwnd, lParam));
        return true;
    case WM_MOUSEWHEEL:
        events.Wheel(GET_WHEEL_DELTA_WPARAM(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // The input method's own keys while it composes are not the program's.
        if (wParam != VK_PROCESSKEY)
            events.Key(static_cast<unsigned>(wParam),
                       message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
        return true;
    case WM_CHAR:
        events.Char(static_cast<char16_t>(wParam));
        return true;
    case WM_SYSCHAR: // Alt with a key: the core's menu keys, never text
        return true;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
        // The system's composition window shows there; the result comes as WM_CHAR.
        PlaceImeWindowAtCaret(state, window.hwnd);
        return false;
    case WM_DROPFILES:
        OnDropFiles(state, window, reinterpret_cast<HDROP>(wParam));
        return true;
    default:
        return false;
    }
}

} // namespace win32::desktop
