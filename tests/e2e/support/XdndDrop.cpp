// A drag source for tests: drops the given URIs on an X window through XDND, as a file manager
// does, and exits 0 when the window took them, 1 when it refused, 2 on a timeout.
// Usage: xdnd-drop WINDOW-ID URI...
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Plays the source's side of an XDND drop on one window. Main owns the drag selection, announces
// the type and a position, then answers what comes back: a status leads to the drop, a selection
// request gets the URIs, and the finished message sets the exit code. The selection must be owned
// before the first message, as the target may ask for the data from then on.
Display* g_display = nullptr;
Window g_source = 0;

// Sends one XDND message; its first value is the source window, to which the target replies.
void Send(Window target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(g_display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(g_source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(g_display, target, False, NoEventMask, &event);
    XFlush(g_display);
}

void Answer(const XSelectionRequestEvent& request, const std::string& uris) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor that the conversion was refused; it stays so for targets other than
    // the URI list.
    reply.xselection.property = None;
    if (request.target == XInternAtom(g_display, "text/uri-list", False)) {
        // The data must be on the requestor's window before the notification, which tells it to
        // read the property.
        XChangeProperty(g_display, request.requestor, request.property, request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(uris.data()),
                        static_cast<int>(uris.size()));
        reply.xselection.property = request.property;
    }
    XSendEvent(g_display, request.requestor, False, NoEventMask, &reply);
    XFlush(g_display);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (g_display = XOpenDisplay(nullptr)) == nullptr)
        return 2;
    // Base 0 takes the window's id in decimal or, with 0x, in hexadecimal.
    const Window target = std::strtoul(argv[1], nullptr, 0);
    std::string uris;
    for (int i = 2; i < argc; ++i)
        uris += std::string(argv[i]) + "\r\n";
    g_source = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(g_display, XInternAtom(g_display, "XdndSelection", False), g_source,
                       CurrentTime);

    XWindowAttributes attributes{};
    XGetWindowAttributes(g_display, target, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // XDND positions are relative to the root window, so the target's middle is translated to it.
    XTranslateCoordinates(g_display, target, DefaultRootWindow(g_display), attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
    const long uriList = static_cast<long>(XInternAtom(g_display, "text/uri-list", False));
    // The top byte is the protocol version, 5. The lowest bit is clear: the types offered, at most
    // three, are in the message itself.
    Send(target, "XdndEnter", 5L << 24, uriList, 0, 0);
    // X goes into the upper 16 bits and y into the lower: 300 and 200 give 300 * 65536 + 200 =
    // 19661000.
    Send(target, "XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
         static_cast<long>(XInternAtom(g_display, "XdndActionCopy", False)));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // XNextEvent would block without end on a silent target; looking first and sleeping 5 ms
        // lets the deadline be checked.
        if (XPending(g_display) == 0) {
            XFlush(g_display);
            struct timespec pause {
                0, 5'000'000
            };
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent event;
        XNextEvent(g_display, &event);
        if (event.type == SelectionRequest) {
            Answer(event.xselectionrequest, uris);
        } else if (event.type == ClientMessage) {
            const std::string name = XGetAtomName(g_display, event.xclient.message_type);
            if (name == "XdndStatus") {
                // The lowest bit says whether the target would take a drop here. The drop is sent
                // only after such a yes.
                if ((event.xclient.data.l[1] & 1) == 0)
                    return 1;
                Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
            } else if (name == "XdndFinished") {
                // In version 5 the lowest bit tells whether the target accepted and carried out
                // the drop.
                return (event.xclient.data.l[1] & 1) ? 0 : 1;
            }
        }
    }
    return 2;
}
