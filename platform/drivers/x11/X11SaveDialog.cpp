// The desktop's save dialog: the portal first, zenity where no portal answers; its windows
// found by their transient-for chain to the owner, kept above the owner and given the keyboard.
#include "platform/drivers/x11/X11SaveDialog.h"
#include "platform/core/Log.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace win32::x11 {

namespace {

// The list comes in stacking order, which KeepAbove relies on when it compares positions; it is
// empty when the query fails.
std::vector<XId> RootChildren(Display* display, XId root) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<XId> result;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
        result.assign(children, children + count); // bottom to top
        XFree(children);
    }
    return result;
}

// 0 stands for a window without the hint, which BelongsToDialog treats as naming no owner.
XId TransientFor(Display* display, XId window) {
    Window owner = 0;
    return XGetTransientForHint(display, window, &owner) != 0 ? owner : 0;
}

// Fills attributes as well, for callers that go on to look at them; they hold the window's data
// only where the query succeeded.
bool Viewable(Display* display, XId window, XWindowAttributes& attributes) {
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

} // namespace

// The atoms are interned once, and created where no client has named them yet, so that events can
// be compared with them without another round trip.
SaveDialog::SaveDialog(Display* display, std::function<bool(XId)> owns, int scale)
    : m_display(display), m_owns(std::move(owns)), m_root(DefaultRootWindow(display)),
      m_clientList(XInternAtom(display, "_NET_CLIENT_LIST", False)),
      m_netWmState(XInternAtom(display, "_NET_WM_STATE", False)),
      m_stateAbove(XInternAtom(display, "_NET_WM_STATE_ABOVE", False)),
      m_activeWindow(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      m_netWmPid(XInternAtom(display, "_NET_WM_PID", False)), m_zenity(scale) {}

SaveDialog::~SaveDialog() = default;

// Starts the portal or zenity and returns at once. From then on AddPollFds and AfterPoll carry the
// dialog forward, OnEvent finds its windows, and Ended hands over the result. What an earlier
// dialog left is cleared first, so that an old result or window cannot count for this one. False
// means that neither chooser started.
bool SaveDialog::Open(const SaveDialogRequest& request, XId owner, bool ownerAbove,
                      bool windowManager) {
    m_request = request;
    m_owner = owner;
    m_ownerAbove = ownerAbove;
    m_windowManager = windowManager;
    m_closing = false;
    m_windows.clear();
    m_result.reset();
    // The portal takes its parent window as "x11:" and the id in hexadecimal: 0x3a00007 becomes
    // "x11:3a00007". Without an owner there is no window to name, and zenity is used directly.
    char parent[32];
    std::snprintf(parent, sizeof parent, "x11:%lx", owner);
    if (owner != 0 && m_portal.Start(request, parent)) {
        m_stage = Stage::Portal;
        return true;
    }
    return StartZenity();
}

// Called from Open and again from AfterPoll after the portal, so it works from the request and
// owner kept in the members.
bool SaveDialog::StartZenity() {
    if (m_zenity.Start(m_request, m_owner, DisplayString(m_display), m_portal.BusSilent())) {
        m_stage = Stage::Zenity;
        return true;
    }
    log::Info("save dialog", "zenity could not be started");
    m_stage = Stage::Idle;
    return false;
}

// The stage goes to Idle first of all, so OnEvent ignores what still arrives from the windows.
// Selecting no events ends only our own interest in them; other clients' selections stay. The
// result waits in m_result for Ended.
void SaveDialog::Finish(const SaveDialogResult& result) {
    m_stage = Stage::Idle;
    m_windows.clear();
    for (XId window : m_watched)
        XSelectInput(m_display, window, NoEventMask);
    m_watched.clear();
    m_result = result;
}

// Hands the result over once; a second call gets nothing until another dialog has ended.
std::optional<SaveDialogResult> SaveDialog::Ended() {
    return std::exchange(m_result, std::nullopt);
}

void SaveDialog::Close() {
    // Keeps AfterPoll from opening zenity in place of a portal dialog that the program itself has
    // closed.
    m_closing = true;
    if (m_stage == Stage::Portal)
        m_portal.Close();
    else if (m_stage == Stage::Zenity)
        m_zenity.Close();
    // A portal that has its result at once is finished here, and the dialog is then no longer open
    // on return. Zenity has only been sent a signal; its end is seen in AfterPoll when its output
    // closes.
    if (m_stage == Stage::Portal)
        if (auto result = m_portal.Ended())
            Finish(*result);
}

// Only the chooser in use adds descriptors. AfterPoll needs the same vector afterwards, since
// zenity's chooser remembers its index in it.
void SaveDialog::AddPollFds(std::vector<pollfd>& fds, int& timeoutMs) {
    if (m_stage == Stage::Portal)
        m_portal.AddPollFds(fds, timeoutMs);
    else if (m_stage == Stage::Zenity)
        m_zenity.AddPollFds(fds, timeoutMs);
}

bool SaveDialog::AfterPoll(const std::vector<pollfd>& fds) {
    if (m_stage == Stage::Portal) {
        m_portal.AfterPoll(fds);
        auto result = m_portal.Ended();
        if (!result)
            return false;
        // A bus without a portal that shows file choosers, or a portal whose backend ended the
        // request before any chooser appeared: GTK's chooser through zenity.
        const bool neverShown = result->end == SaveDialogEnd::Cancelled &&
                                m_portal.EndedOtherWay() && m_windows.empty();
        if ((result->end == SaveDialogEnd::Unavailable || neverShown) && !m_closing) {
            log::Info("save dialog", "the portal showed no chooser: zenity's is tried");
            // With zenity running the dialog goes on, so the caller is not told of an end. If it
            // does not start, the portal's own result is the one reported.
            if (StartZenity())
                return false;
        }
        Finish(*result);
        return true;
    }
    if (m_stage == Stage::Zenity) {
        m_zenity.AfterPoll(fds);
        if (auto result = m_zenity.Ended()) {
            Finish(*result);
            return true;
        }
    }
    return false;
}

bool SaveDialog::IsDialogWindow(XId window) const {
    return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

void SaveDialog::OnEvent(const XEvent& event) {
    if (m_stage == Stage::Idle)
        return;
    switch (event.type) {
    case MapNotify:
    case UnmapNotify:
    case DestroyNotify:
        Scan();
        break;
    // Moving or restacking changes no ownership, so no scan is needed, but without a manager the
    // order is still checked below.
    case ConfigureNotify:
        break;
    case PropertyNotify:
        // GTK may name the owner only after its window is mapped.
        if (event.xproperty.atom != m_clientList && event.xproperty.atom != XA_WM_TRANSIENT_FOR)
            return;
        Scan();
        break;
    default:
        return;
    }
    if (!m_windowManager)
        KeepAbove();
}

// The dialog's windows: other programs' windows transient for the owner, or for one of them
// (the chooser's replace question is transient for the chooser).
void SaveDialog::Scan() {
    // A manager usually reparents windows into its frames, so the root's children would not be the
    // programs' own windows; its client list names those. Without a manager the visible children
    // of the root serve, less the override-redirect ones, such as menus and tooltips.
    std::vector<XId> candidates;
    if (m_windowManager)
        candidates = ReadWindowProperty(m_display, m_root, m_clientList, XA_WINDOW);
    else
        for (XId child : RootChildren(m_display, m_root)) {
            XWindowAttributes attributes{};
            if (Viewable(m_display, child, attributes) && !attributes.override_redirect)
                candidates.push_back(child);
        }
    // Counted before the removal and compared before anything is adopted, so that a new window
    // cannot hide the loss of another.
    const std::size_t before = m_windows.size();
    std::erase_if(m_windows, [&](XId window) {
        return std::find(candidates.begin(), candidates.end(), window) == candidates.end();
    });
    const bool lost = m_windows.size() != before;
    // Passes repeat until one adopts nothing, because a window may be listed before the one it
    // belongs to. With a question listed ahead of its chooser, the first pass adopts the chooser,
    // the second the question, and the third ends the loop.
    bool found = true;
    while (found) {
        found = false;
        for (XId candidate : candidates) {
            if (IsDialogWindow(candidate) || m_owns(candidate))
                continue;
            // Property events are selected before the hint is read: a hint set after the reading
            // then brings a PropertyNotify and another scan, instead of going unnoticed.
            if (std::find(m_watched.begin(), m_watched.end(), candidate) == m_watched.end()) {
                XSelectInput(m_display, candidate, PropertyChangeMask);
                m_watched.push_back(candidate);
            }
            if (BelongsToDialog(candidate)) {
                Adopt(candidate);
                found = true;
            }
        }
    }
    // When the replace question closes, the keyboard goes to the chooser that remains.
    if (lost && !m_windowManager)
        FocusNewest();
}

bool SaveDialog::BelongsToDialog(XId window) {
    const XId owner = TransientFor(m_display, window);
    if (owner != 0 && (owner == m_owner || IsDialogWindow(owner)))
        return true;
    // zenity names the window it attaches to, but GTK leaves the chooser transient for nothing.
    if (m_stage != Stage::Zenity || owner != 0)
        return false;
    const auto pid = ReadWindowProperty(m_display, window, m_netWmPid, XA_CARDINAL);
    if (pid.empty() || static_cast<int>(pid[0]) != m_zenity.Pid())
        return false;
    // The hint ties the chooser to the owner for the window manager, and Adopt reads it back to
    // find the window to centre over.
    XSetTransientForHint(m_display, window, m_owner);
    return true;
}

void SaveDialog::Adopt(XId window) {
    m_windows.push_back(window);
    if (m_windowManager) {
        // Owned windows of a window in the topmost band are in that band too.
        if (!m_ownerAbove)
            return;
        // The state of a mapped window is changed by asking the manager through a message to the
        // root, not by writing the property.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_netWmState;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // add
        event.xclient.data.l[1] = static_cast<long>(m_stateAbove);
        // The source of the request: 1 is an ordinary application.
        event.xclient.data.l[3] = 1;
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XFlush(m_display);
        return;
    }
    // Nobody places it: over the window it belongs to, as a manager would.
    XWindowAttributes self{};
    XWindowAttributes over{};
    const XId parent = TransientFor(m_display, window);
    if (XGetWindowAttributes(m_display, window, &self) != 0 &&
        XGetWindowAttributes(m_display, parent, &over) != 0) {
        Window child = 0;
        int x = 0;
        int y = 0;
        // A window's own x and y are relative to its parent, so its origin is translated to the
        // root's coordinates.
        XTranslateCoordinates(m_display, parent, m_root, 0, 0, &x, &y, &child);
        // On the screen, even where the window it belongs to is partly off it.
        const int screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
        const int screenHeight = DisplayHeight(m_display, DefaultScreen(m_display));
        // A 600 pixel dialog over a 400 pixel owner at 1700 would start at 1600; on a 1920 pixel
        // screen it is moved back to 1320. One larger than the screen starts at 0, which keeps its
        // top left corner visible.
        x = std::max(0, std::min(x + (over.width - self.width) / 2, screenWidth - self.width));
        y = std::max(0, std::min(y + (over.height - self.height) / 2, screenHeight - self.height));
        XMoveWindow(m_display, window, x, y);
    }
    FocusNewest();
}

// Without a manager: the dialog's windows above the owner, in their order.
void SaveDialog::KeepAbove() {
    if (m_windows.empty())
        return;
    const std::vector<XId> order = RootChildren(m_display, m_root);
    const auto position = [&](XId window) {
        return std::find(order.begin(), order.end(), window) - order.begin();
    };
    const auto owner = position(m_owner);
    bool covered = false;
    // Each window must stand above the owner and above the window adopted before it. With the
    // owner at 3, the chooser at 5 and its question at 4, the question is covered.
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        const auto at = position(m_windows[i]);
        covered = covered || at < owner || (i > 0 && at < position(m_windows[i - 1]));
    }
    // Raising windows causes ConfigureNotify events, which lead back here through OnEvent; doing
    // nothing when the order is right ends that circle.
    if (!covered)
        return;
    // Oldest first, so that the newest ends on top.
    for (XId window : m_windows)
        XRaiseWindow(m_display, window);
    XFlush(m_display);
}

void SaveDialog::FocusNewest() {
    if (m_windows.empty())
        return;
    KeepAbove();
    XWindowAttributes attributes{};
    // The X server answers a focus request for a window that is not viewable with an error.
    if (Viewable(m_display, m_windows.back(), attributes))
        XSetInputFocus(m_display, m_windows.back(), RevertToParent, CurrentTime);
    XFlush(m_display);
}

void SaveDialog::Raise() {
    if (m_stage == Stage::Idle || m_windows.empty())
        return;
    // Raised whatever the order: KeepAbove looks only at the owner and the dialog, and would leave
    // both under another program's window.
    if (!m_windowManager) {
        for (XId window : m_windows)
            XRaiseWindow(m_display, window);
        FocusNewest();
        return;
    }
    // Under a manager, stacking and focus are its decision, so it is asked to activate the newest
    // window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_windows.back();
    event.xclient.message_type = m_activeWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // on the user's behalf: the click on the owner
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

} // namespace win32::x11
