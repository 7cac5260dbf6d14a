// For tests: waits until an X selection has an owner (a compositor's _NET_WM_CM_S0, a clipboard
// manager's CLIPBOARD_MANAGER); exits 0 then, 1 after the timeout.
// Usage: wait-selection NAME TIMEOUT-MS
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const Atom selection = XInternAtom(display, argv[1], False);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));
    bool owned = false;
    while (!(owned = XGetSelectionOwner(display, selection) != None) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XCloseDisplay(display);
    return owned ? 0 : 1;
}
