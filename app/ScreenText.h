// The screen decoder beside the executable, run for --scan without files.
#pragma once

#include <optional>
#include <string>

// Its standard output byte for byte; none when it cannot be started.
std::optional<std::string> ScreenText();
