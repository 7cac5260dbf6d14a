// Shared modules through the dynamic loader.
#include "decoder/SharedModule.h"

#include <dlfcn.h>

void* LoadSharedModule(const std::string& path) {
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* SharedModuleSymbol(void* module, const char* name) {
    return dlsym(module, name);
}
