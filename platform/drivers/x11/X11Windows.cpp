// The x11 driver's windows: one X window per top-level window, its hints, states and pixels.
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11Driver.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <unistd.h>

namespace win32::x11 {
namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | PropertyChangeMask |
                            FocusChangeMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask;

// How long a hide may take to reach the screen before we go on regardless.
constexpr int kUnmapWaitMs = 300;
// How long a compositor takes to show a change on the screen.
constexpr int kCompositorFrameMs = 30;

bool IsPopupStyle(const WindowDesc& desc) {
    return (desc.style & WS_POPUP) != 0 && (desc.exStyle & WS_EX_TOOLWINDOW) != 0;
}

bool TakesFocus(const WindowDesc& desc) {
    return (desc.exStyle & WS_EX_NOACTIVATE) == 0;
}

// The _MOTIF_WM_HINTS layout: flags, functions, decorations, input mode, status.
struct MotifHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long kMotifDecorationsFlag = 2;

RECT Clip(const RECT& area, int width, int height) {
    return {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
            std::min<LONG>(area.right, width), std::min<LONG>(area.bottom, height)};
}

struct WindowEvent {
    Window window;
    int type;
    XId atom;
    // Only events that followed this request count: older ones (of a reparenting, say) may
    // still wait in the queue.
    unsigned long sinceSerial = 0;
};

bool MatchWindowEvent(const XEvent& event, void* context) {
    const auto* wanted = static_cast<WindowEvent*>(context);
    if (event.xany.window != wanted->window || event.xany.serial < wanted->sinceSerial)
        return false;
    if (wanted->type == PropertyNotify)
        return event.type == PropertyNotify && event.xproperty.atom == wanted->atom;
    return event.type == wanted->type;
}

} // namespace

bool X11Driver::KeepsAbove(const WindowDesc& desc) {
    // Without a manager the driver restacks itself; popups are never managed.
    return !m_windowManager || IsPopupStyle(desc) || m_wmAbove;
}

bool X11Driver::IsManaged(const XWindow& window) const {
    return m_windowManager && !window.overrideRedirect;
}

// The X window for a new window's state, with the visual its alpha asks for; 0 on failure.
XId X11Driver::CreateXWindow(XWindow& state) {
    Visual* visual = state.argb ? static_cast<Visual*>(const_cast<void*>(m_argbVisual))
                                : DefaultVisual(m_display, m_screen);
    const int depth = state.argb ? 32 : DefaultDepth(m_display, m_screen);

    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBorderPixel | CWOverrideRedirect | CWBackPixmap;
    attributes.event_mask = kEventMask;
    attributes.border_pixel = 0;
    attributes.background_pixmap = None; // our pixels cover it; no flash of a background colour
    attributes.override_redirect = state.overrideRedirect ? True : False;
    if (state.argb) {
        state.colormap = XCreateColormap(m_display, m_root, visual, AllocNone);
        attributes.colormap = state.colormap;
        mask |= CWColormap;
    }
    const XGeometry geometry = GeometryOf(state.bounds);
    return XCreateWindow(m_display, m_root, geometry.x, geometry.y, geometry.width, geometry.height,
                         0, depth, InputOutput, visual, mask, &attributes);
}

// What names the window's program to the manager: its class, protocols, process and machine,
// and that the window draws its own frame.
void X11Driver::SetProgramProperties(XId window) {
    SetClassHint(window);
    Atom protocols[] = {m_atoms->wmDeleteWindow, m_atoms->netWmPing};
    XSetWMProtocols(m_display, window, protocols, 2);
    const long pid = getpid();
    XChangeProperty(m_display, window, m_atoms->netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(m_display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host),
                        static_cast<int>(std::strlen(host)));
    const MotifHints motif{kMotifDecorationsFlag, 0, 0, 0, 0};
    XChangeProperty(m_display, window, m_atoms->motifWmHints, m_atoms->motifWmHints, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&motif), 5);
}

