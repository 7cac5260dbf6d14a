// Dornick, the screen decoder: `Dornick qrcode` prints the text of the largest QR code on the
// screen as UTF-8 on standard output, exactly as decoded, and nothing when there is none.
// After "qrcode": --all prints every code, the largest first; --json a JSON object a code;
// --null ends each with a NUL instead of a newline; --formats=N reads the formats of the
// CodeFormat bits N instead of QR codes only.
#include "decoder/CodeFinder.h"
#include "decoder/CodeReport.h"
#include "decoder/ScreenCapture.h"
#include "decoder/StandardOutput.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum ExitCode { kDone = 0, kNoScreen = 1, kUsage = 2 };

struct Request {
    ReportStyle style;
    unsigned formats = kQrCodeOnly;
};

bool ReadOption(std::string_view word, Request& request) {
    constexpr std::string_view kFormats = "--formats=";
    if (word == "--all")
        request.style.all = true;
    else if (word == "--json")
        request.style.json = true;
    else if (word == "--null")
        request.style.end = '\0';
    else if (word.starts_with(kFormats)) {
        word.remove_prefix(kFormats.size());
        const auto [end, fault] =
            std::from_chars(word.data(), word.data() + word.size(), request.formats);
        return fault == std::errc() && end == word.data() + word.size() && request.formats != 0 &&
               (request.formats & ~kEveryFormat) == 0;
    } else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != "qrcode")
        return kUsage;
    Request request;
    for (int i = 2; i < argc; ++i)
        if (!ReadOption(argv[i], request))
            return kUsage;
    PrepareStandardOutput();
    const Capture screen = CaptureScreen();
    if (screen.outcome != CaptureOutcome::Captured)
        return kNoScreen;
    bool written = true;
    if (request.formats == kQrCodeOnly && !request.style.all && !request.style.json &&
        request.style.end == '\n') {
        CodeSearch search(screen.image);
        std::vector<FoundCode> codes = search.FirstReading();
        if (codes.empty())
            codes = search.Retries();
        written = WriteAll(LargestCodeText(codes));
    } else {
        const std::vector<FoundCode> codes = FindCodes(screen.image, request.formats);
        written = WriteAll(CodeReport(codes, screen.image, std::nullopt, request.style));
    }
    // Retries still running have nothing left to tell: the process ends without waiting.
    std::_Exit(written ? kDone : kNoScreen);
}
