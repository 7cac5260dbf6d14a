// The win32 driver: the program's windows as real windows of the Windows desktop.
#pragma once

#include "platform/Driver.h"

#include <memory>
#include <string>

namespace win32 {

// What the driver shows of the program on the desktop.
struct Win32Program {
    std::u16string className; // the class of the system windows
    WORD iconGroupId = 0;     // the RT_GROUP_ICON resource shown as the windows' icon; 0: none
};

// The driver, or null with a message when the system refuses it.
std::unique_ptr<Driver> CreateWin32Driver(const Win32Program& program, std::string* error);

} // namespace win32
