// The x11 driver: real windows on the X server named by $DISPLAY.
#pragma once

#include "platform/Driver.h"

#include <memory>
#include <string>

namespace win32 {

// What the driver shows of the program on the desktop.
struct X11Program {
    std::string instanceName; // WM_CLASS instance, and the name in the driver's messages
    std::string className;    // WM_CLASS class
    WORD iconGroupId = 0;     // the RT_GROUP_ICON resource shown as the windows' icon; 0: none
};

// The x11 driver on the display named by $DISPLAY, or null with a message when none opens.
std::unique_ptr<Driver> CreateX11Driver(const X11Program& program, std::string* error);

} // namespace win32
