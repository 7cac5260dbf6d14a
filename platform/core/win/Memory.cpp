// On Windows the C runtime's heap keeps what is freed for the next allocation: nothing to trim.
#include "platform/core/Memory.h"

namespace win32::core {

void ReturnFreedMemory() {}

} // namespace win32::core