void X11Driver::WindowCreated(const WindowDesc& desc) {
    m_compositor = XGetSelectionOwner(m_display, m_atoms->compositor) != None;

    XWindow state;
    state.hwnd = desc.hwnd;
    state.overrideRedirect = IsPopupStyle(desc);
    state.argb = m_compositor && m_argbVisual != nullptr;
    state.layered = desc.layered;
    state.opacity = desc.opacity;
    state.bounds = m_scale.ToScreen(desc.bounds);
    state.region = desc.region;
    state.topmost = desc.topmost;
    state.window = CreateXWindow(state);
    if (state.window == 0)
        return;
    state.gc = XCreateGC(m_display, state.window, 0, nullptr);
    SetProgramProperties(state.window);

    auto [it, inserted] = m_windows.emplace(state.window, state);
    m_byHandle[desc.hwnd] = state.window;
    XWindow& window = it->second;
    // Without a cursor of its own a window shows the root's, which may be any shape.
    XDefineCursor(m_display, window.window, CursorFor(m_cursorShape));
    ApplyTitle(window, desc);
    ApplyHints(window, desc);
    m_dropTarget.Apply(window.window, (desc.exStyle & WS_EX_ACCEPTFILES) != 0);
    // A large property, for the windows a taskbar shows: set once a window of ours is on the
    // screen, so that a manager does not read it before it maps the first one.
    window.iconPending = !window.overrideRedirect;
    CreateInputContext(window);
    ApplyShape(window);
    ApplyOpacity(window);
    if (desc.show != ShowState::Hidden)
        ApplyShow(window, desc);
    XFlush(m_display);
}

void X11Driver::WindowChanged(const WindowDesc& desc, unsigned changes) {
    XWindow* window = Find(desc.hwnd);
    if (window == nullptr)
        return;
    if (changes & kChangeTitle)
        ApplyTitle(*window, desc);
    const RECT bounds = m_scale.ToScreen(desc.bounds);
    const bool moved =
        (changes & kChangeBounds) != 0 && std::memcmp(&bounds, &window->bounds, sizeof bounds) != 0;
    // Hints describe the new bounds: a fixed size changes before the new size is asked for, or
    // the manager holds the window to the old one.
    if (moved)
        window->bounds = bounds;
    if (changes & (kChangeStyle | kChangeEnabled))
        ApplyHints(*window, desc);
    else if (moved && (desc.style & WS_THICKFRAME) == 0)
        ApplySizeHints(*window, desc);
    if (changes & kChangeStyle)
        m_dropTarget.Apply(window->window, (desc.exStyle & WS_EX_ACCEPTFILES) != 0);
    // Before the new bounds: the manager keeps the size it had before maximising for restoring.
    if (changes & kChangeShow)
        ApplyMaximizedState(*window, desc);
    if (moved) {
        const bool blended = window->blended && window->mapped && !window->mapPending;
        if (blended)
            CaptureBackdrop(*window, bounds); // before it leaves the place it covers now
        window->lastConfigureSerial = NextRequest(m_display);
        const XGeometry geometry = GeometryOf(bounds);
        XMoveResizeWindow(m_display, window->window, geometry.x, geometry.y, geometry.width,
                          geometry.height);
        if (auto pixels = blended ? host::WindowPixels(window->hwnd) : std::nullopt)
            PresentPixels(*window, *pixels, {0, 0, pixels->width, pixels->height});
    }
    if (changes & (kChangeRegion | kChangeAlpha | kChangeStyle)) {
        window->region = desc.region;
        window->layered = desc.layered;
        window->opacity = desc.opacity;
        ApplyShape(*window);
        ApplyOpacity(*window);
    }
    if (changes & kChangeZOrder) {
        if (window->topmost != desc.topmost) {
            window->topmost = desc.topmost;
            ApplyTopmostState(*window);
        }
        Restack();
    }
    if (changes & kChangeShow)
        ApplyShow(*window, desc);
    XFlush(m_display);
}

void X11Driver::DestroyXWindow(XWindow& window) {
    if (window.inputContext)
        XDestroyIC(window.inputContext);
    if (window.gc)
        XFreeGC(m_display, window.gc);
    if (!window.destroyedOutside) // its id may belong to a new window of ours by now
        XDestroyWindow(m_display, window.window);
    if (window.colormap)
        XFreeColormap(m_display, window.colormap);
}

void X11Driver::WindowDestroyed(HWND hwnd) {
    XWindow* window = Find(hwnd);
    if (window == nullptr)
        return;
    if (window->mapped && !window->destroyedOutside)
        HideAndWait(*window);
    if (m_captured == hwnd)
        CaptureChanged(nullptr);
    if (m_pendingFocus == hwnd)
        m_pendingFocus = nullptr;
    const XId id = window->window;
    DestroyXWindow(*window);
    m_windows.erase(id);
    m_byHandle.erase(hwnd);
    UpdatePopupGrab();
    XFlush(m_display);
}

