// Starts a program and reports how long it took until the first of its windows was painted:
// the first damage to a top-level window that the program created. It leaves the program
// running and prints "<milliseconds> <pid> <window>". Usage: FirstFrameProbe program [args...]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <spawn.h>

extern char** environ;

namespace {

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0; // a window may be gone, or be input-only, before we look at it
}

// Starts the program with its output going nowhere, so that a caller reading ours is not held
// by it; 0 when it cannot start.
pid_t StartQuietly(char** argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

// The first top-level window of the program started last that is painted; 0 when none is
// within 10 s.
Window FirstPainted(Display* display, Window root, int damageEvent) {
    // The ids of one client share the bits above the server's resource mask (Xvfb's 21 bits).
    const XID mask = 0x1FFFFF;
    XID client = 0; // the resource base of the program's connection
    bool known = false;
    std::set<Window> watched;
    for (;;) {
        while (XPending(display) == 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, 10000) == 0)
                return 0;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            const Window window = event.xcreatewindow.window;
            if (!known) {
                client = window & ~mask; // the program makes the first window after the start
                known = true;
            }
            if ((window & ~mask) == client) {
                XDamageCreate(display, window, XDamageReportNonEmpty);
                watched.insert(window);
            }
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (watched.count(damage.drawable))
                return damage.drawable;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: FirstFrameProbe program [args...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = StartQuietly(argv + 1);
    if (pid == 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 2;
    }
    const Window painted = FirstPainted(display, root, damageEvent);
    if (painted == 0) {
        std::fprintf(stderr, "no window was painted within 10 s\n");
        return 1;
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    std::printf("%.1f %d %lu\n", spent.count(), static_cast<int>(pid),
                static_cast<unsigned long>(painted));
    XCloseDisplay(display);
    return 0;
}
