// The program entry: prepares the process, runs the main window and its message loops.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

// Returns the program's exit code, 0. Picture files given are read once the window shows, as
// files dropped on it are.
int RunVellora(win32::HINSTANCE instance, const std::vector<std::string>& pictures = {});
