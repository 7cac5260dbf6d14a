// A window's tooltip: a small topmost tool window near the pointer that never takes activation.
#include "toolkit/paint/Tooltip.h"

#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/paint/PaintTarget.h"
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/RenderTarget.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

namespace {

// Blank space between the window's edge and the text on each side, so text measuring 100 by 16
// gets a window of 108 by 24; the one-pixel border is drawn inside it.
constexpr int kMargin = 4;
constexpr int kMaxTextWidth = 400;
// Show measures and Paint draws with these same flags, so lines break in the same places and fit
// the measured size. DT_NOPREFIX keeps an ampersand as a plain character.
constexpr UINT kTextFlags = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK;

// A window class can be registered once per name and instance, so a class that an earlier tooltip
// registered counts as success.
bool RegisterTooltipClass(WNDPROC procedure) {
    WNDCLASSW existing{};
    if (GetClassInfoW(CPaintManagerUI::GetInstance(), Tooltip::kClassName.data(), &existing))
        return true;
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = Tooltip::kClassName.data();
    return RegisterClassW(&wc) != 0;
}

} // namespace

// Clearing the user data first makes Procedure see a null self for the messages DestroyWindow
// sends. The IsWindow test matters because Windows destroys an owned window together with its
// owner, which leaves a stale handle here.
Tooltip::~Tooltip() {
    if (m_hwnd != nullptr && IsWindow(m_hwnd)) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

bool Tooltip::Show(HWND owner, POINT screen, std::u16string_view text, const FontSpec& font) {
    if (text.empty())
        return false;
    if (m_hwnd == nullptr || !IsWindow(m_hwnd)) {
        m_hwnd = nullptr;
        if (!RegisterTooltipClass(&Tooltip::Procedure))
            return false;
        m_hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST,
                                 kClassName.data(), u"", WS_POPUP, 0, 0, 0, 0, owner, nullptr,
                                 CPaintManagerUI::GetInstance(), nullptr);
        if (m_hwnd == nullptr)
            return false;
        // Messages sent during CreateWindowExW arrive before this and find no object, so Procedure
        // must cope with null.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // Text and font are stored because Paint reads them again on each later WM_PAINT.
    m_text = text;
    m_font = font;
    const SIZE extent = MeasureText(m_text, m_font, kTextFlags, kMaxTextWidth);
    const int width = extent.cx + 2 * kMargin;
    const int height = extent.cy + 2 * kMargin;
    POINT at{screen.x + kOffset.x, screen.y + kOffset.y};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(MONITORINFO);
    if (GetMonitorInfoW(MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST), &monitor)) {
        // With a work area ending at 1920, a width of 108 and the pointer at 1900, x goes from
        // 1902 to 1812. The left limit is applied last, so a tip wider than the work area keeps
        // its start visible.
        const RECT& work = monitor.rcWork;
        // Near the right or bottom edge the tip moves in, above the pointer if it must.
        at.x = std::max(work.left, std::min(at.x, work.right - width));
        // With the bottom at 1040, a height of 24 and the pointer at 1030, y would be 1050 and the
        // tip would end at 1074, so it flips to 1002.
        if (at.y + height > work.bottom)
            at.y = screen.y - height - kMargin;
        at.y = std::max(work.top, at.y);
    }
    SetWindowPos(m_hwnd, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A new text of the same size would not cause a repaint by itself; UpdateWindow then paints at
    // once instead of waiting for the message loop.
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
    return true;
}

void Tooltip::Hide() {
    if (IsShown())
        ShowWindow(m_hwnd, SW_HIDE);
}

bool Tooltip::IsShown() const {
    return m_hwnd != nullptr && IsWindow(m_hwnd) && IsWindowVisible(m_hwnd);
}

void Tooltip::Paint() {
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint run even when there is no render target, since an update region left
    // unvalidated would bring WM_PAINT back endlessly.
    const HDC dc = BeginPaint(m_hwnd, &paint);
    RECT client{};
    GetClientRect(m_hwnd, &client);
    PaintTarget target(dc);
    if (RenderTarget* render = target.Get()) {
        render->FillRect(client, kBackColour);
        render->DrawBorder(client, RECT{1, 1, 1, 1}, kBorderColour);
        const RECT text{client.left + kMargin, client.top + kMargin, client.right - kMargin,
                        client.bottom - kMargin};
        render->DrawText(m_text, text, kTextColour, m_font, kTextFlags);
    }
    EndPaint(m_hwnd, &paint);
}

LRESULT Tooltip::Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Tooltip*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT:
        if (self != nullptr) {
            self->Paint();
            return 0;
        }
        break;
    // Reports the background as erased; Paint fills the whole client area, so a separate erase
    // would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace DuiLib
