// The command on the PATH: it draws pictures itself (--help, --version, --png) and reads picture
// files (--scan FILE...), and hands every other command line to the program, which it replaces.
// It links none of the window libraries, so that drawing or reading a picture does not load and
// relocate them.
#include "app/CommandLineTool.h"
#include "app/CommandSupport.h"
#include "decoder/OwnFolder.h"
#include "decoder/ZxingModule.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (parsed.error.empty() && IsPictureCommand(parsed.line.command))
        return RunPictureCommand(parsed.line);
    // The program, from the folder this executable really lies in.
    const std::string program = OwnFolder() + VELLORA_PROGRAM_FROM_COMMAND;
    if (parsed.error.empty() && parsed.line.command == Command::Scan &&
        !parsed.line.arguments.empty()) {
        // The reader's module lies beside the program, where the link to it leads.
        std::error_code error;
        const std::string real = std::filesystem::canonical(program, error).string();
        SetZxingModuleFolder(real.substr(0, real.rfind('/') + 1));
        return RunScanFiles(parsed.line);
    }
    execv(program.c_str(), argv);
    return Fail("cannot run '" + program + "': " + std::strerror(errno));
}
