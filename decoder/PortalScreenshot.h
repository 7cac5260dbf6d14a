// The desktop portal's Screenshot interface, in a module of its own: GIO and the libraries it
// brings would slow the start of every run, and only Wayland sessions need them.
#pragma once

#include <cstddef>

// The module's file name, beside the screen decoder.
constexpr const char* kPortalModule = "DornickPortal.so";

enum class PortalOutcome : int { Captured, Refused, Failed };

// Asks org.freedesktop.portal.Screenshot for the whole screen without letting the user pick an
// area. Captured: path holds the picture file the portal wrote, which is the caller's to remove.
// Writes nothing anywhere else: GLib's warnings are silenced.
extern "C" PortalOutcome VelloraPortalScreenshot(char* path, std::size_t size);
using PortalScreenshotFunction = decltype(&VelloraPortalScreenshot);
