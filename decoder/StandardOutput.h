// Dornick's standard output: the text goes out byte for byte, and a reader that went away is a
// failed write, not a message from the system.
#pragma once

#include <string_view>

void PrepareStandardOutput();

// False when not every byte could be written.
bool WriteAll(std::string_view bytes);
