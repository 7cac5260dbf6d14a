// Monitors and work areas, system metrics, the cursor and icons.
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <climits>

namespace win32 {
namespace core {
namespace {

// Answers questions about monitors, screen sizes and the cursor. The monitor list and the cursor
// position are fetched on first use and kept in the State object, each with a flag that says it is
// known. Handles hold no pointers: a monitor handle is a tag plus a place in the list, a cursor
// handle a tag plus a resource number. A point, a rectangle or a known window is reduced to a
// rectangle, from which ByRect picks the monitor.
constexpr std::uintptr_t kMonitorTag = 0x4D4F0000;
constexpr std::uintptr_t kCursorTag = 0x43550000;
constexpr int kDoubleClickSize = 4;

HMONITOR MonitorHandle(std::size_t index) {
    // Places count from 1, so the first monitor is 0x4D4F0001 and the bare tag is not a valid
    // handle.
    return reinterpret_cast<HMONITOR>(kMonitorTag | (index + 1));
}

const MonitorDesc* MonitorOf(HMONITOR handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    // All bits above the low 16 must match, so null and cursor handles fail here; the place is
    // then checked against the present list.
    if ((value & ~std::uintptr_t{0xFFFF}) != kMonitorTag)
        return nullptr;
    const std::size_t index = (value & 0xFFFF);
    const auto& monitors = Monitors();
    return index >= 1 && index <= monitors.size() ? &monitors[index - 1] : nullptr;
}

HMONITOR HandleOf(const MonitorDesc* m) {
    // The pointer must point into the vector that Monitors returns, because its distance from the
    // start is the index.
    return m == nullptr ? nullptr : MonitorHandle(static_cast<std::size_t>(m - Monitors().data()));
}

const MonitorDesc* Primary() {
    const auto& monitors = Monitors();
    const auto it = std::find_if(monitors.begin(), monitors.end(),
                                 [](const MonitorDesc& m) { return m.primary; });
    if (it != monitors.end())
        return &*it;
    // When no monitor is marked primary the first one stands in, so null means an empty list.
    return monitors.empty() ? nullptr : &monitors.front();
}

long long DistanceSquared(const RECT& r, POINT p) {
    // The right and bottom edges lie outside the rectangle. For a span of 0 to 1920, x = 1919 is
    // at distance 0, x = 1920 at 1 and x = -5 at 5.
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// The largest overlap wins whatever the flags say; they matter only when the rectangle touches no
// monitor. The comparison is strict, so on a tie the monitor earlier in the list is kept.
const MonitorDesc* ByRect(const RECT& rect, DWORD flags) {
    const auto& monitors = Monitors();
    const MonitorDesc* best = nullptr;
    long long bestArea = 0;
    for (const MonitorDesc& m : monitors) {
        RECT overlap;
        if (Intersect(overlap, rect, m.monitor)) {
            const long long area = static_cast<long long>(Width(overlap)) * Height(overlap);
            if (area > bestArea) {
                bestArea = area;
                best = &m;
            }
        }
    }
    if (best != nullptr)
        return best;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return Primary();
    if (flags == MONITOR_DEFAULTTONEAREST) {
        const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        long long nearest = LLONG_MAX;
        for (const MonitorDesc& m : monitors) {
            const long long d = DistanceSquared(m.monitor, centre);
            if (d < nearest) {
                nearest = d;
                best = &m;
            }
        }
    }
    // Still null here for MONITOR_DEFAULTTONULL, or when the list is empty.
    return best;
}

struct CursorName {
    std::uintptr_t id;
    CursorShape shape;
};
constexpr CursorName kCursors[] = {
    {32512, CursorShape::Arrow},  {32513, CursorShape::IBeam},    {32514, CursorShape::Wait},
    {32515, CursorShape::Cross},  {32642, CursorShape::SizeNWSE}, {32643, CursorShape::SizeNESW},
    {32644, CursorShape::SizeWE}, {32645, CursorShape::SizeNS},   {32646, CursorShape::SizeAll},
    {32649, CursorShape::Hand},
};

std::optional<CursorShape> CursorShapeOf(HCURSOR cursor) {
    const auto value = reinterpret_cast<std::uintptr_t>(cursor);
    for (const CursorName& c : kCursors)
        if (value == (kCursorTag | c.id))
            return c.shape;
    return std::nullopt;
}

} // namespace

const std::vector<MonitorDesc>& Monitors() {
    State& s = S();
    if (!s.monitorsKnown) {
        s.monitors = D().Monitors();
        s.monitorsKnown = true;
    }
    return s.monitors;
}

const MonitorDesc* NearestMonitor(const RECT& rect) {
    return ByRect(rect, MONITOR_DEFAULTTONEAREST);
}

} // namespace core

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    // A rectangle of one pixel makes the point overlap just the monitors that contain it.
    return core::HandleOf(core::ByRect(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags));
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (rect == nullptr)
        return nullptr;
    RECT r = *rect;
    // An empty rectangle still has a place.
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return core::HandleOf(core::ByRect(r, flags));
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    using namespace core;
    const Window* w = Find(hwnd);
    if (w == nullptr)
        return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(Primary());
    // A minimised window is judged by the rectangle it will be restored to, not by where it is
    // now.
    const RECT r = (w->style & WS_MINIMIZE) != 0 ? w->restoreRect : ScreenRect(*w);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    const MonitorDesc* m = core::MonitorOf(monitor);
    // The caller must fill in cbSize first. A larger structure is accepted, but only the
    // MONITORINFO fields are written.
    if (m == nullptr || info == nullptr || info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcMonitor = m->monitor;
    info->rcWork = m->work;
    // Compared with Primary rather than read from the monitor's own mark, so the first monitor is
    // still reported as primary when none is marked.
    info->dwFlags = m == core::Primary() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

int GetSystemMetrics(int index) {
    using namespace core;
    const auto& monitors = Monitors();
    RECT virtualScreen{0, 0, 0, 0};
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const RECT& r = monitors[i].monitor;
        // The first monitor starts the union, since starting from the zero rectangle would always
        // pull in the origin. Monitors spanning 0 to 1920 and -1280 to 0 give a left edge of -1280
        // and a width of 3200.
        virtualScreen =
            i == 0 ? r
                   : RECT{std::min(virtualScreen.left, r.left), std::min(virtualScreen.top, r.top),
                          std::max(virtualScreen.right, r.right),
                          std::max(virtualScreen.bottom, r.bottom)};
    }
    const MonitorDesc* primary = Primary();
    switch (index) {
    case SM_CXSCREEN:
        return primary != nullptr ? Width(primary->monitor) : 0;
    case SM_CYSCREEN:
        return primary != nullptr ? Height(primary->monitor) : 0;
    case SM_XVIRTUALSCREEN:
        return virtualScreen.left;
    case SM_YVIRTUALSCREEN:
        return virtualScreen.top;
    case SM_CXVIRTUALSCREEN:
        return Width(virtualScreen);
    case SM_CYVIRTUALSCREEN:
        return Height(virtualScreen);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return kDoubleClickSize;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CMONITORS:
        return static_cast<int>(monitors.size());
    default:
        return 0;
    }
}

UINT GetDoubleClickTime() {
    return core::D().DoubleClickTime();
}

UINT GetCaretBlinkTime() {
    return core::D().CaretBlinkTime();
}

BOOL GetCursorPos(POINT* point) {
    using namespace core;
    if (point == nullptr)
        return FALSE;
    State& s = S();
    if (!s.cursorKnown) {
        s.cursor = D().CursorPos();
        s.cursorKnown = true;
    }
    *point = s.cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    core::D().SetCursorPos(POINT{x, y});
    host::MouseMove(POINT{x, y});
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance == nullptr && IS_INTRESOURCE(name)) {
        const auto id = reinterpret_cast<std::uintptr_t>(name);
        // Only numbers in the table become handles: 32512 is 0x7F00 and gives 0x43557F00, which
        // CursorShapeOf can turn back into a shape.
        for (const core::CursorName& c : core::kCursors)
            if (c.id == id)
                return reinterpret_cast<HCURSOR>(core::kCursorTag | id);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    using namespace core;
    State& s = S();
    const HCURSOR old = s.currentCursor;
    s.currentCursor = cursor;
    // A null or unknown handle is still remembered and returned by the next call, but no shape is
    // passed on for it.
    if (auto shape = CursorShapeOf(cursor))
        D().SetCursorShape(*shape);
    return old;
}

} // namespace win32
