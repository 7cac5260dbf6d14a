// The program's windows as real Win32 windows: one system window for each top-level window of
// the core, its pixels in a DIB section, its input handed to the core.
#include "platform/drivers/win32/DesktopState.h"

#include <algorithm>
#include <climits>

namespace win32::desktop {
namespace {

// While the core changes a window, the system's echoes of that change are not news to it.
class Applying {
public:
    explicit Applying(Desktop::State& state) : m_state(state) { ++m_state.applying; }
    ~Applying() { --m_state.applying; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    Desktop::State& m_state;
};

// The core draws every window's frame itself: the system window keeps only the style bits that
// give it the system's moves, sizes, minimise and maximise.
DWORD SystemStyle(const Look& look) {
    constexpr DWORD kKept = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
    return WS_POPUP | WS_CLIPCHILDREN |
           ((look.style & WS_CAPTION) == WS_CAPTION ? look.style & kKept : 0);
}

DWORD SystemExStyle(const Look& look) {
    constexpr DWORD kKept =
        WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_ACCEPTFILES;
    DWORD exStyle = look.exStyle & kKept;
    if (look.layered || look.opacity < 255)
        exStyle |= WS_EX_LAYERED;
    return exStyle;
}

void ReleasePixels(SystemWindow& window) {
    if (window.memory == nullptr)
        return;
    SelectObject(window.memory, window.previous);
    DeleteObject(window.dib);
    DeleteDC(window.memory);
    window.memory = nullptr;
    window.dib = nullptr;
    window.bits = nullptr;
}

bool EnsurePixels(SystemWindow& window, int width, int height) {
    if (window.memory != nullptr && window.width == width && window.height == height)
        return true;
    ReleasePixels(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    window.dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &window.bits, nullptr, 0);
    if (window.dib == nullptr)
        return false;
    window.memory = CreateCompatibleDC(nullptr);
    window.previous = SelectObject(window.memory, window.dib);
    window.width = width;
    window.height = height;
    return true;
}

void ShowLayered(SystemWindow& window) {
    if (window.memory == nullptr)
        return;
    POINT at{window.bounds.left, window.bounds.top};
    SIZE size{window.width, window.height};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, window.opacity, AC_SRC_ALPHA};
    UpdateLayeredWindow(window.hwnd, nullptr, &at, &size, window.memory, &origin, 0, &blend,
                        ULW_ALPHA);
}

void ApplyRegion(HWND hwnd, const std::vector<Box>& region) {
    if (region.empty()) {
        SetWindowRgn(hwnd, nullptr, TRUE);
        return;
    }
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    for (const Box& box : region) {
        HRGN part = CreateRectRgn(box.left, box.top, box.right, box.bottom);
        CombineRgn(shape, shape, part, RGN_OR);
        DeleteObject(part);
    }
    SetWindowRgn(hwnd, shape, TRUE); // the system owns the region from here
}

// What the user or the system did to the window, told to the core.
void OnPlaced(Desktop::State& state, SystemWindow& window) {
    if (state.applying > 0 || IsIconic(window.hwnd))
        return;
    RECT rect{};
    GetWindowRect(window.hwnd, &rect);
    const Box bounds = ToBox(rect);
    if (bounds.left == window.bounds.left && bounds.top == window.bounds.top &&
        bounds.right == window.bounds.right && bounds.bottom == window.bounds.bottom)
        return;
    window.bounds = bounds;
    state.events->Placed(window.core, bounds);
}

void OnSize(Desktop::State& state, SystemWindow& window, WPARAM kind) {
    if (state.applying > 0)
        return;
    Shown show = window.show;
    if (kind == SIZE_MINIMIZED)
        show = Shown::Minimized;
    else if (kind == SIZE_MAXIMIZED)
        show = Shown::Maximized;
    else if (kind == SIZE_RESTORED)
        show = Shown::Normal;
    if (show == window.show)
        return;
    window.show = show;
    state.events->StateChanged(window.core, show);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<Desktop::State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    SystemWindow* window = state != nullptr ? state->Find(hwnd) : nullptr;
    if (state != nullptr && hwnd == state->helper) {
        if (message == WM_CLIPBOARDUPDATE) {
            OnClipboardUpdate(*state);
            return 0;
        }
        if (message == kDialogEnded || message == WM_DISPLAYCHANGE) {
            if (message == WM_DISPLAYCHANGE)
                state->events->DisplaysChanged();
            return 0;
        }
    }
    if (window == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (OnInput(*state, *window, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_NCCALCSIZE: // the client area is the whole window
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT; // the core hit-tests and hands caption and border drags back
    case WM_NCPAINT:
    case WM_ERASEBKGND:
        return 1;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_MOUSEACTIVATE: // the core decides which click activates
        return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(hwnd, &paint);
        if (!window->layered && window->memory != nullptr) {
            const RECT& r = paint.rcPaint;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, window->memory, r.left,
                   r.top, SRCCOPY);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(state->cursor);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        state->events->CloseAsked(window->core);
        return 0;
    case WM_WINDOWPOSCHANGED:
        OnPlaced(*state, *window);
        break;
    case WM_EXITSIZEMOVE:
        OnPlaced(*state, *window);
        return 0;
    case WM_SIZE:
        OnSize(*state, *window, wParam);
        return 0;
    case WM_ACTIVATE:
        if (state->applying == 0) {
            if (LOWORD(wParam) != WA_INACTIVE)
                state->events->ActiveChanged(window->core);
            else if (state->byHwnd.count(reinterpret_cast<HWND>(lParam)) == 0)
                state->events->ActiveChanged(nullptr);
        }
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        Spot min, max;
        if (state->events->TrackSizes(window->core, &min, &max)) {
            info->ptMinTrackSize = {min.x, min.y};
            info->ptMaxTrackSize = {max.x, max.y};
        }
        return 0;
    }
    case WM_DPICHANGED:
    case WM_DISPLAYCHANGE:
        state->events->DisplaysChanged();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<Monitor>*>(list)->push_back(
            {ToBox(info.rcMonitor), ToBox(info.rcWork),
             (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

} // namespace

std::wstring Wide(const std::u16string& text) {
    return {text.begin(), text.end()};
}

std::u16string Narrow(const wchar_t* text) {
    std::u16string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char16_t>(*text));
    return out;
}

RECT ToRect(const Box& box) {
    return {box.left, box.top, box.right, box.bottom};
}

Box ToBox(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

SystemWindow* Desktop::State::Find(HWND hwnd) {
    const auto found = byHwnd.find(hwnd);
    return found == byHwnd.end() ? nullptr : Find(found->second);
}

SystemWindow* Desktop::State::Find(Handle core) {
    const auto found = windows.find(core);
    return found == windows.end() ? nullptr : &found->second;
}

HWND Desktop::State::SystemHandle(Handle core) {
    SystemWindow* window = core != nullptr ? Find(core) : nullptr;
    return window != nullptr ? window->hwnd : nullptr;
}

std::unique_ptr<Desktop> Desktop::Open(Events& events, const std::u16string& className,
                                       std::string* error) {
    // Per-monitor aware (v2) where the system offers it, else aware of the system's scale.
    if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SetProcessDPIAware();
    auto state = std::make_unique<State>();
    state->events = &events;
    state->className = Wide(className);
    state->instance = GetModuleHandleW(nullptr);
    state->cursor = LoadCursorW(nullptr, IDC_ARROW);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = state->instance;
    windowClass.hCursor = nullptr;
    windowClass.lpszClassName = state->className.c_str();
    if (RegisterClassExW(&windowClass) == 0) {
        *error = "the system refused the window class";
        return nullptr;
    }
    state->helper = CreateWindowExW(0, state->className.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                    nullptr, state->instance, state.get());
    if (state->helper == nullptr) {
        *error = "the system refused a window";
        return nullptr;
    }
    AddClipboardFormatListener(state->helper);
    state->pngFormat = RegisterClipboardFormatW(L"PNG");
    return std::unique_ptr<Desktop>(new Desktop(std::move(state)));
}

Desktop::Desktop(std::unique_ptr<State> state) : m_state(std::move(state)) {}

Desktop::~Desktop() {
    for (auto& [core, window] : m_state->windows) {
        ReleasePixels(window);
        DestroyWindow(window.hwnd);
    }
    RemoveClipboardFormatListener(m_state->helper);
    DestroyWindow(m_state->helper);
    for (auto& [number, box] : m_state->boxes)
        if (box.thread.joinable())
            box.thread.detach();
    if (m_state->saveDialog && m_state->saveDialog->thread.joinable())
        m_state->saveDialog->thread.detach();
    if (m_state->bigIcon != nullptr)
        DestroyIcon(m_state->bigIcon);
    if (m_state->smallIcon != nullptr)
        DestroyIcon(m_state->smallIcon);
}

int Desktop::Dpi() {
    return static_cast<int>(GetDpiForSystem());
}

std::vector<Monitor> Desktop::Monitors() {
    std::vector<Monitor> list;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
    return list;
}

Spot Desktop::Cursor() {
    POINT at{};
    GetCursorPos(&at);
    return {at.x, at.y};
}

void Desktop::MoveCursor(Spot screen) {
    SetCursorPos(screen.x, screen.y);
}

void Desktop::SetCursorShape(int shape) {
    static const LPCWSTR kShapes[] = {IDC_ARROW,    IDC_IBEAM,  IDC_HAND,   IDC_WAIT,
                                      IDC_CROSS,    IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE,
                                      IDC_SIZENESW, IDC_SIZEALL};
    if (shape < 0 || shape >= static_cast<int>(std::size(kShapes)))
        shape = 0;
    m_state->cursor = LoadCursorW(nullptr, kShapes[shape]);
    POINT at{};
    GetCursorPos(&at);
    if (m_state->byHwnd.count(GetAncestor(WindowFromPoint(at), GA_ROOT)) != 0)
        SetCursor(m_state->cursor);
}

unsigned Desktop::DoubleClickTime() {
    return GetDoubleClickTime();
}

unsigned Desktop::CaretBlinkTime() {
    return GetCaretBlinkTime();
}

std::uint64_t Desktop::NowMs() {
    return GetTickCount64();
}

void Desktop::Wait(std::optional<std::uint64_t> deadlineMs) {
    for (;;) {
        bool any = false;
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            any = true;
        }
        if (any)
            return;
        DWORD timeout = INFINITE;
        if (deadlineMs) {
            const std::uint64_t now = NowMs();
            if (now >= *deadlineMs)
                return;
            timeout = static_cast<DWORD>(std::min<std::uint64_t>(*deadlineMs - now, INT_MAX));
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void Desktop::Create(Handle core, const Look& look) {
    Applying applying(*m_state);
    SystemWindow& window = m_state->windows[core];
    window.core = core;
    window.bounds = look.bounds;
    const Box& b = look.bounds;
    window.hwnd = CreateWindowExW(
        SystemExStyle(look), m_state->className.c_str(), Wide(look.title).c_str(),
        SystemStyle(look), b.left, b.top, b.right - b.left, b.bottom - b.top,
        m_state->SystemHandle(look.owner), nullptr, m_state->instance, m_state.get());
    if (window.hwnd == nullptr) {
        m_state->windows.erase(core);
        return;
    }
    m_state->byHwnd[window.hwnd] = core;
    if (m_state->bigIcon != nullptr) {
        SendMessageW(window.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_state->bigIcon));
        SendMessageW(window.hwnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(m_state->smallIcon));
    }
    Change(core, look, true, true, true, true);
}

void Desktop::Change(Handle core, const Look& look, bool bounds, bool show, bool region,
                     bool alpha) {
    SystemWindow* window = m_state->Find(core);
    if (window == nullptr)
        return;
    Applying applying(*m_state);
    HWND hwnd = window->hwnd;
    SetWindowTextW(hwnd, Wide(look.title).c_str());
    SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT,
                      reinterpret_cast<LONG_PTR>(m_state->SystemHandle(look.owner)));
    const DWORD exStyle = SystemExStyle(look);
    const DWORD oldExStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    constexpr DWORD kOurs =
        WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_ACCEPTFILES | WS_EX_LAYERED;
    if ((oldExStyle & kOurs) != exStyle)
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, (oldExStyle & ~kOurs) | exStyle);
    const bool acceptsFiles = (exStyle & WS_EX_ACCEPTFILES) != 0;
    if (acceptsFiles != window->acceptsFiles)
        DragAcceptFiles(hwnd, acceptsFiles ? TRUE : FALSE);
    window->acceptsFiles = acceptsFiles;
    window->takesActivation = (exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) == 0;
    EnableWindow(hwnd, look.enabled ? TRUE : FALSE);
    if (region)
        ApplyRegion(hwnd, look.region);
    const bool wasLayered = window->layered;
    window->layered = look.layered;
    window->opacity = look.opacity;
    if (alpha && !look.layered && look.opacity < 255)
        SetLayeredWindowAttributes(hwnd, 0, look.opacity, LWA_ALPHA);
    if (show && look.show != window->show) {
        static const int kCommands[] = {SW_HIDE, SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE,
                                        SW_SHOWMAXIMIZED};
        window->show = look.show;
        ShowWindow(hwnd, kCommands[static_cast<int>(look.show)]);
    }
    const bool band = look.topmost != window->topmost;
    window->topmost = look.topmost;
    if ((bounds && look.show != Shown::Minimized) || band) {
        const Box& b = look.bounds;
        window->bounds = b;
        // Only a change of band moves the window in the z-order; Restack orders the rest.
        SetWindowPos(hwnd, look.topmost ? HWND_TOPMOST : HWND_NOTOPMOST, b.left, b.top,
                     b.right - b.left, b.bottom - b.top,
                     SWP_NOACTIVATE | (band ? 0 : SWP_NOZORDER) |
                         (bounds && look.show != Shown::Minimized ? 0 : SWP_NOMOVE | SWP_NOSIZE));
    }
    if (window->layered && (alpha || bounds || !wasLayered))
        ShowLayered(*window);
}

void Desktop::Destroy(Handle core) {
    SystemWindow* window = m_state->Find(core);
    if (window == nullptr)
        return;
    Applying applying(*m_state);
    ReleasePixels(*window);
    m_state->byHwnd.erase(window->hwnd);
    HWND hwnd = window->hwnd;
    m_state->windows.erase(core);
    DestroyWindow(hwnd);
}

void Desktop::Present(Handle core, const Picture& pixels, const Box& dirty) {
    SystemWindow* window = m_state->Find(core);
    if (window == nullptr || pixels.width <= 0 || pixels.height <= 0 ||
        !EnsurePixels(*window, pixels.width, pixels.height))
        return;
    const int left = std::clamp(dirty.left, 0, pixels.width);
    const int right = std::clamp(dirty.right, left, pixels.width);
    const int top = std::clamp(dirty.top, 0, pixels.height);
    const int bottom = std::clamp(dirty.bottom, top, pixels.height);
    GdiFlush();
    auto* target = static_cast<std::uint8_t*>(window->bits);
    for (int y = top; y < bottom; ++y)
        std::copy_n(pixels.bits + y * pixels.stride + left * 4, (right - left) * 4,
                    target + y * pixels.width * 4 + left * 4);
    if (window->layered) {
        ShowLayered(*window);
        return;
    }
    HDC dc = GetDC(window->hwnd);
    BitBlt(dc, left, top, right - left, bottom - top, window->memory, left, top, SRCCOPY);
    ReleaseDC(window->hwnd, dc);
}

void Desktop::Restack(const std::vector<Handle>& topFirst) {
    Applying applying(*m_state);
    HWND above = nullptr;
    for (Handle core : topFirst) {
        HWND hwnd = m_state->SystemHandle(core);
        if (hwnd == nullptr)
            continue;
        if (above != nullptr)
            SetWindowPos(hwnd, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = hwnd;
    }
}

void Desktop::Activate(Handle core) {
    // Keys reach the core whichever of our windows the system gives them to, and the core
    // routes them to its own focus: menus and notices are active in the core only, as the
    // system (and wine all the more, with windows that no window manager handles) would take
    // the program's activation away from a window of a tool's style.
    const SystemWindow* window = m_state->Find(core);
    if (window == nullptr || !window->takesActivation)
        return;
    HWND hwnd = window->hwnd;
    Applying applying(*m_state);
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
}

void Desktop::Capture(Handle core) {
    HWND hwnd = m_state->SystemHandle(core);
    if (hwnd != nullptr)
        SetCapture(hwnd);
    else if (GetCapture() != nullptr && m_state->byHwnd.count(GetCapture()) != 0)
        ReleaseCapture();
}

bool Desktop::StartMoveSize(Handle core, bool size, long hitCode, Spot pressedAt) {
    SystemWindow* window = m_state->Find(core);
    if (window == nullptr || (size && (hitCode < HTLEFT || hitCode > HTBOTTOMRIGHT)))
        return false;
    ReleaseCapture();
    // The pointer has gone some way since the press: the window catches up first, since the
    // system (or, under wine, the X window manager) follows the pointer from where it is now.
    POINT now{};
    GetCursorPos(&now);
    if (!size && (now.x != pressedAt.x || now.y != pressedAt.y)) {
        RECT rect{};
        GetWindowRect(window->hwnd, &rect);
        SetWindowPos(window->hwnd, nullptr, rect.left + now.x - pressedAt.x,
                     rect.top + now.y - pressedAt.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The system's own move and size loop, as a press on a caption or border starts it.
    PostMessageW(window->hwnd, WM_NCLBUTTONDOWN, size ? static_cast<WPARAM>(hitCode) : HTCAPTION,
                 MAKELPARAM(now.x, now.y));
    return true;
}

void Desktop::SetIcon(const Picture& straight) {
    auto make = [&](int size) -> HICON {
        BITMAPV5HEADER header = StraightV5Header(straight.width, -straight.height);
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                         DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, screen);
        if (color == nullptr)
            return nullptr;
        for (int y = 0; y < straight.height; ++y)
            std::copy_n(straight.bits + y * straight.stride, straight.width * 4,
                        static_cast<std::uint8_t*>(bits) + y * straight.width * 4);
        HBITMAP mask = CreateBitmap(straight.width, straight.height, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, mask, color};
        HICON icon = CreateIconIndirect(&info);
        DeleteObject(mask);
        DeleteObject(color);
        // The system scales the one picture to the size it shows.
        return static_cast<HICON>(CopyImage(icon, IMAGE_ICON, size, size, LR_COPYDELETEORG));
    };
    m_state->bigIcon = make(GetSystemMetrics(SM_CXICON));
    m_state->smallIcon = make(GetSystemMetrics(SM_CXSMICON));
    for (auto& [core, window] : m_state->windows) {
        SendMessageW(window.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_state->bigIcon));
        SendMessageW(window.hwnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(m_state->smallIcon));
    }
}

bool Desktop::ShellOpen(const std::u16string& target) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void Desktop::Exit(unsigned code) {
    ::ExitProcess(code);
}

} // namespace win32::desktop
