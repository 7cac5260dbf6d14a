// The executable on Windows: reads its options in UTF-8 from the wide command line and runs the
// commands that need no window. Windows of its own come with a driver of their own.
#include "app/CommandLine.h"
#include "app/CommandLineTool.h"
#include "app/QrImage.h"

#include "platform/Driver.h"
#include "resources/EmbeddedResources.h"
#include "toolkit/core/UIString.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kNoWindows[] = "this Windows build has no window driver yet: it runs --help, "
                              "--version, --png and --scan FILE";

std::unique_ptr<win32::Driver> OpenDisplay(std::string* error) {
    *error = kNoWindows;
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Pictures and texts pass through the standard streams byte for byte.
    for (int fd : {0, 1, 2})
        _setmode(fd, _O_BINARY);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(DuiLib::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "vellora: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.line.command == Command::Window) {
        std::fprintf(stderr, "vellora: %s\n", kNoWindows);
        return 1;
    }
    RegisterEmbeddedResources();
    return RunCommand(parsed.line, OpenDisplay);
}
