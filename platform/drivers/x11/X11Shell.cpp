// The x11 driver's outside programs: the desktop's opener and GTK's save dialog (zenity).
#include "platform/drivers/x11/X11Driver.h"
#include "platform/drivers/x11/X11SaveDialog.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace win32::x11 {
namespace {

// Starts a program directly (no shell) with its output going to outputFd, or to /dev/null when
// outputFd is -1; its error output is discarded. The variables in overrides ("NAME=value")
// replace those of our environment. Returns the process id, or -1.
int Spawn(const std::vector<std::string>& arguments, int outputFd,
          const std::vector<std::string>& overrides = {}) {
    std::vector<std::string> variables = overrides;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string_view variable(*v);
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](auto& o) {
            return variable.substr(0, o.find('=') + 1) == o.substr(0, o.find('=') + 1);
        });
        if (!replaced)
            variables.emplace_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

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
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// zenity's filters: "name | *.a *.b".
std::vector<std::string> FileFilters(const SaveDialogRequest& request) {
    std::vector<std::string> filters;
    for (const auto& [description, patterns] : request.filters) {
        std::string list;
        for (const std::string& pattern : GtkPatterns(patterns))
            list += (list.empty() ? "" : " ") + pattern;
        filters.push_back("--file-filter=" + ToUtf8(description) + " | " + list);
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

ZenityChooser::~ZenityChooser() {
    Close();
    if (m_pid > 0)
        Finish();
}

bool ZenityChooser::Start(const SaveDialogRequest& request, XId owner, const std::string& display,
                          bool withoutBus) {
    m_result.reset();
    m_text.clear();
    m_closing = false;
    std::vector<std::string> arguments{"zenity",  "--file-selection",
                                       "--save",  "--confirm-overwrite",
                                       "--modal", "--attach=" + std::to_string(owner)};
    if (!request.title.empty())
        arguments.push_back("--title=" + ToUtf8(request.title));
    std::u16string initial = request.folder;
    if (!initial.empty() && initial.back() != u'/')
        initial.push_back(u'/');
    initial += request.fileName;
    if (!initial.empty())
        arguments.push_back("--filename=" + ToUtf8(initial));
    for (std::string& filter : FileFilters(request))
        arguments.push_back(std::move(filter));

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    // GTK on the owner's own X display, so that the dialog can be attached to it (on a Wayland
    // desktop GTK would otherwise open a Wayland window, tied to nothing of ours).
    std::vector<std::string> environment{"DISPLAY=" + display, "GDK_BACKEND=x11"};
    // GTK reads no Xft.dpi for its windows: our scale, where the desktop's is not 1.
    if (m_scale > 1)
        environment.push_back("GDK_SCALE=" + std::to_string(m_scale));
    // GTK waits on the session bus as long as it takes; one that never answered is not its.
    if (withoutBus)
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null");
    m_pid = Spawn(arguments, pipeFds[1], environment);
    close(pipeFds[1]);
    if (m_pid < 0) {
        close(pipeFds[0]);
        return false;
    }
    m_output = pipeFds[0];
    return true;
}

std::optional<SaveDialogResult> ZenityChooser::Ended() {
    return std::exchange(m_result, std::nullopt);
}

void ZenityChooser::Close() {
    if (m_pid > 0 && !m_closing) {
        m_closing = true;
        kill(m_pid, SIGTERM);
    }
}

void ZenityChooser::AddPollFds(std::vector<pollfd>& fds, int&) {
    m_polled = m_output >= 0;
    if (!m_polled)
        return;
    m_pollIndex = fds.size();
    fds.push_back({m_output, POLLIN, 0});
}

void ZenityChooser::AfterPoll(const std::vector<pollfd>& fds) {
    if (!m_polled || m_pollIndex >= fds.size())
        return;
    m_polled = false;
    if ((fds[m_pollIndex].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        return;
    char buffer[4096];
    const ssize_t count = read(m_output, buffer, sizeof buffer);
    if (count > 0) {
        m_text.append(buffer, static_cast<std::size_t>(count));
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    Finish();
}

// zenity has closed its output: it ends now. 0 is a chosen file, 1 a cancel; anything else
// means that no dialog could be shown.
void ZenityChooser::Finish() {
    close(m_output);
    m_output = -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    while (!m_text.empty() && (m_text.back() == '\n' || m_text.back() == '\r'))
        m_text.pop_back();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (m_closing || code == 1 || (code == 0 && m_text.empty()))
        m_result = SaveDialogResult{SaveDialogEnd::Cancelled};
    else if (code == 0)
        m_result = SaveDialogResult{SaveDialogEnd::Chosen, FromUtf8(m_text), 0, true};
    else
        m_result = SaveDialogResult{SaveDialogEnd::Unavailable};
}

bool X11Driver::OpenSaveDialog(const SaveDialogRequest& request) {
    XWindow* owner = request.owner ? Find(request.owner) : nullptr;
    return m_saveDialog->Open(request, owner ? owner->window : 0, owner && owner->topmost,
                              m_windowManager);
}

std::optional<SaveDialogResult> X11Driver::SaveDialogEnded() {
    return m_saveDialog->Ended();
}

void X11Driver::CloseSaveDialog() {
    m_saveDialog->Close();
}

} // namespace win32::x11
