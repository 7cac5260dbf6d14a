// --scan: the text of the largest QR code in each picture file, or on the screen.
#include "app/CommandSupport.h"
#include "app/DecoderRunner.h"
#include "app/QrImage.h"

#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"
#include "decoder/WaylandSession.h"

#include "platform/Driver.h"
#include "platform/pictures/PictureLimits.h"

#include <cstdio>

namespace {

void PrintText(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// The screen decoder beside the executable, through the window's runner: bounded in time and
// output, and only from the program's own folder. Its output is taken byte for byte.
std::optional<std::string> ScreenText() {
    std::u16string commandLine = DecoderCommandLine();
    if (commandLine.empty())
        return std::nullopt;
    return CaptureProcessBytes(commandLine.data());
}

// An X display that opens, or a Wayland session, whose portal the decoder asks for the screen.
// On Windows the decoder copies the desktop itself, whether or not a window of ours can open.
bool ScreenReachable([[maybe_unused]] const DriverFactory& openDisplay) {
#ifdef _WIN32
    return true;
#else
    std::string error;
    return OnWaylandSession() || openDisplay(&error) != nullptr;
#endif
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
        const std::optional<std::string> text = ScreenText();
        if (!text) {
            Fail("cannot start the screen decoder");
            return kUsage;
        }
        if (text->empty())
            return kFailed;
        PrintText(*text);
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
        const std::string text = LargestQrCodeText(picture.image);
        if (text.empty()) {
            Fail("no QR code in '" + path + "'");
            code = std::max<int>(code, kFailed);
            continue;
        }
        PrintText(text);
    }
    return code;
}