void X11Driver::ApplyTitle(XWindow& window, const WindowDesc& desc) {
    const std::string title = ToUtf8(desc.title);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    const int size = static_cast<int>(title.size());
    for (XId property : {m_atoms->netWmName, m_atoms->netWmIconName})
        XChangeProperty(m_display, window.window, property, m_atoms->utf8String, 8, PropModeReplace,
                        bytes, size);
    // Older tools read WM_NAME; UTF8_STRING there is what most programs write today.
    XChangeProperty(m_display, window.window, XA_WM_NAME, m_atoms->utf8String, 8, PropModeReplace,
                    bytes, size);
}

void X11Driver::ApplyHints(XWindow& window, const WindowDesc& desc) {
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = TakesFocus(desc) ? True : False;
    hints.initial_state = NormalState;
    XSetWMHints(m_display, window.window, &hints);

    ApplySizeHints(window, desc);

    // A list in order of preference; managers take the first type they know. Tiling managers
    // (sway, i3) float a window that names the dialog type anywhere in it: a normal window opens
    // at its own size there too, and stays normal (resizable, in the taskbar) everywhere else.
    std::vector<Atom> types{m_atoms->typeNormal, m_atoms->typeDialog};
    if (window.overrideRedirect)
        types = {TakesFocus(desc) ? m_atoms->typePopupMenu : m_atoms->typeNotification};
    else if (desc.exStyle & WS_EX_TOOLWINDOW)
        types = {m_atoms->typeUtility};
    XChangeProperty(m_display, window.window, m_atoms->netWmWindowType, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(types.data()),
                    static_cast<int>(types.size()));

    XWindow* owner = desc.owner ? Find(desc.owner) : nullptr;
    if (owner)
        XSetTransientForHint(m_display, window.window, owner->window);
    else
        XDeleteProperty(m_display, window.window, XA_WM_TRANSIENT_FOR);

    // Owned and tool windows stay out of the taskbar, as they would on the system we imitate.
    window.skipTaskbar = (desc.exStyle & WS_EX_TOOLWINDOW) != 0 ||
                         (desc.owner != nullptr && (desc.exStyle & WS_EX_APPWINDOW) == 0);
    window.takesFocus = TakesFocus(desc);

    const bool transparent = (desc.exStyle & WS_EX_TRANSPARENT) != 0;
    if (transparent != window.transparentInput) {
        window.transparentInput = transparent;
        ApplyInputShape(window);
    }
    if (!window.mapped && window.overrideRedirect != IsPopupStyle(desc)) {
        window.overrideRedirect = IsPopupStyle(desc);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = window.overrideRedirect ? True : False;
        XChangeWindowAttributes(m_display, window.window, CWOverrideRedirect, &attributes);
    }
}

void X11Driver::ApplyInputShape(XWindow& window) {
    if (!m_shape)
        return;
    if (window.transparentInput || window.veiled)
        XShapeCombineRectangles(m_display, window.window, ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                                Unsorted);
    else
        XShapeCombineMask(m_display, window.window, ShapeInput, 0, 0, None, ShapeSet);
}

void X11Driver::SetClassHint(XId window) {
    XClassHint classHint{};
    classHint.res_name = m_program.instanceName.data();
    classHint.res_class = m_program.className.data();
    XSetClassHint(m_display, window, &classHint);
}

void X11Driver::ApplySizeHints(XWindow& window, const WindowDesc& desc) {
    XSizeHints size{};
    // Where the program puts its window is where it belongs: no placement by the manager, and
    // the position is that of the window itself, not of a frame around it.
    size.flags = USPosition | PPosition | PWinGravity | PMinSize | PMaxSize;
    const XGeometry geometry = GeometryOf(window.bounds);
    size.x = geometry.x;
    size.y = geometry.y;
    size.win_gravity = StaticGravity;
    if ((desc.style & WS_THICKFRAME) != 0) {
        const host::TrackSizes track = host::TrackSizesOf(window.hwnd);
        const int scale = m_scale.factor;
        size.min_width = std::max<int>(track.min.cx * scale, 1);
        size.min_height = std::max<int>(track.min.cy * scale, 1);
        size.max_width = std::max<int>(track.max.cx * scale, size.min_width);
        size.max_height = std::max<int>(track.max.cy * scale, size.min_height);
        // Sizes the user drags to are whole units.
        size.flags |= PResizeInc | PBaseSize;
        size.width_inc = size.height_inc = scale;
    } else {
        // Not resizable: a fixed size, which tiling managers float rather than stretch.
        size.min_width = size.max_width = static_cast<int>(geometry.width);
        size.min_height = size.max_height = static_cast<int>(geometry.height);
    }
    XSetWMNormalHints(m_display, window.window, &size);
}

