// The folder of the running executable, read from /proc/self/exe.
#include "decoder/OwnFolder.h"

#include <climits>
#include <string_view>
#include <unistd.h>

// Cuts the link's target just after its last slash: /opt/a/tool gives /opt/a/.
std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts a long target short without an error, so a full buffer counts as failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    const std::string_view self(path, static_cast<std::size_t>(length));
    return std::string(self.substr(0, self.rfind('/') + 1));
}
