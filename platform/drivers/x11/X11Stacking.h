// The x11 driver's stacking of its windows, and the geometry X carries for them.
#pragma once

#include "platform/win32.h"

#include <vector>

struct _XDisplay;

namespace win32::x11 {

using XId = unsigned long;

// X carries positions as 16-bit signed and sizes as 16-bit unsigned numbers, never 0.
struct XGeometry {
    int x;
    int y;
    unsigned width;
    unsigned height;
};
XGeometry GeometryOf(const RECT& r);

class WindowStack {
public:
    explicit WindowStack(_XDisplay* display) : m_display(display) {}

    // Stacks our mapped windows in this order, top first; popups are those no manager stacks.
    // Where a manager stacks the others, only the popups are raised above them.
    void Restack(const std::vector<XId>& order, const std::vector<XId>& popups, bool windowManager);
    // Without a manager: puts our topmost windows (top first) back above another program's.
    void RaiseTopmost(const std::vector<XId>& topmost);

private:
    _XDisplay* m_display;
    std::vector<XId> m_lastStack; // our mapped windows as last stacked, top first
};

} // namespace win32::x11
