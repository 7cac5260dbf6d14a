// The path of the running executable, read from /proc/self/exe.
#include "platform/core/ExecutablePath.h"
#include "platform/win32.h"

#include <climits>
#include <unistd.h>

namespace win32::core {

// Reads the link and converts its UTF-8 target in two calls, the first only measuring. readlink
// adds no terminator, so the length is passed along; a failed read gives an empty string.
std::u16string ExecutablePath() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    const int wide = MultiByteToWideChar(CP_UTF8, 0, path, static_cast<int>(length), nullptr, 0);
    std::u16string result(static_cast<std::size_t>(wide), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, static_cast<int>(length), result.data(), wide);
    return result;
}

} // namespace win32::core
