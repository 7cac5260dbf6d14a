// Waiting for one event of the X connection while the rest of its traffic is served.
#pragma once

union _XEvent;

namespace win32::x11 {

class EventWaiter {
public:
    virtual ~EventWaiter() = default;
    // Waits up to timeoutMs for an event that matches, into out; false when none came.
    virtual bool WaitForEvent(bool (*match)(const _XEvent&, void*), void* context, int timeoutMs,
                              _XEvent& out) = 0;
};

} // namespace win32::x11
