// The x11 driver's stacking: as few requests as the new order needs.
#include "platform/drivers/x11/X11Stacking.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace win32::x11 {

XGeometry GeometryOf(const RECT& r) {
    auto position = [](LONG v) { return static_cast<int>(std::clamp<LONG>(v, -32768, 32767)); };
    auto extent = [](LONG v) { return static_cast<unsigned>(std::clamp<LONG>(v, 1, 32767)); };
    return {position(r.left), position(r.top), extent(r.right - r.left), extent(r.bottom - r.top)};
}

// Restacking every window of ours costs the server work for each of them; most changes only put
// one window on top of an order it already has, which one raise does.
void WindowStack::Restack(const std::vector<XId>& order, const std::vector<XId>& popups,
                          bool windowManager) {
    std::vector<Window> kept;
    for (Window window : m_lastStack)
        if (std::find(order.begin(), order.end(), window) != order.end())
            kept.push_back(window);
    const bool onlyTopChanged =
        !order.empty() &&
        (kept == order || std::equal(order.begin() + 1, order.end(), kept.begin(), kept.end()));
    m_lastStack = order;
    if (!windowManager) {
        // Nobody else keeps the order: the top of ours goes above every other program's window.
        if (!order.empty()) {
            XRaiseWindow(m_display, order.front());
            if (!onlyTopChanged) {
                std::vector<Window> windows(order.begin(), order.end());
                XRestackWindows(m_display, windows.data(), static_cast<int>(windows.size()));
            }
        }
        return;
    }
    // The manager stacks its windows; ours that it does not manage are raised above them.
    if (onlyTopChanged) {
        if (!popups.empty() && popups.front() == order.front())
            XRaiseWindow(m_display, order.front());
        return;
    }
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        XRaiseWindow(m_display, *it);
}

void WindowStack::RaiseTopmost(const std::vector<XId>& topmost) {
    for (auto it = topmost.rbegin(); it != topmost.rend(); ++it)
        XRaiseWindow(m_display, *it);
}

} // namespace win32::x11
