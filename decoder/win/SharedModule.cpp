// Shared modules as DLLs: a path in UTF-8, loaded by its UTF-16 form.
#include "decoder/SharedModule.h"

#include "decoder/win/WideText.h"

void* LoadSharedModule(const std::string& path) {
    return reinterpret_cast<void*>(LoadLibraryW(WideText(path).c_str()));
}

void* SharedModuleSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
