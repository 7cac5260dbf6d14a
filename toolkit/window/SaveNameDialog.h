// The toolkit's own save dialog for a desktop that offers none: a name field, OK and Cancel.
#pragma once

#include "platform/win32.h"

#include <optional>
#include <string>
#include <string_view>

namespace DuiLib {

// Asks for a file name in folder, proposing name; gives what the user typed (a name, or a path
// of its own), or nothing when cancelled. The window is owned by owner and modal for it.
std::optional<std::u16string> RunSaveNameDialog(win32::HWND owner, std::u16string_view title,
                                                std::u16string_view folder,
                                                std::u16string_view name);

} // namespace DuiLib
