// The modal move and size loop, for drivers that leave dragging a caption or border to the core.
#include "platform/core/WindowManager.h"

#include <algorithm>

namespace win32::core {
namespace {

RECT Track(const RECT& original, LRESULT hit, MoveSizeKind kind, POINT start, POINT now,
           const MINMAXINFO& info) {
    const LONG dx = now.x - start.x;
    const LONG dy = now.y - start.y;
    if (kind == MoveSizeKind::Move)
        return Offset(original, dx, dy);
    const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    const LONG minX = info.ptMinTrackSize.x;
    const LONG maxX = std::max(info.ptMaxTrackSize.x, minX);
    const LONG minY = info.ptMinTrackSize.y;
    const LONG maxY = std::max(info.ptMaxTrackSize.y, minY);
    RECT r = original;
    if (left)
        r.left = r.right - std::clamp(Width(original) - dx, minX, maxX);
    if (right)
        r.right = r.left + std::clamp(Width(original) + dx, minX, maxX);
    if (top)
        r.top = r.bottom - std::clamp(Height(original) - dy, minY, maxY);
    if (bottom)
        r.bottom = r.top + std::clamp(Height(original) + dy, minY, maxY);
    return r;
}

void Place(HWND hwnd, const RECT& r) {
    SetPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void MoveSizeLoop(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT start) {
    State& s = S();
    const Window* w = FindQuiet(hwnd);
    if (w == nullptr || !IsTopLevel(*w) || (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0)
        return;
    if (D().BeginMoveSize(hwnd, kind, hitCode, start))
        return;
    // With the button already up there is nothing to follow.
    if ((s.keys[VK_LBUTTON] & 0x80) == 0)
        return;
    const RECT original = w->rect;
    const MINMAXINFO info = QueryMinMax(hwnd);
    SetCapture(hwnd);
    MSG msg{};
    while (FindQuiet(hwnd) != nullptr && s.capture == hwnd) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) {
            Place(hwnd, Track(original, hitCode, kind, start, msg.pt, info));
            continue;
        }
        if (msg.message == WM_LBUTTONUP) {
            Place(hwnd, Track(original, hitCode, kind, start, msg.pt, info));
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            Place(hwnd, original);
            break;
        }
        // The keyboard belongs to the loop while it runs.
        if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (s.capture == hwnd)
        ReleaseCapture();
}

} // namespace win32::core
