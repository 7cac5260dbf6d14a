// The folder of the running executable, from GetModuleFileNameW, in UTF-8.
#include "decoder/OwnFolder.h"

#include "decoder/win/WideText.h"
#include <string>

std::string OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // truncated: a longer path than MAX_PATH
    }
    path.resize(path.find_last_of(L"\\/") + 1);
    return Utf8Text(path);
}
