// The folder of the running executable, where the modules it loads lie beside it.
#pragma once

#include <string>

// With its trailing "/"; empty when /proc/self/exe cannot be read.
std::string OwnFolder();
