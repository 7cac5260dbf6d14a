// The folder the save dialog opens in when the program names none: the one last saved to, kept
// across runs, else the user's Pictures folder, else the home folder.
#pragma once

#include <string>
#include <string_view>

namespace win32::core {

// Empty when not even a home folder is known.
std::u16string InitialSaveFolder();
// The folder of a path the user chose in the save dialog, for the next dialog of any run.
void RememberSaveFolder(std::u16string_view path);

} // namespace win32::core
