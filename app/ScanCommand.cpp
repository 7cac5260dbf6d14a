// --scan of the screen: the text of the largest QR code on it, or what the command line asks for,
// through the screen decoder.
#include "app/CommandSupport.h"
#include "app/DecoderRunner.h"
#include "app/QrImage.h"

#include "decoder/CodeFormats.h"
#include "decoder/WaylandSession.h"

#include "platform/Driver.h"

#include <cstdio>

namespace {

// Whether the decoder's output is the text alone, to which the newline is added here.
bool PlainText(const CommandLine& line) {
    return !line.all && !line.json && !line.null && ScanFormats(line) == kQrCodeOnly;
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
        const std::string formats = std::to_string(ScanFormats(line));
        commandLine += u" --formats=" + std::u16string(formats.begin(), formats.end());
    }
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
        const std::string printed = PlainText(line) ? *text + '\n' : *text;
        std::fwrite(printed.data(), 1, printed.size(), stdout);
        return kDone;
    }
    return RunScanFiles(line);
}
