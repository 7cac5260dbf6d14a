// The x11 driver's connection: opening the display, the event loop, the screen and the clock.
#include "platform/drivers/x11/X11Driver.h"
#include "platform/drivers/common/AccessibilityBridge.h"
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11SaveDialog.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#undef CursorShape // a constant of XQueryBestSize, and our enum's name

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace win32 {
namespace x11 {
namespace {

// Requests on windows that went away meanwhile (a requestor that quit, a window destroyed by the
// manager) fail with BadWindow and the like; they change nothing we rely on.
int IgnoreErrors(Display*, XErrorEvent*) {
    // Xlib ignores this value. What counts is that a handler is installed at all, because Xlib's
    // default one prints the error and ends the process.
    return 0;
}

// The program's name in the driver's messages.
std::string& ProgramName() {
    // Empty until CreateX11Driver fills it, which it does before Initialise installs the handler
    // that prints it.
    static std::string name;
    return name;
}

// Xlib ends the process when this returns; say why first.
int ConnectionLost(Display*) {
    std::fprintf(stderr, "%s: the connection to the X display was lost\n", ProgramName().c_str());
    // _exit flushes no stdio buffers, so everything still held in an output stream has to be
    // written here.
    std::fflush(nullptr);
    // Unlike exit, this runs no static destructors or atexit handlers, so no cleanup code gets to
    // use the dead connection.
    _exit(1);
}

// Ties an atom's name on the server to the field of Atoms that receives it, so that one table
// drives both the request and the storing.
struct AtomName {
    const char* name;
    XId Atoms::*member;
};

// The order of the rows is free, since InternAtoms uses the same index for the name it asks for
// and the field it fills. A new atom needs a field in Atoms and a row here.
constexpr AtomName kAtomNames[] = {
    {"WM_PROTOCOLS", &Atoms::wmProtocols},
    {"WM_DELETE_WINDOW", &Atoms::wmDeleteWindow},
    {"WM_STATE", &Atoms::wmState},
    {"_NET_WM_PING", &Atoms::netWmPing},
    {"_NET_WM_NAME", &Atoms::netWmName},
    {"_NET_WM_ICON_NAME", &Atoms::netWmIconName},
    {"UTF8_STRING", &Atoms::utf8String},
    {"_NET_WM_ICON", &Atoms::netWmIcon},
    {"_NET_WM_PID", &Atoms::netWmPid},
    {"_NET_WM_WINDOW_TYPE", &Atoms::netWmWindowType},
    {"_NET_WM_WINDOW_TYPE_NORMAL", &Atoms::typeNormal},
    {"_NET_WM_WINDOW_TYPE_UTILITY", &Atoms::typeUtility},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", &Atoms::typeNotification},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", &Atoms::typePopupMenu},
    {"_NET_WM_WINDOW_TYPE_DIALOG", &Atoms::typeDialog},
    {"_NET_WM_STATE", &Atoms::netWmState},
    {"_NET_WM_STATE_ABOVE", &Atoms::stateAbove},
    {"_NET_WM_STATE_SKIP_TASKBAR", &Atoms::stateSkipTaskbar},
    {"_NET_WM_STATE_SKIP_PAGER", &Atoms::stateSkipPager},
    {"_NET_WM_STATE_HIDDEN", &Atoms::stateHidden},
    {"_NET_WM_STATE_MODAL", &Atoms::stateModal},
    {"_NET_WM_STATE_MAXIMIZED_VERT", &Atoms::stateMaximizedVert},
    {"_NET_WM_STATE_MAXIMIZED_HORZ", &Atoms::stateMaximizedHorz},
    {"_NET_STARTUP_ID", &Atoms::netStartupId},
    {"_NET_STARTUP_INFO_BEGIN", &Atoms::netStartupInfoBegin},
    {"_NET_STARTUP_INFO", &Atoms::netStartupInfo},
    {"_NET_ACTIVE_WINDOW", &Atoms::netActiveWindow},
    {"_NET_WM_MOVERESIZE", &Atoms::netWmMoveResize},
    {"_NET_SUPPORTED", &Atoms::netSupported},
    {"_NET_SUPPORTING_WM_CHECK", &Atoms::netSupportingWmCheck},
    {"_NET_WORKAREA", &Atoms::netWorkarea},
    {"_NET_CURRENT_DESKTOP", &Atoms::netCurrentDesktop},
    {"_NET_WM_WINDOW_OPACITY", &Atoms::netWmWindowOpacity},
    {"_MOTIF_WM_HINTS", &Atoms::motifWmHints},
    {"CLIPBOARD", &Atoms::clipboard},
    {"TARGETS", &Atoms::targets},
    {"TIMESTAMP", &Atoms::timestamp},
    {"MULTIPLE", &Atoms::multiple},
    {"INCR", &Atoms::incr},
    {"text/plain;charset=utf-8", &Atoms::textPlainUtf8},
    {"text/plain", &Atoms::textPlain},
    {"TEXT", &Atoms::text},
    {"STRING", &Atoms::string},
    {"image/png", &Atoms::imagePng},
    {"image/bmp", &Atoms::imageBmp},
    {"CLIPBOARD_MANAGER", &Atoms::clipboardManager},
    {"SAVE_TARGETS", &Atoms::saveTargets},
    {"VELLORA_TRANSFER", &Atoms::transfer},
};

// XWayland names its outputs XWAYLAND0, XWAYLAND1, ...
bool NamesXWaylandOutputs(Display* display, Window root) {
    int count = 0;
    // True asks for active monitors only. A null result goes with a count that keeps the loop from
    // running.
    XRRMonitorInfo* infos = XRRGetMonitors(display, root, True, &count);
    bool named = false;
    for (int i = 0; i < count && !named; ++i) {
        char* name = XGetAtomName(display, infos[i].name);
        // Only the first eight characters are compared, so XWAYLAND0 and XWAYLAND12 both match
        // while HDMI-1 does not.
        named = name != nullptr && std::strncmp(name, "XWAYLAND", 8) == 0;
        if (name)
            XFree(name);
    }
    if (infos)
        XRRFreeMonitors(infos);
    return named;
}

// XCheckIfEvent hands its predicate a single pointer, so the caller's function and its context
// travel together in this struct.
struct EventMatcher {
    bool (*match)(const XEvent&, void*);
    void* context;
    X11Driver* driver;
};

} // namespace

// Asks for all the names of the table in one round trip instead of one for each atom. Returns null
// when the server does not deliver them, which Initialise reports as a failure.
std::unique_ptr<Atoms> InternAtoms(Display* display, int screen) {
    auto result = std::make_unique<Atoms>();
    constexpr int kCount = static_cast<int>(std::size(kAtomNames));
    char* names[kCount];
    Atom atoms[kCount];
    // Xlib's signature wants char* though it does not write to the names, hence the cast.
    for (int i = 0; i < kCount; ++i)
        names[i] = const_cast<char*>(kAtomNames[i].name);
    if (!XInternAtoms(display, names, kCount, False, atoms))
        return nullptr;
    for (int i = 0; i < kCount; ++i)
        (*result).*(kAtomNames[i].member) = atoms[i];
    // The compositor's selection has the screen number in its name, _NET_WM_CM_S0 for screen 0, so
    // it cannot stand in the constant table.
    const std::string compositorName = "_NET_WM_CM_S" + std::to_string(screen);
    result->compositor = XInternAtom(display, compositorName.c_str(), False);
    return result;
}

namespace {

// A 32-bit TrueColor visual with the alpha byte on top, or null.
const Visual* ArgbVisual(Display* display, int screen) {
    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.depth = 32;
    wanted.c_class = TrueColor;
    int found = 0;
    // The template fixes screen, depth and class, but not where the colours lie, so the masks are
    // compared below. Red 0xFF0000, green 0xFF00 and blue 0xFF leave the top byte of the 32 bits
    // for alpha.
    XVisualInfo* infos = XGetVisualInfo(
        display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &found);
    const Visual* visual = nullptr;
    for (int i = 0; i < found && visual == nullptr; ++i) {
        if (infos[i].red_mask == 0xFF0000 && infos[i].green_mask == 0xFF00 &&
            infos[i].blue_mask == 0xFF)
            visual = infos[i].visual;
    }
    if (infos)
        XFree(infos);
    // The visual outlives the freed list: XFree releases only the array of descriptions, while the
    // Visual itself belongs to the display connection.
    return visual;
}

// An unmapped window that only hears of property changes on itself.
XId CreateHelperWindow(Display* display, XId root) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // An InputOnly window must have no border and depth 0, which is what CopyFromParent amounts to
    // here. Selection events need no bit in the mask, as the server sends them to the owner or
    // requestor regardless; property changes do need one.
    return XCreateWindow(display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWEventMask, &attributes);
}

} // namespace

