// The commands of the executable that need no window: --help, --version, --png, --copy, --scan.
#include "app/CommandLineTool.h"

#include "app/CommandSupport.h"

#include "decoder/ImageFile.h"

// Picture commands go first, as they need no display; the factory is handed on only to the copy
// and scan commands. A command that none of these takes ends with kUsage.
int RunCommand(const CommandLine& line, const DriverFactory& openDisplay) {
    if (IsPictureCommand(line.command))
        return RunPictureCommand(line);
    switch (line.command) {
    case Command::Copy:
        return RunCopyCommand(line, openDisplay);
    case Command::Scan:
        return RunScanCommand(line, openDisplay);
    default:
        return kUsage;
    }
}

std::string PictureOperandsFault(const CommandLine& line) {
    // Stops at the first fault, so later files are not looked at.
    for (const std::string& path : line.arguments)
        if (std::string fault = PictureFileFault(path); !fault.empty())
            return fault;
    return {};
}
