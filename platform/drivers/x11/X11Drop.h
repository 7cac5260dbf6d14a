// Files dropped on our windows by other programs: the target side of the XDND protocol.
#pragma once

#include "platform/drivers/x11/X11Events.h"
#include "platform/drivers/x11/X11Scale.h"

struct _XDisplay;
union _XEvent;

namespace win32::x11 {

using XId = unsigned long;

class DropTarget {
public:
    DropTarget(_XDisplay* display, const ScreenScale& scale, EventWaiter& waiter)
        : m_display(display), m_scale(scale), m_waiter(waiter) {}

    // Marks the window as taking files, or no longer.
    void Apply(XId window, bool acceptsFiles);
    // True when the client message was the protocol's; the local files dropped reach the core.
    bool OnMessage(XId window, HWND hwnd, const _XEvent& event);

private:
    _XDisplay* m_display;
    const ScreenScale& m_scale;
    EventWaiter& m_waiter;
    XId m_dropSource = 0; // the window dragging over ours, between enter and drop
    bool m_dropOffersFiles = false;
    POINT m_dropPoint{};
};

} // namespace win32::x11