bool X11Driver::SetPendingIcons() {
    bool set = false;
    for (auto& [id, window] : m_windows) {
        if (!window.iconPending)
            continue;
        window.iconPending = false;
        SetIcon(window);
        set = true;
    }
    if (set)
        XFlush(m_display);
    return set;
}

void X11Driver::SetIcon(XWindow& window) {
    if (m_program.iconGroupId == 0)
        return;
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(m_program.iconGroupId), RT_GROUP_ICON);
    HGLOBAL data = resource ? LoadResource(nullptr, resource) : nullptr;
    const auto* bytes = data ? static_cast<const std::uint8_t*>(LockResource(data)) : nullptr;
    if (!bytes)
        return;
    // Decoded for each window rather than kept: the pixels as CARDINALs (longs) are twice the
    // size of the picture, so they go in parts.
    const auto image = pixels::DecodeImage(
        pixels::IconImage({bytes, SizeofResource(nullptr, resource)}), pixels::Alpha::Straight);
    if (!image)
        return;
    // _NET_WM_ICON: width, height, then straight ARGB rows, each item a CARDINAL.
    constexpr std::size_t kPartItems = 4096;
    std::vector<unsigned long> part{static_cast<unsigned long>(image->width),
                                    static_cast<unsigned long>(image->height)};
    part.reserve(kPartItems);
    const std::size_t pixelCount = image->bgra.size() / 4;
    int mode = PropModeReplace;
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const std::uint8_t* p = image->bgra.data() + 4 * i;
        part.push_back((static_cast<unsigned long>(p[3]) << 24) |
                       (static_cast<unsigned long>(p[2]) << 16) |
                       (static_cast<unsigned long>(p[1]) << 8) | p[0]);
        if (part.size() == kPartItems || i + 1 == pixelCount) {
            XChangeProperty(m_display, window.window, m_atoms->netWmIcon, XA_CARDINAL, 32, mode,
                            reinterpret_cast<const unsigned char*>(part.data()),
                            static_cast<int>(part.size()));
            mode = PropModeAppend;
            part.clear();
        }
    }
}

void X11Driver::ApplyShape(XWindow& window) {
    // Without a compositor a layered window is drawn blended over the screen beneath it; its
    // shape stays its region, as a shape of its own for every transparent pixel would cost the
    // server work for each window it overlaps.
    window.blended = window.layered && !window.argb;
    if (!m_shape)
        return;
    if (window.region.empty()) {
        XShapeCombineMask(m_display, window.window, ShapeBounding, 0, 0, None, ShapeSet);
        return;
    }
    std::vector<XRectangle> rects;
    for (const RECT& units : window.region) {
        const RECT r = m_scale.ToScreen(units);
        if (r.right > r.left && r.bottom > r.top)
            rects.push_back({static_cast<short>(r.left), static_cast<short>(r.top),
                             static_cast<unsigned short>(r.right - r.left),
                             static_cast<unsigned short>(r.bottom - r.top)});
    }
    XShapeCombineRectangles(m_display, window.window, ShapeBounding, 0, 0, rects.data(),
                            static_cast<int>(rects.size()), ShapeSet, Unsorted);
}

