// The executable: picks the driver for the display and runs the program.
#include "app/ProgramEntry.h"

#include "platform/Driver.h"
#include "platform/drivers/x11/X11Driver.h"
#include "resources/EmbeddedResources.h"

#include <cstdio>
#include <memory>
#include <string>

int main() {
    std::string error;
    std::unique_ptr<win32::Driver> driver = win32::CreateX11Driver(&error);
    if (!driver) {
        std::fprintf(stderr, "vellora: %s\n", error.c_str());
        return 1;
    }
    win32::SetDriver(driver.get());
    RegisterEmbeddedResources();
    const int code = RunVellora(win32::GetModuleHandleW(nullptr));
    // Through the driver, which hands the clipboard on before the process ends.
    win32::ExitProcess(static_cast<win32::UINT>(code));
}
