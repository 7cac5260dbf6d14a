// The wayland driver: the program's windows as surfaces of the compositor named by
// $WAYLAND_DISPLAY.
#pragma once

#include "platform/Driver.h"

#include <memory>
#include <string>

namespace win32 {

// What the driver shows of the program on the desktop.
struct WaylandProgram {
    std::string appId; // the toplevels' app id, the name of the desktop entry
};

// Whether the environment names a Wayland compositor to show the program on.
bool WaylandDisplayNamed();

// The wayland driver on the compositor named by $WAYLAND_DISPLAY, or null with a message when
// none answers.
std::unique_ptr<Driver> CreateWaylandDriver(const WaylandProgram& program, std::string* error);

} // namespace win32
