// The screen decoder started with fork and exec, read through a pipe.
#include "app/ScreenText.h"

#include "app/DecoderRunner.h"
#include "app/QrImage.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

// Runs the decoder program in a forked child and collects its output through a pipe. The parent
// reads to the end, then waits for the child; status 127, which the child gives when exec fails,
// means no result, while other exit codes still return the text.
std::optional<std::string> ScreenText() {
    const std::string decoder = Utf16ToUtf8(GetModuleDirectory()) + "/Dornick";
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(decoder.c_str(), decoder.c_str(), "qrcode", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's write end must be closed before reading, or read would never report the end.
    close(fds[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; child > 0 && (n = read(fds[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 127)
        return std::nullopt;
    return text;
}
