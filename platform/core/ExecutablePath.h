// The path of the running executable.
#pragma once

#include <string>

namespace win32::core {

// Empty when the system does not tell.
std::u16string ExecutablePath();

} // namespace win32::core
