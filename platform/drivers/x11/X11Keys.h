// Virtual-key codes for X keysyms.
#pragma once

#include "platform/win32.h"

namespace win32::x11 {

// The virtual-key code of a keysym, or 0 when the key has none.
WPARAM VirtualKeyFromKeysym(unsigned long keysym);

} // namespace win32::x11
