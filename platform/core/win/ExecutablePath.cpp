// The path of the running executable, from GetModuleFileNameW, however long.
#include "platform/core/ExecutablePath.h"

#include <windows.h>

namespace win32::core {

std::u16string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
            return std::u16string(path.begin(), path.begin() + length);
        path.resize(path.size() * 2);
    }
}

} // namespace win32::core
