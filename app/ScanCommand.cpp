// --scan: the text of the largest QR code in each picture file, or on the screen.
#include "app/CommandSupport.h"
#include "app/DecoderRunner.h"
#include "app/QrImage.h"

#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers the scan command in one of two ways. Without arguments it runs the decoder as a child
// process and collects its output through a pipe; otherwise it loads and searches each named file
// in turn. Found texts go to standard output with a newline after each, and a bad file does not
// stop the ones after it.
void PrintText(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// The screen decoder beside the executable, its output taken byte for byte.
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
        // Returns only on failure. The 127 below then tells the parent that the decoder never ran,
        // and _exit leaves the output buffers inherited from the parent unflushed.
        execl(decoder.c_str(), decoder.c_str(), "qrcode", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held this write end open, read would never report the end of the output.
    close(fds[1]);
    std::string text;
    char chunk[4096];
    // Reads to the end before waiting: a child blocked on a full pipe would never exit.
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

// Serves only to choose between the two messages for a file that gave no image.
bool Readable(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

} // namespace

int RunScanCommand(const CommandLine& line) {
    if (line.arguments.empty()) {
        const std::optional<std::string> text = ScreenText();
        if (!text) {
            Fail("cannot start the screen decoder");
            return kUsage;
        }
        // The decoder ran but found nothing, which is a different result from failing to start.
        if (text->empty())
            return kFailed;
        PrintText(*text);
        return kDone;
    }
    int code = kDone;
    for (const std::string& path : line.arguments) {
        const LumImage image = LoadImageFile(path);
        if (image.Empty()) {
            Fail(std::string(Readable(path) ? "not a picture: '" : "cannot read '") + path + "'");
            code = kUsage;
            continue;
        }
        const std::string text = LargestQrCodeText(image);
        if (text.empty()) {
            Fail("no QR code in '" + path + "'");
            // Takes the larger code, so a file without a QR code cannot lower the result of an
            // earlier file.
            code = std::max<int>(code, kFailed);
            continue;
        }
        PrintText(text);
    }
    return code;
}
