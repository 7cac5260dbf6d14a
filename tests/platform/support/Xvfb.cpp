// An X server of the test's own: Xvfb picks a free display and writes its number to us.
#include "tests/platform/support/Xvfb.h"

#include <X11/Xlib.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellora::testing {

// Forks Xvfb with its display number sent to descriptor 3, reads that number and connects; without
// a number the connection stays null. The destructor closes the connection first, then ends the
// server and reaps it.
Xvfb::Xvfb() {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        dup2(fds[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy open, the read below would never see the pipe end if the server died.
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(fds[0]);
    if (number.empty())
        return;
    m_name = ":" + number;
    m_display = XOpenDisplay(m_name.c_str());
}

Xvfb::~Xvfb() {
    if (m_display)
        XCloseDisplay(m_display);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

} // namespace vellora::testing