void X11Driver::ApplyOpacity(XWindow& window) {
    if (window.opacity == 255) {
        XDeleteProperty(m_display, window.window, m_atoms->netWmWindowOpacity);
        return;
    }
    // The compositor reads a fraction of 0xFFFFFFFF.
    const unsigned long value = static_cast<unsigned long>(window.opacity) * 0x01010101ul;
    XChangeProperty(m_display, window.window, m_atoms->netWmWindowOpacity, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

void X11Driver::SendNetWmState(XWindow& window, bool add, XId state, XId second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.window;
    event.xclient.message_type = m_atoms->netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(state);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11Driver::ApplyMaximizedState(XWindow& window, const WindowDesc& desc) {
    const bool was = window.show == ShowState::Maximized;
    const bool now = desc.show == ShowState::Maximized;
    if (was == now || !IsManaged(window) || !window.mapped || window.mapPending)
        return;
    window.lastStateSerial = NextRequest(m_display);
    window.maximizeAsked = now;
    SendNetWmState(window, now, m_atoms->stateMaximizedVert, m_atoms->stateMaximizedHorz);
}

void X11Driver::ApplyTopmostState(XWindow& window) {
    if (IsManaged(window) && window.mapped)
        SendNetWmState(window, window.topmost, m_atoms->stateAbove);
}

void X11Driver::Restack() {
    std::vector<XId> order;
    std::vector<XId> popups;
    for (HWND hwnd : host::WindowsInZOrder()) {
        XWindow* window = Find(hwnd);
        // A minimised window stays below the others when there is no manager.
        if (window == nullptr || !window->mapped || window->show == ShowState::Minimized)
            continue;
        order.push_back(window->window);
        if (window->overrideRedirect)
            popups.push_back(window->window);
    }
    m_stack.Restack(order, popups, m_windowManager);
    if (!m_windowManager)
        m_messageBoxes->RaiseAll();
}

void X11Driver::RaiseTopmost() {
    std::vector<XId> topmost;
    for (HWND hwnd : host::WindowsInZOrder()) {
        XWindow* window = Find(hwnd);
        if (window && window->mapped && window->topmost && window->show != ShowState::Minimized)
            topmost.push_back(window->window);
    }
    m_stack.RaiseTopmost(topmost);
    m_messageBoxes->RaiseAll();
    XFlush(m_display);
}

void X11Driver::ApplyShow(XWindow& window, const WindowDesc& desc) {
    const ShowState previous = window.show;
    window.show = desc.show;
    switch (desc.show) {
    case ShowState::Hidden:
        if (window.mapped && HidesByVeil(window))
            Veil(window);
        else if (window.mapped)
            HideAndWait(window);
        break;
    case ShowState::Minimized:
        if (!window.mapped)
            break;
        window.lastStateSerial = NextRequest(m_display);
        if (IsManaged(window)) {
            XIconifyWindow(m_display, window.window, m_screen);
        } else if (!window.overrideRedirect) {
            // No manager and no taskbar would ever bring an unmapped window back: it goes
            // below the other windows, and a click on it restores it.
            XLowerWindow(m_display, window.window);
        }
        break;
    case ShowState::Normal:
    case ShowState::Maximized:
        if (window.veiled)
            Unveil(window);
        else if (!window.mapped || (previous == ShowState::Minimized && IsManaged(window)))
            MapWindow(window, desc);
        else if (previous == ShowState::Minimized)
            Restack();
        break;
    }
    UpdatePopupGrab();
}

void X11Driver::MapWindow(XWindow& window, const WindowDesc& desc) {
    if (!window.mapped || !IsManaged(window)) {
        std::vector<Atom> states;
        if (window.topmost)
            states.push_back(m_atoms->stateAbove);
        if (window.skipTaskbar) {
            states.push_back(m_atoms->stateSkipTaskbar);
            states.push_back(m_atoms->stateSkipPager);
        }
        XChangeProperty(m_display, window.window, m_atoms->netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
        ApplyHints(window, desc);
    }
    if (window.show == ShowState::Maximized && IsManaged(window)) {
        XChangeProperty(m_display, window.window, m_atoms->netWmState, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&m_atoms->stateMaximizedVert), 1);
        XChangeProperty(m_display, window.window, m_atoms->netWmState, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&m_atoms->stateMaximizedHorz), 1);
    }
    window.mapped = true;
    // A program shows its window and then places it (centring it, say): the server sees the
    // window only once the program waits, so that its first frame is at its final place.
    window.mapPending = true;
}

void X11Driver::MapPendingWindows() {
    bool mappedAny = false;
    for (auto& [id, window] : m_windows) {
        if (!window.mapPending)
            continue;
        window.mapPending = false;
        mappedAny = true;
        if (auto desc = host::DescribeWindow(window.hwnd))
            ApplySizeHints(window, *desc);
        const bool startup = !m_startupId.empty() && !window.overrideRedirect;
        if (startup)
            XChangeProperty(m_display, window.window, m_atoms->netStartupId, m_atoms->utf8String, 8,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_startupId.data()),
                            static_cast<int>(m_startupId.size()));
        if (window.blended)
            CaptureBackdrop(window, window.bounds); // what the window will be blended over
        window.lastConfigureSerial = NextRequest(m_display);
        window.lastStateSerial = window.lastConfigureSerial;
        XMapWindow(m_display, window.window);
        if (!IsManaged(window)) {
            const XGeometry geometry = GeometryOf(window.bounds);
            XMoveWindow(m_display, window.window, geometry.x, geometry.y);
        }
        if (startup)
            EndStartupSequence();
    }
    if (!mappedAny)
        return;
    if (!m_windowManager)
        Restack();
    if (m_pendingFocus != nullptr)
        if (XWindow* focus = Find(m_pendingFocus); focus != nullptr && focus->mapped)
            Activated(m_pendingFocus);
    if (m_captured != nullptr)
        CaptureChanged(m_captured); // a grab needs a window on the screen
    else
        UpdatePopupGrab();
    XFlush(m_display);
}

// The startup-notification protocol: the launcher's sequence ends with a "remove" message,
// sent to the root in pieces of 20 bytes.
void X11Driver::EndStartupSequence() {
    std::string message = "remove: ID=";
    for (char c : m_startupId) {
        if (c == ' ' || c == '"' || c == '\\')
            message.push_back('\\');
        message.push_back(c);
    }
    message.push_back('\0');
    m_startupId.clear();
    for (std::size_t offset = 0; offset < message.size(); offset += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_helper;
        event.xclient.message_type =
            offset == 0 ? m_atoms->netStartupInfoBegin : m_atoms->netStartupInfo;
        event.xclient.format = 8;
        const std::size_t count = std::min<std::size_t>(20, message.size() - offset);
        std::memcpy(event.xclient.data.b, message.data() + offset, count);
        XSendEvent(m_display, m_root, False, PropertyChangeMask, &event);
    }
}

void X11Driver::HideAndWait(XWindow& window) {
    const bool managed = IsManaged(window);
    window.mapped = false;
    window.backdrop = {};
    if (window.mapPending) {
        window.mapPending = false; // the server never saw it
        return;
    }
    window.lastStateSerial = NextRequest(m_display);
    if (managed)
        XWithdrawWindow(m_display, window.window, m_screen);
    else
        XUnmapWindow(m_display, window.window);
    XSync(m_display, False);
    // The program may capture the screen right after a hide: it must really be gone by then.
    XEvent event;
    WindowEvent unmap{window.window, UnmapNotify, 0, window.lastStateSerial};
    WaitForEvent(MatchWindowEvent, &unmap, kUnmapWaitMs, event);
    if (managed) {
        // The frame goes when the manager lets go of the window, which it marks in WM_STATE.
        WindowEvent released{window.window, PropertyNotify, m_atoms->wmState,
                             window.lastStateSerial};
        WaitForEvent(MatchWindowEvent, &released, kUnmapWaitMs, event);
    }
    if (m_compositor)
        usleep(kCompositorFrameMs * 1000); // the compositor repaints the uncovered area
    XSync(m_display, False);
}

bool X11Driver::HidesByVeil(const XWindow& window) const {
    // XWayland: the compositor shows the alpha of our 32-bit windows, and places a window anew
    // each time it maps (a tiling one tiles it again, a floating one is centred again).
    return m_xwayland && window.argb && IsManaged(window);
}

void X11Driver::Veil(XWindow& window) {
    window.mapped = false;
    if (window.mapPending) {
        window.mapPending = false; // the server never saw it
        return;
    }
    window.veiled = true;
    // Transparent black on the 32-bit visual; no background afterwards, as at creation.
    XSetWindowBackground(m_display, window.window, 0);
    XClearWindow(m_display, window.window);
    XSetWindowBackgroundPixmap(m_display, window.window, None);
    ApplyInputShape(window);
    XSync(m_display, False);
    // The program may capture the screen right after a hide: the compositor shows the cleared
    // window on its next frame.
    usleep(kCompositorFrameMs * 1000);
}

void X11Driver::Unveil(XWindow& window) {
    window.veiled = false;
    window.mapped = true;
    ApplyInputShape(window);
    if (auto pixels = host::WindowPixels(window.hwnd))
        PresentPixels(window, *pixels, {0, 0, pixels->width, pixels->height});
}

void X11Driver::Present(HWND hwnd, const PixelView& pixels, const RECT& dirty) {
    XWindow* window = Find(hwnd);
    if (window == nullptr || pixels.bits == nullptr || window->veiled)
        return;
    // A blended window is drawn once it shows, over what it then covers.
    if (window->blended && !window->mapped)
        return;
    // The server has not seen the window yet: its exposure on the map presents it.
    if (window->mapPending)
        return;
    PresentPixels(*window, pixels, dirty);
    if (!window->blended) {
        const RECT& b = window->bounds;
        MarkBackdropsStale(
            {b.left + dirty.left, b.top + dirty.top, b.left + dirty.right, b.top + dirty.bottom},
            false);
    }
    XFlush(m_display);
}

void X11Driver::PresentPixels(XWindow& window, const PixelView& pixels, const RECT& area) {
    const RECT r = Clip(area, pixels.width, pixels.height);
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    Visual* visual = window.argb ? static_cast<Visual*>(const_cast<void*>(m_argbVisual))
                                 : DefaultVisual(m_display, m_screen);
    const int depth = window.argb ? 32 : DefaultDepth(m_display, m_screen);

    // A window without per-pixel alpha is opaque whatever its bitmap's alpha bytes say.
    std::vector<std::uint32_t> opaque;
    const char* data = nullptr;
    int stride = 4 * width;
    if (window.blended) {
        opaque = BlendOver(pixels, r, window.backdrop);
        data = reinterpret_cast<const char*>(opaque.data());
    } else if (window.argb && !window.layered) {
        opaque.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                pixels.bits + static_cast<std::ptrdiff_t>(r.top + y) * pixels.stride + 4 * r.left;
            std::uint32_t* out = opaque.data() + static_cast<std::size_t>(y) * width;
            std::memcpy(out, row, 4 * static_cast<std::size_t>(width));
            for (int x = 0; x < width; ++x)
                out[x] |= 0xFF000000u;
        }
        data = reinterpret_cast<const char*>(opaque.data());
    } else {
        data = reinterpret_cast<const char*>(pixels.bits) +
               static_cast<std::ptrdiff_t>(r.top) * pixels.stride + 4 * r.left;
        stride = pixels.stride;
    }
    // Rows that are not contiguous go one by one: Xlib would copy them into a scratch buffer of
    // up to a request's size that it keeps as long as the connection.
    const bool contiguous = stride == 4 * width;
    const int rowsPerPut = contiguous ? height : 1;
    XImage* image = XCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width),
                                 static_cast<unsigned>(rowsPerPut), 32, 4 * width);
    if (image == nullptr)
        return;
    // Our bytes are B, G, R, A in memory: little-endian 32-bit pixels, whatever the server's order.
    image->byte_order = LSBFirst;
    for (int y = 0; y < height; y += rowsPerPut) {
        image->data = const_cast<char*>(data) + static_cast<std::ptrdiff_t>(y) * stride;
        XPutImage(m_display, window.window, window.gc, image, 0, 0, r.left, r.top + y,
                  static_cast<unsigned>(width), static_cast<unsigned>(rowsPerPut));
    }
    image->data = nullptr; // the pixels are borrowed
    XDestroyImage(image);
}

