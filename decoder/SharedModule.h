// Libraries and modules loaded while the program runs, on the first use of what they offer.
#pragma once

#include <string>

// Null when the file is missing or does not load. A loaded module stays until the process ends.
void* LoadSharedModule(const std::string& path);

// Null when the module has no such symbol.
void* SharedModuleSymbol(void* module, const char* name);