// The monotonic clock does not jump when the wall clock is set, so deadlines built on it hold.
// Seconds are widened before the multiplication, and the rest is cut to whole milliseconds: 12 s
// and 345678901 ns give 12345.
std::uint64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

// Brings a freshly constructed driver to life; the steps build on each other. The atoms come
// before everything that reads properties, and the helper window before the clipboard that is
// given it. On false the driver is only fit to be destroyed.
bool Initialise(X11Driver& driver, std::string* error) {
    Display* display = driver.m_display;
    // Both handlers go in before the first requests, so that a failure during the set-up already
    // meets them.
    XSetErrorHandler(IgnoreErrors);
    XSetIOErrorHandler(ConnectionLost);
    driver.m_screen = DefaultScreen(display);
    driver.m_root = RootWindow(display, driver.m_screen);
    // This string belongs to Xlib and must not be freed. It is null when the root window carries
    // no resources.
    const char* resources = XResourceManagerString(display);
    driver.m_scale.factor = DesktopScale(std::getenv("GDK_SCALE"), resources ? resources : "");
    driver.m_atoms = InternAtoms(display, driver.m_screen);
    if (!driver.m_atoms) {
        if (error)
            *error = "the X server did not answer";
        return false;
    }
    driver.m_argbVisual = ArgbVisual(display, driver.m_screen);

    int eventBase = 0;
    int errorBase = 0;
    driver.m_shape = XShapeQueryExtension(display, &eventBase, &errorBase);
    // Extension event numbers are assigned by the server, so the base is kept and HandleRootEvent
    // adds RRScreenChangeNotify to it.
    driver.m_randr = XRRQueryExtension(display, &driver.m_randrEvent, &errorBase);
    if (driver.m_randr) {
        XRRSelectInput(display, driver.m_root, RRScreenChangeNotifyMask);
        driver.m_xwayland = NamesXWaylandOutputs(display, driver.m_root);
    }
    // Substructure events tell us when another program's window goes above ours.
    XSelectInput(display, driver.m_root,
                 PropertyChangeMask | StructureNotifyMask | SubstructureNotifyMask);
    driver.m_helper = CreateHelperWindow(display, driver.m_root);
    EventWaiter& waiter = driver;
    // The clipboard keeps references to m_lastTime and to the driver as its waiter, so the driver
    // must stay at its address for as long as the clipboard is used.
    driver.m_clipboard = std::make_unique<Clipboard>(display, *driver.m_atoms, driver.m_helper,
                                                     driver.m_lastTime, waiter);

    Bool supported = False;
    // Where the server supports it, a held key then arrives as repeated KeyPress events with one
    // KeyRelease at the end, instead of a release before each repeat.
    XkbSetDetectableAutoRepeat(display, True, &supported);
    InputMethod::SetUpLocale();
    // Reads properties through m_atoms, so it cannot run earlier. HandleProperty repeats it when a
    // window manager starts or changes what it supports.
    driver.RefreshWindowManager();
    MessageBoxOwners& owners = driver;
    driver.m_messageBoxes =
        std::make_unique<MessageBoxes>(display, *driver.m_atoms, driver.m_scale, owners);
    driver.m_saveDialog = std::make_unique<SaveDialog>(
        display, [&driver](XId window) { return driver.Owns(window); }, driver.m_scale.factor);
    // The launcher's startup sequence, ended when our first window maps; programs we start
    // must not end it in our place.
    if (const char* startupId = std::getenv("DESKTOP_STARTUP_ID")) {
        // Copied before the variable is removed, because getenv's pointer leads into the
        // environment itself.
        driver.m_startupId = startupId;
        unsetenv("DESKTOP_STARTUP_ID");
    }
    XFlush(display);
    return true;
}

