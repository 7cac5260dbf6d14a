// --scan of picture files: the text of the largest QR code in each; every code, other
// symbologies, NUL-ended texts or JSON where the command line asks.
#include "app/CommandSupport.h"

#include "decoder/CodeFinder.h"
#include "decoder/CodeReport.h"
#include "decoder/ImageFile.h"

#include "platform/pictures/PictureLimits.h"

#include <cstdio>

namespace {

// The picture on standard input, for "-": at most as many bytes as a picture file may have.
PictureFile StandardInputPicture() {
    const std::string bytes = ReadStandardInput(pictures::kMaxPictureBytes);
    if (bytes.size() > pictures::kMaxPictureBytes)
        return {{},
                "standard input is larger than " +
                    std::to_string(pictures::kMaxPictureBytes >> 20) + " MiB"};
    return PictureFromBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                            "-");
}

} // namespace

unsigned ScanFormats(const CommandLine& line) {
    return line.formats.value_or(kQrCodeOnly);
}

int RunScanFiles(const CommandLine& line) {
    const ReportStyle style{line.all, line.json, line.null ? '\0' : '\n'};
    int code = kDone;
    for (const std::string& path : line.arguments) {
        const PictureFile picture = path == "-" ? StandardInputPicture() : ReadPictureFile(path);
        if (picture.image.Empty()) {
            Fail(picture.error);
            code = kUsage;
            continue;
        }
        // The retries only where the first reading finds nothing: a command waits for all it
        // starts.
        const std::vector<FoundCode> codes =
            FindCodes(picture.image, ScanFormats(line), RetryStart::WhenAsked);
        if (codes.empty()) {
            Fail((ScanFormats(line) == kQrCodeOnly ? "no QR code in '" : "no code in '") + path +
                 "'");
            code = std::max<int>(code, kFailed);
            continue;
        }
        const std::string report = CodeReport(codes, picture.image, path, style);
        std::fwrite(report.data(), 1, report.size(), stdout);
    }
    return code;
}
