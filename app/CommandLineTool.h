// The commands of the executable that need no window: --help, --version, --png, --copy, --scan.
#pragma once

#include "app/CommandLine.h"

#include <functional>
#include <memory>
#include <string>

namespace win32 {
class Driver;
}

// Opens the display for the commands that need one; null with a message when none opens.
using DriverFactory = std::function<std::unique_ptr<win32::Driver>(std::string* error)>;

// --help, --version and --png: commands that need nothing but the picture code, neither a
// display nor the decoder.
bool IsPictureCommand(Command command);
int RunPictureCommand(const CommandLine& line);

// --scan of picture files, which needs neither a display nor the window's libraries.
int RunScanFiles(const CommandLine& line);

// Runs a command other than Command::Window and returns the process's exit code.
int RunCommand(const CommandLine& line, const DriverFactory& openDisplay);

// Why the pictures named for the window cannot be read (missing, a folder, a FIFO, a device,
// too large), as one line naming the first such file; empty when they can.
std::string PictureOperandsFault(const CommandLine& line);
