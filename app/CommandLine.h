// The options of the executable, read before any display is opened.
#pragma once

#include <string>
#include <vector>

// Window with arguments: picture files whose code goes into the field once the window shows.
enum class Command { Window, Help, Version, Png, Scan, Copy };

struct CommandLine {
    Command command = Command::Window;
    std::vector<std::string> arguments; // the operands of the command, in order
};

// The command line, or the one-line reason it cannot be read (a usage error, exit code 2).
struct ParsedCommandLine {
    CommandLine line;
    std::string error;
};
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& argv);

// What --help prints.
std::string UsageText();

// What --version prints.
std::string VersionText();
