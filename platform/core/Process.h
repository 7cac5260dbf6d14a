// Process internals that tests reach: the split of a command line into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32::process {

// Splits a command line by the system's C runtime rules for arguments: blanks separate outside
// quotes, 2n backslashes before a quote give n and a quoting toggle, 2n+1 give n and a literal
// quote, "" inside quotes gives one literal quote, other backslashes are literal. The program
// name follows the same rules (not the runtime's quotes-only rule), since a name here may
// contain a quote and must come back whole.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

} // namespace win32::process
