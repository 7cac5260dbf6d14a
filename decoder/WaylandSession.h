// Whether the session is a Wayland one, where the screen is read through the desktop portal.
#pragma once

// True on a Wayland session (WAYLAND_DISPLAY set or XDG_SESSION_TYPE=wayland), where X clients
// see only their own windows.
bool OnWaylandSession();