void X11Driver::OnExpose(XWindow& window, const XEvent& event) {
    const RECT area{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                    event.xexpose.y + event.xexpose.height};
    host::Exposed(window.hwnd, m_scale.UnitsCovering(area)); // the core presents it again
    m_shown = true;
}

void X11Driver::OnConfigure(XWindow& window, const XEvent& event) {
    // Without a manager another program may move our window too (xdotool windowmove, say).
    if (event.xconfigure.serial < window.lastConfigureSerial)
        return;
    // A reparenting manager reports positions in its frame; the screen position is asked for.
    int x = event.xconfigure.x;
    int y = event.xconfigure.y;
    if (!event.xconfigure.send_event) {
        Window child = 0;
        XTranslateCoordinates(m_display, window.window, m_root, 0, 0, &x, &y, &child);
    }
    Follow(window, {x, y, x + event.xconfigure.width, y + event.xconfigure.height});
}

void X11Driver::Follow(XWindow& window, const RECT& bounds) {
    window.bounds = bounds;
    const RECT units = m_scale.ToUnits(bounds);
    // Where a manager places the window is final; without one the window may refuse a size.
    auto desc = host::DescribeWindow(window.hwnd);
    if (desc && std::memcmp(&desc->bounds, &units, sizeof units) != 0)
        host::MovedOrSized(window.hwnd, units, IsManaged(window));
}

