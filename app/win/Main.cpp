// The executable on Windows: reads its options in UTF-8 from the wide command line, runs the
// commands, or shows the window through the win32 driver.
#include "app/CommandLine.h"
#include "app/CommandLineTool.h"
#include "app/ProgramEntry.h"
#include "app/QrImage.h"
#include "app/ResourceIds.h"

#include "platform/Driver.h"
#include "platform/drivers/win32/Win32.h"
#include "resources/EmbeddedResources.h"
#include "toolkit/core/UIString.h"
#include "toolkit/render/Font.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const win32::Win32Program kProgram{u"Vellora", kIconResourceId};

std::unique_ptr<win32::Driver> OpenDisplay(std::string* error) {
    return win32::CreateWin32Driver(kProgram, error);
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
    RegisterEmbeddedResources();
    if (parsed.line.command != Command::Window)
        return RunCommand(parsed.line, OpenDisplay);
    if (const std::string fault = PictureOperandsFault(parsed.line); !fault.empty()) {
        std::fprintf(stderr, "vellora: %s\n", fault.c_str());
        return 2;
    }
    // Fontconfig reads its configuration and its list of fonts while the driver opens and the
    // skin is read; the first text the window lays out waits for it to be done.
    std::thread fonts(DuiLib::InitialiseFonts);
    std::string error;
    std::unique_ptr<win32::Driver> driver = OpenDisplay(&error);
    if (!driver) {
        fonts.join();
        std::fprintf(stderr, "vellora: %s\n", error.c_str());
        return 1;
    }
    win32::SetDriver(driver.get());
    const int code = RunVellora(win32::GetModuleHandleW(nullptr), parsed.line.arguments);
    fonts.join();
    // Through the driver: the clipboard's content stays with the system after the process.
    win32::ExitProcess(static_cast<win32::UINT>(code));
}
