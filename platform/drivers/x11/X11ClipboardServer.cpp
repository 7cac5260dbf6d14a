// The clipboard after the program: a child process that keeps serving what the program copied
// until another program takes the clipboard or the display goes away.
#include "platform/core/Log.h"
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11Clipboard.h"
#include "platform/drivers/x11/X11Driver.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace win32::x11 {

bool X11Driver::ServeClipboardInBackground() {
    const pid_t child = fork();
    if (child < 0) {
        log::Error("clipboard", "no process could be started to keep the clipboard");
        return false;
    }
    if (child > 0) {
        log::Info("clipboard", "a process of its own keeps the clipboard");
        return true;
    }
    // In a session of its own, as a daemon: the terminal and the program's pipes are let go.
    setsid();
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        dup2(null, fd);
    if (null > STDERR_FILENO)
        close(null);
    ServeClipboardUntilTaken();
}

void X11Driver::ServeClipboardUntilTaken() {
    // Nothing of the program stays on the screen; only the clipboard's helper window is kept.
    for (const auto& [id, window] : m_windows)
        XDestroyWindow(m_display, id);
    m_messageBoxes->DestroyWindows();
    m_clipboard->ServeUntilTaken();
}

std::uint64_t Clipboard::NowMs() {
    return MonotonicMs();
}

void Clipboard::ServeUntilTaken() {
    if (m_ownPrimary)
        XSetSelectionOwner(m_display, XA_PRIMARY, None, CurrentTime);
    m_ownPrimary = false;
    XFlush(m_display);
    for (;;) {
        while (m_ownClipboard && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionRequest)
                OnSelectionRequest(event);
            else if (event.type == SelectionClear)
                OnSelectionClear(event);
            else if (IsTransferProperty(event))
                OnIncrProperty(event);
        }
        if (!m_ownClipboard)
            break;
        // A display that has gone ends the process through the connection's error handler.
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, m_incr.empty() ? -1 : 1000);
        ExpireTransfers();
    }
    XCloseDisplay(m_display);
    std::_Exit(0);
}

} // namespace win32::x11
