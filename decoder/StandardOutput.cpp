// Dornick's standard output through write(2), with SIGPIPE ignored.
#include "decoder/StandardOutput.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

// With SIGPIPE ignored beforehand, writing to a closed pipe fails with EPIPE, and WriteAll returns
// false.
void PrepareStandardOutput() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the bytes; the loop sends the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}
