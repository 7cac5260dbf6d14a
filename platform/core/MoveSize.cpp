// The modal move and size loop, for drivers that leave dragging a caption or border to the core.
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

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

// The next message a tracking loop acts on: a pointer move over the window, the button's
// release or Escape. Everything else is dispatched as usual, except the keyboard, which belongs to
// the loop. Nothing when the loop must end: the window or the capture is gone, or the quit came.
std::optional<MSG> NextTrackingMessage(HWND hwnd) {
    State& s = S();
    MSG msg{};
    while (FindQuiet(hwnd) != nullptr && s.capture == hwnd) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return std::nullopt;
        }
        if (got < 0)
            return std::nullopt;
        if ((msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) || msg.message == WM_LBUTTONUP ||
            (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            return msg;
        if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return std::nullopt;
}

// A press on a caption moves the window only once the pointer has gone a few pixels: until then
// it may still be a click or the first half of a double click, which maximises.
// Returns where the pointer went, or nothing when the button came up first.
std::optional<POINT> WaitForDrag(HWND hwnd, POINT start) {
    State& s = S();
    SetCapture(hwnd);
    std::optional<POINT> dragged;
    while (const std::optional<MSG> msg = NextTrackingMessage(hwnd)) {
        if (msg->message != WM_MOUSEMOVE)
            break;
        if (std::abs(msg->pt.x - start.x) > GetSystemMetrics(SM_CXDRAG) ||
            std::abs(msg->pt.y - start.y) > GetSystemMetrics(SM_CYDRAG)) {
            dragged = msg->pt;
            break;
        }
    }
    if (s.capture == hwnd)
        ReleaseCapture();
    if (FindQuiet(hwnd) == nullptr || (s.keys[VK_LBUTTON] & 0x80) == 0)
        return std::nullopt;
    return dragged;
}

} // namespace

void MoveSizeLoop(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT start) {
    State& s = S();
    const Window* w = FindQuiet(hwnd);
    if (w == nullptr || !IsTopLevel(*w) || (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0)
        return;
    if ((s.keys[VK_LBUTTON] & 0x80) == 0)
        return;
    POINT now = start;
    if (kind == MoveSizeKind::Move) {
        const std::optional<POINT> dragged = WaitForDrag(hwnd, start);
        if (!dragged)
            return;
        now = *dragged;
    }
    if (D().BeginMoveSize(hwnd, kind, hitCode, start))
        return;
    w = FindQuiet(hwnd);
    if (w == nullptr)
        return;
    const RECT original = w->rect;
    const MINMAXINFO info = QueryMinMax(hwnd);
    if (now.x != start.x || now.y != start.y)
        Place(hwnd, Track(original, hitCode, kind, start, now, info));
    SetCapture(hwnd);
    while (const std::optional<MSG> msg = NextTrackingMessage(hwnd)) {
        if (msg->message == WM_KEYDOWN) {
            Place(hwnd, original);
            break;
        }
        Place(hwnd, Track(original, hitCode, kind, start, msg->pt, info));
        if (msg->message == WM_LBUTTONUP)
            break;
    }
    if (s.capture == hwnd)
        ReleaseCapture();
}

} // namespace win32::core
