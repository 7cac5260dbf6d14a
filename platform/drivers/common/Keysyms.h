// Virtual-key codes for X keysyms (also the keysyms of xkbcommon).
#pragma once

#include "platform/win32.h"

namespace win32::drivers {

// The virtual-key code of a keysym, or 0 when the key has none.
WPARAM VirtualKeyFromKeysym(unsigned long keysym);

} // namespace win32::drivers