// The driver takes over the connection, and its destructor closes it.
X11Driver::X11Driver(Display* display, X11Program program)
    : m_display(display), m_program(std::move(program)) {}

// Frees in the order of dependence: input contexts before the input method they belong to, a
// window before its colormap, and the connection last. It also runs after an Initialise that
// failed half way.
X11Driver::~X11Driver() {
    // These two are reset by hand because members are otherwise destroyed after this body, when
    // the display is already closed.
    m_accessibility.reset();
    m_saveDialog.reset();
    for (auto& [window, state] : m_windows) {
        if (state.inputContext)
            XDestroyIC(state.inputContext);
        if (state.gc)
            XFreeGC(m_display, state.gc);
        XDestroyWindow(m_display, window);
        if (state.colormap)
            XFreeColormap(m_display, state.colormap);
    }
    for (auto& [shape, cursor] : m_cursors)
        XFreeCursor(m_display, cursor);
    m_inputMethod.Close();
    if (m_helper)
        XDestroyWindow(m_display, m_helper);
    XCloseDisplay(m_display);
}

// Null means the window is not one of the driver's, and the event handlers use that to drop
// events. The pointer leads into m_windows, so it must not be kept past the removal of that entry.
XWindow* X11Driver::Find(XId window) {
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

// Two lookups, from handle to X window and from there to its state; null when either step finds
// nothing.
XWindow* X11Driver::Find(HWND hwnd) {
    auto it = m_byHandle.find(hwnd);
    return it == m_byHandle.end() ? nullptr : Find(it->second);
}

// The flags start from false, so a manager that has quit leaves nothing behind from its time.
void X11Driver::RefreshWindowManager() {
    m_windowManager = false;
    m_wmMoveResize = false;
    m_wmAbove = false;
    auto check = ReadWindowProperty(m_display, m_root, m_atoms->netSupportingWmCheck, XA_WINDOW);
    if (!check.empty()) {
        // The check window names itself too while the manager that made it still runs.
        auto self = ReadWindowProperty(m_display, static_cast<Window>(check[0]),
                                       m_atoms->netSupportingWmCheck, XA_WINDOW);
        // A manager that crashed can leave its property on the root window. If the root names
        // window 0x400005, that window must carry the same property with the same value; an empty
        // answer or another id means no manager is running.
        m_windowManager = !self.empty() && self[0] == check[0];
    }
    if (m_windowManager) {
        for (unsigned long atom :
             ReadWindowProperty(m_display, m_root, m_atoms->netSupported, XA_ATOM)) {
            m_wmMoveResize = m_wmMoveResize || atom == m_atoms->netWmMoveResize;
            m_wmAbove = m_wmAbove || atom == m_atoms->stateAbove;
        }
    }
    // A compositor announces itself by owning this selection, so it is enough to ask whether there
    // is an owner.
    m_compositor = XGetSelectionOwner(m_display, m_atoms->compositor) != None;
}

// Works in screen pixels throughout and converts to units at the very end. The result holds at
// least one monitor, and at least one is marked primary, which PlaceAround relies on.
std::vector<MonitorDesc> X11Driver::Monitors() {
    std::vector<MonitorDesc> monitors;
    if (m_randr) {
        int count = 0;
        XRRMonitorInfo* infos = XRRGetMonitors(m_display, m_root, True, &count);
        for (int i = 0; i < count; ++i) {
            const RECT area{infos[i].x, infos[i].y, infos[i].x + infos[i].width,
                            infos[i].y + infos[i].height};
            // The work area starts as the whole monitor and is narrowed below only if the manager
            // gives a usable one.
            monitors.push_back({area, area, infos[i].primary != 0});
        }
        if (infos)
            XRRFreeMonitors(infos);
    }
    // Without RandR, or when it lists nothing, the whole screen counts as one monitor.
    if (monitors.empty()) {
        const RECT area{0, 0, DisplayWidth(m_display, m_screen),
                        DisplayHeight(m_display, m_screen)};
        monitors.push_back({area, area, true});
    }
    if (std::none_of(monitors.begin(), monitors.end(), [](auto& m) { return m.primary; }))
        monitors.front().primary = true;

    // The manager's work area spans the desktop; each monitor gets its part of it.
    auto workarea = ReadWindowProperty(m_display, m_root, m_atoms->netWorkarea, XA_CARDINAL);
    auto desktop = ReadWindowProperty(m_display, m_root, m_atoms->netCurrentDesktop, XA_CARDINAL);
    // The property holds four numbers per desktop: x, y, width and height. Desktop 2 therefore has
    // entries 8 to 11 and needs at least 12 values.
    std::size_t index = desktop.empty() ? 0 : desktop[0];
    // Some managers publish fewer areas than there are desktops; the first one then serves for the
    // current desktop.
    if (workarea.size() < 4 * (index + 1))
        index = 0;
    // The manager is checked too, since the property can outlast the manager that set it.
    if (m_windowManager && workarea.size() >= 4 * (index + 1)) {
        const long x = static_cast<long>(workarea[4 * index]);
        const long y = static_cast<long>(workarea[4 * index + 1]);
        const RECT work{static_cast<LONG>(x), static_cast<LONG>(y),
                        static_cast<LONG>(x + static_cast<long>(workarea[4 * index + 2])),
                        static_cast<LONG>(y + static_cast<long>(workarea[4 * index + 3]))};
        for (auto& monitor : monitors) {
            // With monitors at 0 to 1920 and 1920 to 3840 and a work area from (0,30) to
            // (3840,1080), the parts are (0,30)-(1920,1080) and (1920,30)-(3840,1080).
            RECT part{std::max(monitor.monitor.left, work.left),
                      std::max(monitor.monitor.top, work.top),
                      std::min(monitor.monitor.right, work.right),
                      std::min(monitor.monitor.bottom, work.bottom)};
            // A monitor that the work area does not touch gives an empty or inverted rectangle and
            // keeps its full area.
            if (part.left < part.right && part.top < part.bottom)
                monitor.work = part;
        }
    }
    for (auto& monitor : monitors) {
        monitor.monitor = m_scale.ToUnits(monitor.monitor);
        monitor.work = m_scale.ToUnits(monitor.work);
    }
    return monitors;
}

POINT X11Driver::CursorPos() {
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // Only the root coordinates are used; the other results are there because Xlib requires
    // somewhere to write them.
    XQueryPointer(m_display, m_root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
    return m_scale.ToUnits(rootX, rootY);
}

void X11Driver::SetCursorPos(POINT units) {
    const POINT screen = m_scale.ToScreen(units);
    // With no source window the move is unconditional, and with the root as destination the
    // coordinates are absolute.
    XWarpPointer(m_display, None, m_root, 0, 0, 0, 0, screen.x, screen.y);
    XFlush(m_display);
}

// Each shape's cursor is created on first use and kept in m_cursors until the destructor frees it,
// so callers must not free what they get.
XId X11Driver::CursorFor(CursorShape shape) {
    auto it = m_cursors.find(shape);
    if (it != m_cursors.end())
        return it->second;
    // Also the fallback for a shape the switch does not name.
    unsigned int glyph = XC_left_ptr;
    switch (shape) {
    case CursorShape::Arrow:
        glyph = XC_left_ptr;
        break;
    case CursorShape::IBeam:
        glyph = XC_xterm;
        break;
    case CursorShape::Hand:
        glyph = XC_hand2;
        break;
    case CursorShape::Wait:
        glyph = XC_watch;
        break;
    case CursorShape::Cross:
        glyph = XC_crosshair;
        break;
    case CursorShape::SizeWE:
        glyph = XC_sb_h_double_arrow;
        break;
    case CursorShape::SizeNS:
        glyph = XC_sb_v_double_arrow;
        break;
    case CursorShape::SizeNWSE:
        // The X cursor font has no two-headed diagonal arrows, so the corner cursors take their
        // place.
        glyph = XC_bottom_right_corner;
        break;
    case CursorShape::SizeNESW:
        glyph = XC_bottom_left_corner;
        break;
    case CursorShape::SizeAll:
        glyph = XC_fleur;
        break;
    }
    return m_cursors.emplace(shape, XCreateFontCursor(m_display, glyph)).first->second;
}

void X11Driver::SetCursorShape(CursorShape shape) {
    // A repeated request for the same shape costs no traffic to the server.
    if (shape == m_cursorShape)
        return;
    m_cursorShape = shape;
    const XId cursor = CursorFor(shape);
    for (auto& [window, state] : m_windows)
        XDefineCursor(m_display, window, cursor);
    XFlush(m_display);
}

std::uint64_t X11Driver::NowMs() {
    return MonotonicMs();
}

void X11Driver::ReapChildren() {
    // WNOHANG returns 0 for a child that still runs, which stays in the list. Its pid means it has
    // just been reaped and -1 that there is nothing to wait for; both remove the entry.
    std::erase_if(m_children, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Empties the queue, including events that arrive while others are handled. True means at least
// one event reached HandleEvent, which makes Wait return to its caller.
bool X11Driver::DispatchPending() {
    bool handled = false;
    XFlush(m_display);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // The input method has to be open before XFilterEvent sees the key, or the first key typed
        // would pass it by.
        if (event.type == KeyPress || event.type == KeyRelease)
            OpenInputMethod();
        // The input method has consumed this event; handling it as well would enter the key twice.
        // It does not count as handled.
        if (XFilterEvent(&event, None))
            continue;
        HandleEvent(event);
        handled = true;
    }
    return handled;
}

// Sleeps until an event has been handled, the deadline has passed, or the accessibility bridge or
// save dialog calls for a return. Put-off work is done one piece at a time, each followed by
// another look at the queue, so that input does not wait behind all of it.
void X11Driver::Wait(std::optional<std::uint64_t> deadlineMs) {
    MapPendingWindows();
    ReapChildren();
    m_clipboard->ExpireTransfers();
    for (;;) {
        if (DispatchPending())
            return;
        if (m_shown && !m_inputMethod.Tried()) {
            OpenInputMethod(); // idle with the first frame on the screen
            continue;
        }
        if (m_shown && SetPendingIcons())
            continue;
        if (m_shown && !m_accessibilityTried) {
            StartAccessibility();
            continue;
        }
        if (RefreshStaleBackdrops())
            continue;
        // For poll, -1 means no time limit.
        int timeout = -1;
        if (deadlineMs) {
            const std::uint64_t now = NowMs();
            if (now >= *deadlineMs)
                return;
            // Clamped because poll takes an int. With the deadline at 5000 and the clock at 4200
            // this gives 800.
            timeout = static_cast<int>(std::min<std::uint64_t>(*deadlineMs - now, INT_MAX));
        }
        // Neither a stalled transfer nor an ended child shows up on the connection, so the sleep
        // is cut to a second to look after them. No limit becomes 1000, while 300 stays 300.
        if (m_clipboard->HasTransfers() || !m_children.empty())
            timeout = timeout < 0 ? 1000 : std::min(timeout, 1000);
        std::vector<pollfd> fds{{ConnectionNumber(m_display), POLLIN, 0}};
        if (m_saveDialog)
            m_saveDialog->AddPollFds(fds, timeout);
        // Decided once per round, so that AfterPoll is called on the bridge only if its
        // descriptors were added to this very list.
        const bool bridgePolls = m_accessibility && !(m_saveDialog && m_saveDialog->IteratesGlib());
        if (bridgePolls)
            m_accessibility->AddPollFds(fds, timeout);
        const int ready = poll(fds.data(), fds.size(), timeout);
        // What assistive technology asked for may have queued messages.
        if (bridgePolls && m_accessibility->AfterPoll(fds))
            return;
        // The dialog's end wakes the loop that runs beside it.
        if (m_saveDialog && m_saveDialog->AfterPoll(fds))
            return;
        // Running out of time need not mean the deadline: it may be the one-second wake-up from
        // above. The clock decides, and otherwise the loop goes round with a new timeout.
        if (ready == 0) {
            ReapChildren();
            m_clipboard->ExpireTransfers();
            if (deadlineMs && NowMs() >= *deadlineMs)
                return;
        }
        // An interrupting signal only means another round. Any other failure returns, since it
        // would likely repeat at once and keep the loop spinning.
        if (ready < 0 && errno != EINTR)
            return;
    }
}

namespace {
// Runs inside XCheckIfEvent, where the predicate must not call Xlib functions; the caller's match
// function is bound by that as well.
Bool MatchEvent(Display*, XEvent* event, XPointer context) {
    auto* matcher = reinterpret_cast<EventMatcher*>(context);
    return matcher->match(*event, matcher->context) ? True : False;
}
// Clipboard traffic is answered even while something else is awaited, so that two programs
// waiting on each other never lock up; exposed windows show their pixels again meanwhile.
Bool MatchClipboardTraffic(Display*, XEvent* event, XPointer context) {
    auto* driver = reinterpret_cast<X11Driver*>(context);
    // Everything else stays in the queue in its order, for DispatchPending to handle later.
    return event->type == SelectionRequest || event->type == Expose ||
           (event->type == PropertyNotify && driver->IsTransferProperty(*event));
}
} // namespace

// Takes the first matching event out of the queue, wherever it stands, and leaves the others for
// the main loop. Clipboard traffic and Expose are handled before the caller's predicate is tried,
// so a wait for those kinds of event can miss them.
bool X11Driver::WaitForEvent(bool (*match)(const XEvent&, void*), void* context, int timeoutMs,
                             XEvent& out) {
    MapPendingWindows();
    EventMatcher matcher{match, context, this};
    // A negative timeout counts as 0. The queue is still searched once before the deadline is
    // tested, so an event already there is found.
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(timeoutMs, 0));
    XFlush(m_display);
    for (;;) {
        XEvent traffic;
        while (XCheckIfEvent(m_display, &traffic, MatchClipboardTraffic,
                             reinterpret_cast<XPointer>(this)))
            HandleEvent(traffic);
        if (XCheckIfEvent(m_display, &out, MatchEvent, reinterpret_cast<XPointer>(&matcher)))
            return true;
        const std::uint64_t now = NowMs();
        if (now >= deadline)
            return false;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        const int ready = poll(&connection, 1, static_cast<int>(deadline - now));
        // Moves what has arrived into Xlib's queue without taking an event out, so that the next
        // round can search it.
        if (ready > 0)
            XEventsQueued(m_display, QueuedAfterReading);
        else if (ready < 0 && errno != EINTR)
            return false;
        XFlush(m_display);
    }
}

// Tells whether a matching event is waiting, without removing it. The match function runs inside
// XCheckIfEvent and must not call Xlib functions.
bool X11Driver::IsQueued(bool (*match)(const XEvent&, void*), void* context) {
    struct Scan {
        bool (*match)(const XEvent&, void*);
        void* context;
        bool found;
    } scan{match, context, false};
    XEvent unused;
    // The predicate never accepts, so the queue stays as it is; it only looks.
    XCheckIfEvent(
        m_display, &unused,
        [](Display*, XEvent* event, XPointer pointer) -> Bool {
            auto* s = reinterpret_cast<Scan*>(pointer);
            // The scan goes on after a hit, so the flag is only ever set and never cleared by a
            // later event.
            if (s->match(*event, s->context))
                s->found = true;
            return False;
        },
        reinterpret_cast<XPointer>(&scan));
    return scan.found;
}

// Message boxes see each event first, then the root window's handling, and only what both decline
// goes through the table. Types without a row are dropped.
void X11Driver::HandleEvent(XEvent& event) {
    if (m_messageBoxes->OnEvent(event) || HandleRootEvent(event))
        return;
    using Handler = void (X11Driver::*)(const XEvent&);
    struct Route {
        int type;
        Handler handle;
    };
    // Every type that needs handling must have a row here; related types share a handler, which
    // tells them apart by event.type.
    static constexpr Route kRoutes[] = {
        {Expose, &X11Driver::HandleExpose},
        {ConfigureNotify, &X11Driver::HandleConfigure},
        {DestroyNotify, &X11Driver::HandleDestroy},
        {MapNotify, &X11Driver::HandleMapping},
        {UnmapNotify, &X11Driver::HandleMapping},
        {ReparentNotify, &X11Driver::HandleMapping},
        {PropertyNotify, &X11Driver::HandleProperty},
        {ClientMessage, &X11Driver::HandleClientMessage},
        {KeyPress, &X11Driver::HandleKey},
        {KeyRelease, &X11Driver::HandleKey},
        {ButtonPress, &X11Driver::HandleButton},
        {ButtonRelease, &X11Driver::HandleButton},
        {MotionNotify, &X11Driver::HandleMotion},
        {EnterNotify, &X11Driver::HandleCrossing},
        {LeaveNotify, &X11Driver::HandleCrossing},
        {FocusIn, &X11Driver::HandleFocus},
        {FocusOut, &X11Driver::HandleFocus},
        {SelectionRequest, &X11Driver::HandleSelection},
        {SelectionClear, &X11Driver::HandleSelection},
        {SelectionNotify, &X11Driver::HandleSelection},
        {MappingNotify, &X11Driver::HandleKeyboardMapping},
    };
    for (const Route& route : kRoutes) {
        if (route.type == event.type) {
            (this->*route.handle)(event);
            return;
        }
    }
}

// The screen's configuration, and other programs' windows coming and going.
bool X11Driver::HandleRootEvent(XEvent& event) {
    if (m_randr && event.type == m_randrEvent + RRScreenChangeNotify) {
        // Xlib's own record of the screen size must be updated before the host is told, because
        // Monitors may fall back on DisplayWidth and DisplayHeight.
        XRRUpdateConfiguration(&event);
        host::MonitorsChanged();
        return true;
    }
    // In structure events this field is the window the event was reported on, while the window
    // that changed has a field of its own. A window of ours can thus be reported twice, once here
    // through the root and once on itself.
    if (event.xany.window != m_root)
        return false;
    if (event.type == MapNotify || event.type == ConfigureNotify) {
        const Window changed =
            event.type == MapNotify ? event.xmap.window : event.xconfigure.window;
        // Without a manager nothing else keeps topmost windows above those of other programs. Our
        // own windows are left out because raising them produces ConfigureNotify events too, which
        // would set off the next raise without end.
        if (!m_windowManager && !Owns(changed) && !m_messageBoxes->IsMessageBox(changed) &&
            !m_saveDialog->IsDialogWindow(changed))
            RaiseTopmost();
        m_saveDialog->OnEvent(event);
        MarkBackdropsStaleAround(changed);
        return true;
    }
    if (event.type == UnmapNotify || event.type == DestroyNotify) {
        // The server may give the id to a new window later, which must not inherit the mark of a
        // silent owner.
        if (event.type == DestroyNotify)
            m_clipboard->ForgetSilentOwner(event.xdestroywindow.window);
        m_saveDialog->OnEvent(event);
        MarkBackdropsStaleAround(event.type == UnmapNotify ? event.xunmap.window
                                                           : event.xdestroywindow.window);
        return true;
    }
    // Other root events, such as property changes, go on to the table in HandleEvent.
    return false;
}

// A window beneath a blended one came, went or moved; where it was is not known once it has
// gone, so every blended window is drawn again.
void X11Driver::MarkBackdropsStaleAround(XId changed) {
    // A blended window of our own changing marks nothing. Another program's window is not in
    // m_windows, so it is not found and does count.
    if (const XWindow* window = Find(changed); window != nullptr && window->blended)
        return;
    // Halved limits cover any real position and still let the width be computed: 1073741823 +
    // 1073741824 is exactly INT_MAX, where the full range would overflow.
    MarkBackdropsStale({INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}, true);
}

void X11Driver::HandleExpose(const XEvent& event) {
    if (XWindow* window = Find(event.xexpose.window))
        OnExpose(*window, event);
}

void X11Driver::HandleConfigure(const XEvent& event) {
    if (XWindow* window = Find(event.xconfigure.window))
        OnConfigure(*window, event);
}

// Destruction can be reported on the window itself and on its parent; only the report on the
// window itself counts here.
void X11Driver::HandleDestroy(const XEvent& event) {
    // Ours that we destroy are forgotten before the server reports it.
    if (XWindow* window = Find(event.xdestroywindow.window);
        window != nullptr && event.xdestroywindow.event == event.xdestroywindow.window)
        OnDestroyed(*window);
}

void X11Driver::HandleMapping(const XEvent& event) {
    if (XWindow* window = Find(event.xany.window))
        OnMapping(*window, event);
}

// The order decides who gets the change: the root's properties first, then a transfer in progress,
// then our own windows. What is left may concern the save dialog.
void X11Driver::HandleProperty(const XEvent& event) {
    if (event.xproperty.window == m_root) {
        if (event.xproperty.atom == m_atoms->netSupportingWmCheck ||
            event.xproperty.atom == m_atoms->netSupported)
            RefreshWindowManager();
        // Both feed the work areas that Monitors computes, so the host has to ask again.
        if (event.xproperty.atom == m_atoms->netWorkarea ||
            event.xproperty.atom == m_atoms->netCurrentDesktop)
            host::MonitorsChanged();
        m_saveDialog->OnEvent(event);
    } else if (IsTransferProperty(event)) {
        m_clipboard->OnIncrProperty(event);
    } else if (XWindow* window = Find(event.xproperty.window)) {
        if (event.xproperty.atom == m_atoms->wmState)
            OnWmState(*window, event);
        else if (event.xproperty.atom == m_atoms->netWmState)
            OnNetWmState(*window, event);
    } else {
        m_saveDialog->OnEvent(event);
    }
}

void X11Driver::HandleClientMessage(const XEvent& event) {
    if (XWindow* window = Find(event.xclient.window))
        OnClientMessage(*window, event);
}

void X11Driver::HandleKey(const XEvent& event) {
    XEvent key = event;
    if (XWindow* window = Find(key.xkey.window))
        OnKey(*window, key);
}

void X11Driver::HandleButton(const XEvent& event) {
    // Stored before the click is handled, because the clipboard shares this variable and stamps
    // selections with it. Something copied in response to the click then carries the click's time.
    m_lastTime = event.xbutton.time;
    if (XWindow* window = Find(event.xbutton.window))
        OnButton(*window, event);
}

void X11Driver::HandleMotion(const XEvent& event) {
    // Only the latest position matters.
    XEvent latest = event;
    // Each call overwrites latest with the next queued motion of this window. With 10, 14 and 20
    // waiting, the host hears only of 20.
    while (XCheckTypedWindowEvent(m_display, event.xmotion.window, MotionNotify, &latest)) {
    }
    m_lastTime = latest.xmotion.time;
    if (Find(latest.xmotion.window))
        host::MouseMove(m_scale.ToUnits(latest.xmotion.x_root, latest.xmotion.y_root));
}

void X11Driver::HandleCrossing(const XEvent& event) {
    if (Find(event.xcrossing.window))
        OnCrossing(event);
}

void X11Driver::HandleFocus(const XEvent& event) {
    if (XWindow* window = Find(event.xfocus.window))
        OnFocus(*window, event);
}

void X11Driver::HandleSelection(const XEvent& event) {
    // The table sends just three selection types here, so the last branch is SelectionNotify.
    if (event.type == SelectionRequest)
        m_clipboard->OnSelectionRequest(event);
    else if (event.type == SelectionClear)
        m_clipboard->OnSelectionClear(event);
    else
        m_clipboard->OnSelectionNotify(event);
}

void X11Driver::HandleKeyboardMapping(const XEvent& event) {
    // Xlib wants a pointer it may write through, hence the copy of the const event.
    XMappingEvent mapping = event.xmapping;
    // Without this Xlib would go on translating keys with its cached copy of the old layout.
    XRefreshKeyboardMapping(&mapping);
}

void X11Driver::OnClientMessage(XWindow& window, const XEvent& event) {
    // The drop target goes first, as drag and drop also speaks through client messages but not
    // through WM_PROTOCOLS.
    if (m_dropTarget.OnMessage(window.window, window.hwnd, event))
        return;
    // Only with format 32 does the data consist of the longs read below.
    if (event.xclient.message_type != m_atoms->wmProtocols || event.xclient.format != 32)
        return;
    const auto protocol = static_cast<XId>(event.xclient.data.l[0]);
    if (protocol == m_atoms->wmDeleteWindow) {
        // Nothing is destroyed here; the host is only told that closing was asked for.
        host::CloseRequested(window.hwnd);
    } else if (protocol == m_atoms->netWmPing) {
        // The manager pings to learn whether the program still responds. The answer is the same
        // message, data included, sent back to the root window.
        XEvent reply = event;
        reply.xclient.window = m_root;
        XSendEvent(m_display, m_root, False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &reply);
        XFlush(m_display);
    }
}

int X11Driver::OpenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                              UINT type) {
    return m_messageBoxes->Open(owner, text, caption, type);
}

std::optional<int> X11Driver::MessageBoxEnded(int box) {
    return m_messageBoxes->Ended(box);
}

void X11Driver::CloseMessageBox(int box) {
    m_messageBoxes->Close(box);
}

// Message boxes take precedence; the save dialog is raised only when there was no box to raise.
void X11Driver::RaiseModalDialog() {
    if (!m_messageBoxes->RaiseNewest())
        m_saveDialog->Raise();
}

XId X11Driver::OwnerWindow(HWND owner) {
    const XWindow* window = Find(owner);
    return window ? window->window : 0;
}

// Returns screen pixels: a window's bounds are stored that way, while the monitors come in units
// and are converted back. An owner that is missing or not mapped gives the primary monitor's work
// area.
RECT X11Driver::PlaceAround(HWND owner) {
    const XWindow* ownerWindow = owner ? Find(owner) : nullptr;
    if (ownerWindow && ownerWindow->mapped)
        return ownerWindow->bounds;
    auto monitors = Monitors();
    auto primary = std::find_if(monitors.begin(), monitors.end(),
                                [](const MonitorDesc& m) { return m.primary; });
    return m_scale.ToScreen(primary != monitors.end() ? primary->work : monitors.front().work);
}

void X11Driver::ExitProcess(UINT code) {
    // Comes first because it needs the connection and because its outcome decides whether a
    // process of our own has to serve the clipboard.
    const bool handed = HandClipboardToManager();
    // Sends all buffered requests before a possible fork, which would otherwise copy them into
    // both processes.
    XSync(m_display, False);
    // The _Exit below flushes nothing, and a fork would duplicate text still in the buffers.
    std::fflush(nullptr);
    // What the program copied stays on the clipboard after it ends, as on the system it comes
    // from: served by a process of its own where no manager took it.
    if (!handed && m_clipboard->OwnsClipboard() && ServeClipboardInBackground())
        std::_Exit(static_cast<int>(code)); // the connection is the server's now
    // Reached when a manager took the clipboard, when the program does not own it, or when no
    // child could be started. Unlike _Exit this runs the usual exit handlers.
    std::exit(static_cast<int>(code));
}

} // namespace x11

// Returns null on failure, with the reason in error where the caller passed one.
std::unique_ptr<Driver> CreateX11Driver(const X11Program& program, std::string* error) {
    const char* name = std::getenv("DISPLAY");
    // Checked ahead of XOpenDisplay so that a missing display gets a message of its own; an empty
    // value counts as unset.
    if (name == nullptr || *name == '\0') {
        if (error)
            *error = "no X display: DISPLAY is not set";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        if (error)
            *error = std::string("cannot open the X display \"") + name + "\"";
        return nullptr;
    }
    // Must come before Initialise, whose handler for a lost connection prints this name.
    x11::ProgramName() = program.instanceName;
    // From here the driver owns the connection, so a failed Initialise closes it through the
    // destructor.
    auto driver = std::make_unique<x11::X11Driver>(display, program);
    if (!x11::Initialise(*driver, error))
        return nullptr;
    return driver;
}

} // namespace win32