void X11Driver::FollowServerGeometry(XWindow& window) {
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XGetWindowAttributes(m_display, window.window, &attributes) &&
        XTranslateCoordinates(m_display, window.window, m_root, 0, 0, &x, &y, &child))
        Follow(window, {x, y, x + attributes.width, y + attributes.height});
}

void X11Driver::OnMapping(XWindow& window, const XEvent& event) {
    if (event.type == MapNotify && event.xmap.serial >= window.lastStateSerial) {
        // A manager may place its frame after it told us of its own states, moving the window
        // without a word (no configure event when the place on the screen is what we asked
        // for): it maps the window at its final place.
        if (IsManaged(window))
            FollowServerGeometry(window);
        if (m_pendingFocus == window.hwnd)
            Activated(window.hwnd);
        if (window.show == ShowState::Minimized && window.mapped) {
            window.show = ShowState::Normal;
            host::StateChangedOutside(window.hwnd, ShowState::Normal);
        }
    }
}

void X11Driver::OnWmState(XWindow& window, const XEvent& event) {
    // A state the manager set before it saw our latest request says nothing about that one.
    if (!IsManaged(window) || !window.mapped || event.xproperty.serial < window.lastStateSerial)
        return;
    auto state = ReadWindowProperty(m_display, window.window, m_atoms->wmState, m_atoms->wmState);
    if (state.empty())
        return;
    // ICCCM WM_STATE: 1 normal, 3 iconic.
    if (state[0] == IconicState && window.show != ShowState::Minimized) {
        window.show = ShowState::Minimized;
        host::StateChangedOutside(window.hwnd, ShowState::Minimized);
    } else if (state[0] == NormalState && window.show == ShowState::Minimized) {
        window.show = ShowState::Normal;
        host::StateChangedOutside(window.hwnd, ShowState::Normal);
    }
}

