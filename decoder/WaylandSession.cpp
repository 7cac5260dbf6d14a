// Whether the session is a Wayland one, from the environment only.
#include "decoder/WaylandSession.h"

#include <cstdlib>
#include <string_view>

bool OnWaylandSession() {
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    return (waylandDisplay != nullptr && *waylandDisplay != '\0') ||
           (sessionType != nullptr && std::string_view(sessionType) == "wayland");
}
