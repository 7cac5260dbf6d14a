// Dornick, the screen decoder: `Dornick qrcode` prints the text of the largest QR code on the
// screen as UTF-8 on standard output, exactly as decoded, and nothing when there is none.
#include "decoder/CodeFinder.h"
#include "decoder/ScreenCapture.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

enum ExitCode { kDone = 0, kNoScreen = 1, kUsage = 2 };

bool WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) != "qrcode")
        return kUsage;
    // A reader that went away is a failed write, not a message from the system.
    std::signal(SIGPIPE, SIG_IGN);
    const Capture screen = CaptureScreen();
    if (screen.outcome != CaptureOutcome::Captured)
        return kNoScreen;
    CodeSearch search(screen.image);
    std::vector<FoundCode> codes = search.FirstReading();
    if (codes.empty())
        codes = search.Retries();
    const bool written = WriteAll(LargestCodeText(codes));
    // Retries still running have nothing left to tell: the process ends without waiting.
    _exit(written ? kDone : kNoScreen);
}
