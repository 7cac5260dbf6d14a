// The bridge to assistive technology, started at the first idle moment where the desktop runs an
// accessibility bus: named in the environment, on the root window, or known to the session bus.
#include "platform/drivers/common/AccessibilityBridge.h"
#include "platform/drivers/x11/X11Driver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace win32::x11 {

bool X11Driver::AccessibilityBusRuns() const {
    if (drivers::AccessibilityRefused())
        return false;
    if (drivers::AccessibilityBusNamed())
        return true;
    const Atom property = XInternAtom(m_display, "AT_SPI_BUS", True);
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, DefaultRootWindow(m_display), property, 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data);
        if (data != nullptr)
            XFree(data);
        if (type != None)
            return true;
    }
    return drivers::SessionBusHasAccessibilityBus();
}

void X11Driver::StartAccessibility() {
    m_accessibilityTried = true;
    if (AccessibilityBusRuns())
        m_accessibility = drivers::AccessibilityBridge::Start();
}

} // namespace win32::x11