void X11Driver::OnNetWmState(XWindow& window, const XEvent& event) {
    if (!IsManaged(window) || !window.mapped || event.xproperty.serial < window.lastStateSerial ||
        window.show == ShowState::Minimized)
        return;
    auto states = ReadWindowProperty(m_display, window.window, m_atoms->netWmState, XA_ATOM);
    auto has = [&](XId atom) {
        return std::find(states.begin(), states.end(), atom) != states.end();
    };
    const bool maximized = has(m_atoms->stateMaximizedVert) && has(m_atoms->stateMaximizedHorz);
    // The manager may rewrite its states (above, focused) before it takes up our request.
    if (window.maximizeAsked) {
        if (maximized != *window.maximizeAsked)
            return;
        window.maximizeAsked.reset();
    }
    if (maximized != (window.show == ShowState::Maximized)) {
        window.show = maximized ? ShowState::Maximized : ShowState::Normal;
        host::StateChangedOutside(window.hwnd, window.show);
    }
    // A manager that keeps the window where it is (in a tile) sends no ConfigureNotify for the
    // new state: the window is wherever the server has it now.
    FollowServerGeometry(window);
}

void X11Driver::OnDestroyed(XWindow& window) {
    window.destroyedOutside = true;
    window.mapped = false;
    window.mapPending = false;
    host::DestroyedOutside(window.hwnd);
}

bool X11Driver::BeginMoveSize(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT screen) {
    XWindow* window = Find(hwnd);
    if (window == nullptr || !IsManaged(*window) || !m_wmMoveResize)
        return false;
    // _NET_WM_MOVERESIZE directions, in the order the EWMH gives them.
    long direction = 8; // move
    if (kind == MoveSizeKind::Size) {
        switch (hitCode) {
        case HTTOPLEFT:
            direction = 0;
            break;
        case HTTOP:
            direction = 1;
            break;
        case HTTOPRIGHT:
            direction = 2;
            break;
        case HTRIGHT:
            direction = 3;
            break;
        case HTBOTTOMRIGHT:
            direction = 4;
            break;
        case HTBOTTOM:
            direction = 5;
            break;
        case HTBOTTOMLEFT:
            direction = 6;
            break;
        case HTLEFT:
            direction = 7;
            break;
        default:
            return false;
        }
    }
    // The manager can only take the pointer once our implicit grab of the press is gone.
    XUngrabPointer(m_display, CurrentTime);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window->window;
    event.xclient.message_type = m_atoms->netWmMoveResize;
    event.xclient.format = 32;
    const POINT pointer = m_scale.ToScreen(screen);
    event.xclient.data.l[0] = pointer.x;
    event.xclient.data.l[1] = pointer.y;
    event.xclient.data.l[2] = direction;
    event.xclient.data.l[3] = Button1;
    event.xclient.data.l[4] = 1;
    XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
    return true;
}

} // namespace win32::x11
