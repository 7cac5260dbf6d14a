// The listener of accessible changes, and a window's accessible object.
#include "platform/win32.h"

namespace win32 {
namespace {
// Passes accessible changes on to one registered listener and asks a window for its accessible
// object by message. The listener is not owned here; while it is null, changes are dropped.
AccessibilityListener* g_listener = nullptr;
}

bool AccessibilityActive() {
    return g_listener != nullptr;
}

void NotifyAccessible(const AccessibleChange& change) {
    if (g_listener != nullptr && change.object != nullptr)
        g_listener->Changed(change);
}

void SetAccessibilityListener(AccessibilityListener* listener) {
    g_listener = listener;
}

AccessibleObject* AccessibleObjectOf(HWND hwnd) {
    if (!IsWindow(hwnd))
        return nullptr;
    return reinterpret_cast<AccessibleObject*>(SendMessageW(hwnd, WM_GETOBJECT, 0, OBJID_CLIENT));
}

} // namespace win32
