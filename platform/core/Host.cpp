// What the core offers a driver: requests from the window manager and the state of windows.
#include "platform/core/GdiInternal.h"
#include "platform/core/WindowManager.h"

#include <algorithm>
#include <cstring>

namespace win32::host {
namespace {

// Applies a change the outside has made already, without telling the driver back.
class OutsideChange {
public:
    explicit OutsideChange(HWND hwnd) : m_previous(core::S().outsideChange) {
        core::S().outsideChange = hwnd;
    }
    ~OutsideChange() { core::S().outsideChange = m_previous; }
    OutsideChange(const OutsideChange&) = delete;
    OutsideChange& operator=(const OutsideChange&) = delete;

private:
    HWND m_previous;
};

// Stands for "no window" while the outside deactivates every window of ours.
const HWND kNobody = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));

} // namespace

void CloseRequested(HWND hwnd) {
    // Queued like the click on a system close button, and carried out by the loop.
    if (core::FindQuiet(hwnd) != nullptr)
        core::QueueInput(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void Exposed(HWND hwnd, const RECT& clientArea) {
    // The pixels are kept: showing them again is enough, nothing needs repainting.
    core::WindowPixelsChanged(hwnd, clientArea);
}

void MovedOrSized(HWND hwnd, const RECT& bounds, bool final) {
    const core::Window* w = core::FindQuiet(hwnd);
    if (w == nullptr || !core::IsTopLevel(*w))
        return;
    {
        OutsideChange outside(hwnd);
        core::SetPos(hwnd, nullptr, bounds.left, bounds.top, core::Width(bounds),
                     core::Height(bounds),
                     SWP_NOZORDER | SWP_NOACTIVATE | (final ? SWP_NOSENDCHANGING : 0u));
    }
    // A size the window refuses (below its minimum, say) is put back on the screen.
    w = core::FindQuiet(hwnd);
    if (w != nullptr && std::memcmp(&w->rect, &bounds, sizeof bounds) != 0)
        core::NotifyChanged(hwnd, kChangeBounds);
}

void DestroyedOutside(HWND hwnd) {
    if (core::FindQuiet(hwnd) != nullptr)
        DestroyWindow(hwnd);
}

void StateChangedOutside(HWND hwnd, ShowState state) {
    if (core::FindQuiet(hwnd) == nullptr)
        return;
    OutsideChange outside(hwnd);
    switch (state) {
    case ShowState::Hidden:
        ShowWindow(hwnd, SW_HIDE);
        break;
    case ShowState::Normal:
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        break;
    case ShowState::Minimized:
        ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        break;
    case ShowState::Maximized:
        if (!IsZoomed(hwnd))
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        break;
    }
}

void FocusChangedOutside(HWND activeOrNull) {
    if (activeOrNull != nullptr && core::FindQuiet(activeOrNull) == nullptr)
        return;
    OutsideChange outside(activeOrNull != nullptr ? activeOrNull : kNobody);
    core::Activate(activeOrNull, WA_ACTIVE);
}

void MonitorsChanged() {
    core::S().monitorsKnown = false;
}

void ScaleChanged() {
    for (const auto& slot : core::S().slots)
        if (slot && core::IsTopLevel(*slot)) {
            core::ResizePixels(*slot);
            core::InvalidateClient(*slot);
        }
}

std::optional<WindowDesc> DescribeWindow(HWND hwnd) {
    const core::Window* w = core::FindQuiet(hwnd);
    if (w == nullptr)
        return std::nullopt;
    return core::Describe(*w);
}

std::optional<PixelView> WindowPixels(HWND hwnd) {
    const core::Window* w = core::FindQuiet(hwnd);
    if (w == nullptr)
        return std::nullopt;
    return PixelView{w->pixels.data(), w->pixelWidth, w->pixelHeight, w->pixelWidth * 4};
}

std::vector<HWND> WindowsInZOrder() {
    return core::S().zOrder;
}

TrackSizes TrackSizesOf(HWND hwnd) {
    const MINMAXINFO info = core::QueryMinMax(hwnd);
    return {{info.ptMinTrackSize.x, info.ptMinTrackSize.y},
            {std::max(info.ptMaxTrackSize.x, info.ptMinTrackSize.x),
             std::max(info.ptMaxTrackSize.y, info.ptMinTrackSize.y)}};
}

LRESULT HitTest(HWND hwnd, POINT screen) {
    if (core::FindQuiet(hwnd) == nullptr)
        return HTNOWHERE;
    return core::CallProc(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
}

std::optional<std::uint64_t> NextTimerDue() {
    return core::NextDeadline();
}

bool SameClassName(std::u16string_view a, std::u16string_view b) {
    return core::SameClassName(a, b);
}

void ResetAll() {
    core::ResetForTests();
}

} // namespace win32::host
