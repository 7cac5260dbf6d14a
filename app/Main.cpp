// The executable: reads its options, picks the driver for the display and runs the program.
#include "app/CommandLine.h"
#include "app/CommandLineTool.h"
#include "app/ProgramEntry.h"
#include "app/ResourceIds.h"

#include "decoder/OwnFolder.h"

#include "platform/Driver.h"
#include "platform/core/Translation.h"
#include "platform/drivers/wayland/Wayland.h"
#include "platform/drivers/x11/X11.h"
#include "resources/EmbeddedResources.h"
#include "toolkit/render/Font.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const win32::X11Program kProgram{"vellora", "Vellora", kIconResourceId};

// A Wayland compositor where one is named, else (or with VELLORA_BACKEND=x11) the X server.
std::unique_ptr<win32::Driver> OpenDisplay(std::string* error) {
    if (win32::WaylandDisplayNamed()) {
        std::string waylandError;
        if (auto driver = win32::CreateWaylandDriver({"vellora"}, &waylandError))
            return driver;
        if (std::getenv("DISPLAY") == nullptr) {
            *error = waylandError;
            return nullptr;
        }
    }
    return win32::CreateX11Driver(kProgram, error);
}

// The catalogs of the build tree for a program run from it, else those the installation put
// beside the program (share/locale of its prefix).
std::string LocaleFolder() {
    const std::string own = OwnFolder();
    const std::string build = VELLORA_BUILD_DIR "/";
    return own.compare(0, build.size(), build) == 0 ? VELLORA_BUILD_LOCALE_DIR
                                                    : own + VELLORA_LOCALE_FROM_PROGRAM;
}

// The program's own texts are Chinese: a Chinese language, C and POSIX keep them.
void BindUserLanguage() {
    win32::translation::BindTextDomain(VELLORA_TEXT_DOMAIN, LocaleFolder(),
                                       win32::translation::UserLanguages(), "zh");
}

// Commands show no window: a Wayland compositor takes the clipboard only from a client that has
// the keyboard, so they go through XWayland where it runs.
std::unique_ptr<win32::Driver> OpenCommandDisplay(std::string* error) {
    if (std::getenv("DISPLAY") != nullptr)
        return win32::CreateX11Driver(kProgram, error);
    return OpenDisplay(error);
}

} // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "vellora: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.line.command == Command::Window) {
        if (const std::string fault = PictureOperandsFault(parsed.line); !fault.empty()) {
            std::fprintf(stderr, "vellora: %s\n", fault.c_str());
            return 2;
        }
    }
    if (parsed.line.command != Command::Window) {
        RegisterEmbeddedResources();
        return RunCommand(parsed.line, OpenCommandDisplay);
    }
    // Fontconfig reads its configuration and its list of fonts while the display opens and the
    // skin is read; the first text the window lays out waits for it to be done.
    std::thread fonts(DuiLib::InitialiseFonts);
    BindUserLanguage();
    std::string error;
    std::unique_ptr<win32::Driver> driver = OpenDisplay(&error);
    if (!driver) {
        fonts.join();
        std::fprintf(stderr, "vellora: %s\n", error.c_str());
        return 1;
    }
    win32::SetDriver(driver.get());
    RegisterEmbeddedResources();
    const int code = RunVellora(win32::GetModuleHandleW(nullptr), parsed.line.arguments);
    fonts.join();
    // Through the driver, which hands the clipboard on before the process ends.
    win32::ExitProcess(static_cast<win32::UINT>(code));
}
