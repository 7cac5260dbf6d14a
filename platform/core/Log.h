// Diagnostics on standard error for whoever has to find out why something failed or fell back:
// silent unless VELLORA_DEBUG names a level ("error", "warning", "info", "debug", or 1 to 4).
#pragma once

#include <string_view>

namespace win32::log {

enum class Level { Error = 1, Warning, Info, Debug };

bool Enabled(Level level);
// One line: "vellora: LEVEL: AREA: MESSAGE".
void Write(Level level, std::string_view area, std::string_view message);

inline void Error(std::string_view area, std::string_view message) {
    Write(Level::Error, area, message);
}
inline void Warning(std::string_view area, std::string_view message) {
    Write(Level::Warning, area, message);
}
inline void Info(std::string_view area, std::string_view message) {
    Write(Level::Info, area, message);
}
inline void Debug(std::string_view area, std::string_view message) {
    Write(Level::Debug, area, message);
}

} // namespace win32::log
