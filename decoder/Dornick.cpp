// Dornick, the screen decoder: `Dornick qrcode` prints the text of the largest QR code on the
// screen as UTF-8 on standard output, exactly as decoded, and nothing when there is none.
#include "decoder/CodeFinder.h"
#include "decoder/ScreenCapture.h"
#include "decoder/StandardOutput.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum ExitCode { kDone = 0, kNoScreen = 1, kUsage = 2 };

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]) != "qrcode")
        return kUsage;
    PrepareStandardOutput();
    const Capture screen = CaptureScreen();
    if (screen.outcome != CaptureOutcome::Captured)
        return kNoScreen;
    CodeSearch search(screen.image);
    std::vector<FoundCode> codes = search.FirstReading();
    if (codes.empty())
        codes = search.Retries();
    const bool written = WriteAll(LargestCodeText(codes));
    // Retries still running have nothing left to tell: the process ends without waiting.
    std::_Exit(written ? kDone : kNoScreen);
}
