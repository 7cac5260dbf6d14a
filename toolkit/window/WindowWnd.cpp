// The native window of a toolkit window: class registration, the window procedure, showing,
// centring, the modal loop and closing with a code.
#include "toolkit/window/WindowWnd.h"

#include "toolkit/paint/PaintManagerUI.h"

namespace DuiLib {

using namespace win32;

// Ties a C++ object to a native window, from class registration to the last message. OpenNative
// passes the object to CreateWindowExW; WindowProcedure stores it in the window's user data at
// WM_NCCREATE and from then on hands messages to the virtual RouteMessage. WM_NCDESTROY cuts the
// tie, clears m_hwnd and calls AfterDestroy, which is also how RunModal's loop learns that the
// window is gone. Destroying the object first clears the user data, so AfterDestroy is not called
// on that path.
CWindowWnd::~CWindowWnd() {
    // A window that outlives its object would route its messages into freed memory.
    if (m_hwnd != nullptr && IsWindow(m_hwnd)) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

bool CWindowWnd::RegisterWindowClass() {
    const std::u16string className = WindowClassName();
    WNDCLASSW wc{};
    wc.style = WindowClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WindowProcedure;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = className.c_str();
    if (RegisterClassW(&wc) != 0)
        return true;
    // Each OpenNative registers again, so a class left from an earlier window counts as success.
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::OpenNative(HWND parent, std::u16string_view text, DWORD style, DWORD exStyle,
                            int x, int y, int width, int height, HMENU menu) {
    if (!RegisterWindowClass())
        return nullptr;
    const std::u16string className = WindowClassName();
    // A view need not end in a null character, which CreateWindowExW requires, hence the copy.
    const std::u16string title(text);
    const HWND hwnd = CreateWindowExW(exStyle, className.c_str(), title.c_str(), style, x, y, width,
                                      height, parent, menu, CPaintManagerUI::GetInstance(), this);
    // The procedure stored the handle at WM_NCCREATE already; a window destroyed during its own
    // creation has cleared it again.
    m_hwnd = hwnd != nullptr && IsWindow(hwnd) ? hwnd : nullptr;
    m_parent = parent;
    return m_hwnd;
}

void CWindowWnd::ShowNative(bool show, bool takeFocus) {
    if (!IsWindow(m_hwnd))
        return;
    ShowWindow(m_hwnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::CentreOnOwner() {
    RECT window{};
    GetWindowRect(m_hwnd, &window);
    const int w = window.right - window.left;
    const int h = window.bottom - window.top;
    const HWND owner = GetWindow(m_hwnd, GW_OWNER);

    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // The owner picks the monitor, so the window opens on the owner's screen even when the system
    // placed it on another.
    GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : m_hwnd, MONITOR_DEFAULTTONEAREST),
                    &monitor);
    const RECT area = monitor.rcWork;

    RECT centre = area;
    // A minimised owner has no useful position on screen; the centre of the work area serves
    // instead.
    if (owner != nullptr && !IsIconic(owner))
        GetWindowRect(owner, &centre);

    // With an owner from 100 to 900 and a window 440 wide, x is 500 - 220 = 280. An owner from
    // -200 to 200 gives -220, which is moved to the left edge of the work area.
    int x = (centre.left + centre.right) / 2 - w / 2;
    int y = (centre.top + centre.bottom) / 2 - h / 2;
    if (x < area.left)
        x = area.left;
    else if (x + w > area.right)
        x = area.right - w;
    if (y < area.top)
        y = area.top;
    else if (y + h > area.bottom)
        y = area.bottom - h;
    // SWP_NOSIZE makes the call ignore the two -1 sizes.
    SetWindowPos(m_hwnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Pumps the thread's messages until the window is destroyed, with the owner disabled meanwhile.
// The result is the code of a WM_CLOSE taken from the queue; a window that goes any other way
// gives 0.
UINT CWindowWnd::RunModal() {
    // A window already gone still re-enables the owner it was opened with.
    const HWND owner = IsWindow(m_hwnd) ? GetWindow(m_hwnd, GW_OWNER) : m_parent;
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    EnableWindow(owner, FALSE);
    UINT closeCode = 0;
    MSG msg{};
    bool quit = false;
    while (IsWindow(m_hwnd)) {
        // 0 is the quit message; -1 a failure, which would otherwise repeat for ever.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            quit = got == 0;
            break;
        }
        // The owner is enabled before the close is dispatched: were it still disabled when the
        // window is destroyed, Windows would activate some other window instead.
        if (msg.message == WM_CLOSE && msg.hwnd == m_hwnd) {
            closeCode = static_cast<UINT>(msg.wParam);
            EnableWindow(owner, TRUE);
            SetFocus(owner);
        }
        if (!CPaintManagerUI::TranslateMessage(&msg)) {
            win32::TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (msg.message == WM_QUIT) {
            quit = true;
            break;
        }
    }
    EnableWindow(owner, TRUE);
    SetFocus(owner);
    // This loop has swallowed the quit message, so it is posted again with its exit code for the
    // loop outside to end too.
    if (quit)
        PostQuitMessage(static_cast<int>(msg.wParam));
    return closeCode;
}

void CWindowWnd::CloseWithCode(UINT code) {
    if (!IsWindow(m_hwnd))
        return;
    // Posted, not sent: the calling handler finishes before the window is destroyed, and RunModal
    // sees the message in its queue and reads the code from wParam.
    PostMessageW(m_hwnd, WM_CLOSE, code, 0);
}

LRESULT CWindowWnd::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(m_hwnd, msg, wParam, lParam);
}

LRESULT CWindowWnd::Post(UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessageW(m_hwnd, msg, wParam, lParam);
}

LRESULT CWindowWnd::RouteMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(m_previousProc, m_hwnd, msg, wParam, lParam);
}

void CWindowWnd::AfterDestroy(HWND) {}

LRESULT CWindowWnd::WindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    // Storing the handle now lets a WM_CREATE handler use m_hwnd before CreateWindowExW has
    // returned.
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = static_cast<CWindowWnd*>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (msg == WM_NCDESTROY && self != nullptr) {
            // The default handling runs while the handle is still set. AfterDestroy comes last,
            // and the object is not touched after it.
            const LRESULT result = CallWindowProcW(self->m_previousProc, hwnd, msg, wParam, lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->m_hwnd = nullptr;
            self->AfterDestroy(hwnd);
            return result;
        }
    }
    // Messages that arrive before WM_NCCREATE, or after the tie is cut, have no object to go to.
    if (self == nullptr)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->RouteMessage(msg, wParam, lParam);
}

} // namespace DuiLib
