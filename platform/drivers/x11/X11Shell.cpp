// The x11 driver's outside programs: the desktop's opener and the save dialog (zenity).
#include "platform/drivers/x11/X11Driver.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace win32::x11 {
namespace {

// Starts a program directly (no shell) with its output going to outputFd, or to /dev/null when
// outputFd is -1; its error output is discarded. Returns the process id, or -1.
int Spawn(const std::vector<std::string>& arguments, int outputFd) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// zenity's filters ("name | *.a *.b") from the dialog's pairs of NUL-ended strings, where the
// patterns of one filter are separated by ';'.
std::vector<std::string> FileFilters(LPCWSTR filter) {
    std::vector<std::string> filters;
    if (filter == nullptr)
        return filters;
    const WCHAR* p = filter;
    while (*p) {
        std::u16string name(p);
        p += name.size() + 1;
        if (*p == 0)
            break;
        std::u16string patterns(p);
        p += patterns.size() + 1;
        for (char16_t& c : patterns)
            if (c == u';')
                c = u' ';
        filters.push_back("--file-filter=" + ToUtf8(name) + " | " + ToUtf8(patterns));
    }
    return filters;
}

} // namespace

bool X11Driver::ShellOpen(const std::u16string& target) {
    std::string argument = ToUtf8(target);
    if (argument.empty())
        return false;
    // A target that starts with '-' would be read as an option of the opener; as a path it
    // means the same with "./" in front (no URL starts with '-').
    if (argument.front() == '-')
        argument = "./" + argument;
    const int pid = Spawn({"xdg-open", argument}, -1);
    if (pid < 0)
        return false;
    m_children.push_back(pid); // reaped in Wait; the opener is not waited for
    return true;
}

std::optional<std::u16string> X11Driver::SaveFileDialog(const OPENFILENAMEW& dialog) {
    std::vector<std::string> arguments{"zenity", "--file-selection", "--save",
                                       "--confirm-overwrite"};
    if (dialog.lpstrTitle)
        arguments.push_back("--title=" + ToUtf8(dialog.lpstrTitle));
    std::u16string initial;
    if (dialog.lpstrInitialDir && *dialog.lpstrInitialDir) {
        initial = dialog.lpstrInitialDir;
        if (initial.back() != u'/')
            initial.push_back(u'/');
    }
    if (dialog.lpstrFile)
        initial += dialog.lpstrFile;
    if (!initial.empty())
        arguments.push_back("--filename=" + ToUtf8(initial));
    for (std::string& filter : FileFilters(dialog.lpstrFilter))
        arguments.push_back(std::move(filter));

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const int pid = Spawn(arguments, pipeFds[1]);
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }

    // While the dialog is open our windows keep their pictures; input to them is dropped, as a
    // modal dialog's owner takes none.
    std::string output;
    for (;;) {
        pollfd fds[2] = {{pipeFds[0], POLLIN, 0}, {ConnectionNumber(m_display), POLLIN, 0}};
        XFlush(m_display);
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            HandleEventWhileModal(event);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
            if (count > 0) {
                output.append(buffer, static_cast<std::size_t>(count));
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty())
        return std::nullopt;
    std::u16string path = FromUtf8(output);
    // The default extension goes on a name that has none, as the system's dialog does it.
    if (dialog.lpstrDefExt && *dialog.lpstrDefExt) {
        const std::size_t slash = path.find_last_of(u'/');
        const std::size_t dot = path.find_last_of(u'.');
        if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
            path += u"." + std::u16string(dialog.lpstrDefExt);
    }
    return path;
}

void X11Driver::HandleEventWhileModal(XEvent& event) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
        break;
    default:
        HandleEvent(event);
    }
}

} // namespace win32::x11
