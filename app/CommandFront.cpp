// The command on the PATH: it draws pictures itself (--help, --version, --png) and hands every
// other command line to the program, which it replaces. It links none of the window libraries,
// so that drawing a picture does not load and relocate them.
#include "app/CommandLineTool.h"
#include "app/CommandSupport.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The program, from the folder this executable really lies in.
std::string ProgramPath() {
    std::string self(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0)
        return {};
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + VELLORA_PROGRAM_FROM_COMMAND;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (parsed.error.empty() && IsPictureCommand(parsed.line.command))
        return RunPictureCommand(parsed.line);
    const std::string program = ProgramPath();
    execv(program.c_str(), argv);
    return Fail("cannot run '" + program + "': " + std::strerror(errno));
}
