// The diagnostics switch and writer.
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace win32::log {
namespace {

// Reads the wanted level from the VELLORA_DEBUG environment variable and writes messages that pass
// it to standard error, one line each. Nothing is cached: Write asks Enabled, which reads the
// variable afresh, so a change made while the program runs counts from the next message.
struct LevelName {
    std::string_view name;
    Level level;
};

constexpr LevelName kLevelNames[] = {
    {"error", Level::Error}, {"1", Level::Error},   {"warning", Level::Warning},
    {"2", Level::Warning},   {"info", Level::Info}, {"3", Level::Info},
    {"debug", Level::Debug}, {"4", Level::Debug},
};

// Indexed by the numeric value of Level, so the order must follow the enum; the empty entry fills
// slot 0, which no level uses.
constexpr std::string_view kLabels[] = {"", "error", "warning", "info", "debug"};

// 0: silent. An unknown word switches on everything but debug.
int ChosenLevel() {
    const char* value = std::getenv("VELLORA_DEBUG");
    if (value == nullptr || *value == '\0' || std::string_view(value) == "0")
        return 0;
    for (const LevelName& entry : kLevelNames)
        if (entry.name == value)
            return static_cast<int>(entry.level);
    return static_cast<int>(Level::Info);
}

} // namespace

bool Enabled(Level level) {
    return static_cast<int>(level) <= ChosenLevel();
}

void Write(Level level, std::string_view area, std::string_view message) {
    if (!Enabled(level))
        return;
    std::string line = "vellora: ";
    line += kLabels[static_cast<int>(level)];
    line += ": ";
    line += area;
    line += ": ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace win32::log
