// The command on the PATH: it draws pictures itself (--help, --version, --png) and hands every
// other command line to the program, which it replaces. It links none of the window libraries,
// so that drawing a picture does not load and relocate them.
#include "app/CommandLineTool.h"
#include "app/CommandSupport.h"
#include "decoder/OwnFolder.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (parsed.error.empty() && IsPictureCommand(parsed.line.command))
        return RunPictureCommand(parsed.line);
    // The program, from the folder this executable really lies in.
    const std::string program = OwnFolder() + VELLORA_PROGRAM_FROM_COMMAND;
    execv(program.c_str(), argv);
    return Fail("cannot run '" + program + "': " + std::strerror(errno));
}
