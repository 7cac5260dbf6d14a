// The program entry: prepares the process, runs the main window and its message loops.
#pragma once

#include "platform/win32.h"

// Returns the program's exit code, 0.
int RunVellora(win32::HINSTANCE instance);
