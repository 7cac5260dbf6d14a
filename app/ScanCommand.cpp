// --scan: the text of the largest QR code in each picture file, or on the screen; every code,
// other symbologies, NUL-ended texts or JSON where the command line asks.
#include "app/CommandSupport.h"
#include "app/DecoderRunner.h"
#include "app/QrImage.h"

#include "decoder/CodeFinder.h"
#include "decoder/CodeReport.h"
#include "decoder/ImageFile.h"
#include "decoder/WaylandSession.h"

#include "platform/Driver.h"
#include "platform/pictures/PictureLimits.h"

#include <cstdio>

namespace {

void Print(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

ReportStyle StyleOfReport(const CommandLine& line) {
    return {line.all, line.json, line.null ? '\0' : '\n'};
}

unsigned FormatsOf(const CommandLine& line) {
    return line.formats.value_or(kQrCodeOnly);
}

// Whether the decoder's output is the text alone, to which the newline is added here.
bool PlainText(const CommandLine& line) {
    return !line.all && !line.json && !line.null && FormatsOf(line) == kQrCodeOnly;
}

// The screen decoder beside the executable, through the window's runner: bounded in time and
// output, and only from the program's own folder. Its output is taken byte for byte.
std::optional<std::string> ScreenText(const CommandLine& line) {
    std::u16string commandLine = DecoderCommandLine();
    if (commandLine.empty())
        return std::nullopt;
    if (!PlainText(line)) {
        commandLine += line.all ? u" --all" : u"";
        commandLine += line.json ? u" --json" : u"";
        commandLine += line.null ? u" --null" : u"";
        const std::string formats = std::to_string(FormatsOf(line));
        commandLine += u" --formats=" + std::u16string(formats.begin(), formats.end());
    }
    return CaptureProcessBytes(commandLine.data());
}

// An X display that opens, or a Wayland session, whose portal the decoder asks for the screen.
bool ScreenReachable(const DriverFactory& openDisplay) {
    std::string error;
    return OnWaylandSession() || openDisplay(&error) != nullptr;
}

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

int RunScanCommand(const CommandLine& line, const DriverFactory& openDisplay) {
    if (line.arguments.empty()) {
        if (!ScreenReachable(openDisplay)) {
            Fail("no display: cannot read the screen");
            return kUsage;
        }
        const std::optional<std::string> text = ScreenText(line);
        if (!text) {
            Fail("cannot start the screen decoder");
            return kUsage;
        }
        if (text->empty())
            return kFailed;
        Print(PlainText(line) ? *text + '\n' : *text);
        return kDone;
    }
    int code = kDone;
    for (const std::string& path : line.arguments) {
        const PictureFile picture = path == "-" ? StandardInputPicture() : ReadPictureFile(path);
        if (picture.image.Empty()) {
            Fail(picture.error);
            code = kUsage;
            continue;
        }
        const std::vector<FoundCode> codes = FindCodes(picture.image, FormatsOf(line));
        if (codes.empty()) {
            Fail((FormatsOf(line) == kQrCodeOnly ? "no QR code in '" : "no code in '") + path +
                 "'");
            code = std::max<int>(code, kFailed);
            continue;
        }
        Print(CodeReport(codes, picture.image, path, StyleOfReport(line)));
    }
    return code;
}
