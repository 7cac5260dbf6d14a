// The wayland driver's windows: a surface per top-level window, the role its style asks for,
// and its pixels in shared-memory buffers.
#include "platform/drivers/wayland/WaylandDriver.h"

#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace win32::wayland {
namespace {

// Buffers a window may have while the compositor holds the others.
constexpr std::size_t kMaxBuffers = 3;
// How long a window being hidden waits for the compositor to show it cleared.
constexpr std::uint64_t kClearWaitMs = 500;
// A tracking size this large means no limit.
constexpr LONG kNoLimit = 32767;

// Without both WS_POPUP and WS_EX_TOOLWINDOW a window is a toplevel, whatever its other styles.
// Among the rest the order decides: one that is both transparent and non-activating is a Shadow,
// not a Notice.
Role RoleOf(const WindowDesc& desc) {
    const bool popupStyle = (desc.style & WS_POPUP) != 0 && (desc.exStyle & WS_EX_TOOLWINDOW) != 0;
    if (!popupStyle)
        return Role::Toplevel;
    if ((desc.exStyle & WS_EX_TRANSPARENT) != 0)
        return Role::Shadow;
    if ((desc.exStyle & WS_EX_NOACTIVATE) != 0)
        return Role::Notice;
    return Role::Menu;
}

LONG Width(const RECT& r) {
    return r.right - r.left;
}
LONG Height(const RECT& r) {
    return r.bottom - r.top;
}
bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}
// An empty rectangle adds nothing, so RECT{} can stand for no damage. Without the tests, joining
// it with (50, 50)-(60, 60) would give (0, 0)-(60, 60).
RECT Union(const RECT& a, const RECT& b) {
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Listeners get the address of the WlWindow itself; m_windows owns it through a unique_ptr, so the
// address holds while the map changes around it.
WlWindow& WindowOf(void* data) {
    return *static_cast<WlWindow*>(data);
}

WaylandDriver* g_driver = nullptr; // the listeners' way back; one driver a process

const xdg_surface_listener kXdgSurfaceListener = {
    [](void* data, xdg_surface*, std::uint32_t serial) {
        g_driver->OnSurfaceConfigured(WindowOf(data), serial);
    },
};

// A toplevel's configure comes in parts; the xdg_surface's configure applies them.
struct ToplevelConfigure {
    int width = 0;
    int height = 0;
    bool maximized = false;
};
// One for all windows: the toplevel listener fills it, and OnSurfaceConfigured takes it and leaves
// zeros, so a size is applied once and does not linger for the next configure.
ToplevelConfigure g_toplevelConfigure;

const xdg_toplevel_listener kToplevelListener = {
    [](void*, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
        // Starts afresh with each event, so a state missing from the list counts as ended. A width
        // or height of 0 leaves the size to us.
        g_toplevelConfigure = {width, height, false};
        // The array's size counts bytes, not states: 8 bytes hold two. That is why the end is
        // compared as a char pointer.
        for (auto* state = static_cast<const std::uint32_t*>(states->data);
             reinterpret_cast<const char*>(state) <
             static_cast<const char*>(states->data) + states->size;
             ++state)
            if (*state == XDG_TOPLEVEL_STATE_MAXIMIZED)
                g_toplevelConfigure.maximized = true;
    },
    [](void* data, xdg_toplevel*) { g_driver->OnToplevelClose(WindowOf(data)); },
};

const xdg_popup_listener kPopupListener = {
    [](void* data, xdg_popup*, int32_t x, int32_t y, int32_t width, int32_t height) {
        g_driver->OnPopupConfigure(WindowOf(data), x, y, width, height);
    },
    [](void* data, xdg_popup*) { g_driver->OnPopupDone(WindowOf(data)); },
};

const zwlr_layer_surface_v1_listener kLayerListener = {
    [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t) {
        g_driver->OnLayerConfigure(WindowOf(data), serial);
    },
    [](void*, zwlr_layer_surface_v1*) {},
};

// A token asked for to activate a window of ours: the window's handle rides along.
const xdg_activation_token_v1_listener kTokenListener = {
    [](void* data, xdg_activation_token_v1* token, const char* name) {
        g_driver->OnActivationToken(static_cast<HWND>(data), name);
        xdg_activation_token_v1_destroy(token);
    },
};

const wl_surface_listener kSurfaceListener = {
    [](void* data, wl_surface*, wl_output* output) {
        g_driver->OnSurfaceOutput(WindowOf(data), output, true);
    },
    [](void* data, wl_surface*, wl_output* output) {
        g_driver->OnSurfaceOutput(WindowOf(data), output, false);
    },
};

// Draw sets busy and the compositor's release clears it. In between the compositor may still read
// the pixels, so FreeBuffer passes the buffer over.
const wl_buffer_listener kBufferListener = {
    [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; },
};

// Paces the drawing: until this event Present only gathers damage, and OnFrameDone then draws it
// in one go.
const wl_callback_listener kFrameListener = {
    [](void* data, wl_callback*, std::uint32_t) { g_driver->OnFrameDone(WindowOf(data)); },
};

} // namespace

// Null for a handle that is not, or no longer, a window here. Work handed to the loop keeps the
// handle and asks again, since the pointer dies with WindowDestroyed.
WlWindow* WaylandDriver::Find(HWND hwnd) {
    const auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// The core may move a window without telling the driver (when it follows what the driver told):
// its bounds are read afresh wherever they place something.
const RECT& WaylandDriver::Bounds(WlWindow& window) {
    // When the core no longer describes the window, the last known bounds serve. The result refers
    // to the window's own field, so a later call for the same window can change it.
    if (const std::optional<WindowDesc> desc = host::DescribeWindow(window.hwnd))
        window.bounds = desc->bounds;
    return window.bounds;
}

// libwayland passes null for a surface already destroyed on our side; the test also keeps null
// from matching a window whose surface was released.
WlWindow* WaylandDriver::FindBySurface(wl_surface* surface) {
    if (surface == nullptr)
        return nullptr;
    for (auto& [hwnd, window] : m_windows)
        if (window->surface == surface)
            return window.get();
    return nullptr;
}

bool WaylandDriver::KeepsAbove(const WindowDesc& desc) {
    // xdg-shell has no above state for toplevels; popups and notices stand above their parents.
    return RoleOf(desc) != Role::Toplevel;
}

// Makes the surface at once but gives it no role; ShowSurface does that when the window is shown,
// and HideSurface takes it back.
void WaylandDriver::WindowCreated(const WindowDesc& desc) {
    g_driver = this;
    auto window = std::make_unique<WlWindow>();
    window->hwnd = desc.hwnd;
    window->owner = desc.owner;
    window->role = RoleOf(desc);
    window->bounds = desc.bounds;
    window->layered = desc.layered;
    window->opacity = desc.opacity;
    window->title = desc.title;
    window->surface = wl_compositor_create_surface(m_compositor);
    wl_surface_add_listener(window->surface, &kSurfaceListener, window.get());
    // Taken before the move, which empties the local pointer; the window itself stays where it is.
    WlWindow& state = *window;
    m_windows[desc.hwnd] = std::move(window);
    if (desc.show != ShowState::Hidden)
        ShowSurface(state, desc);
}

// Owner and bounds are taken over whatever the change bits say; the bits choose what is sent to
// the compositor. The old bounds are kept aside first, to tell a move from a mere resize below.
void WaylandDriver::WindowChanged(const WindowDesc& desc, unsigned changes) {
    WlWindow* window = Find(desc.hwnd);
    if (window == nullptr)
        return;
    window->owner = desc.owner;
    const RECT before = window->bounds;
    window->bounds = desc.bounds;
    if (changes & kChangeTitle) {
        window->title = desc.title;
        ApplyTitle(*window);
    }
    if (changes & kChangeAlpha) {
        window->layered = desc.layered;
        window->opacity = desc.opacity;
        // The pixels in the buffers were scaled by the old opacity, so all of them are out of date
        // and the next Draw copies the whole window.
        for (auto& buffer : window->buffers)
            buffer->stale = {0, 0, buffer->width, buffer->height};
    }
    if (changes & kChangeShow) {
        const bool wasShown = window->show != ShowState::Hidden;
        if (desc.show == ShowState::Hidden) {
            // Only a top-level window is cleared first. The clear buffer must live until
            // HideSurface has detached it, hence its release afterwards.
            std::unique_ptr<Buffer> clear =
                window->role == Role::Toplevel ? ClearFromScreen(*window) : nullptr;
            HideSurface(*window);
            if (clear) {
                wl_buffer_destroy(clear->buffer);
                munmap(clear->data, clear->size);
            }
        } else if (!wasShown) {
            ShowSurface(*window, desc);
        } else {
            ApplyShowState(*window, desc.show);
        }
        // Set last, because ApplyShowState compares the old state with the new one.
        window->show = desc.show;
    }
    // Only the top left corner counts as a move; new pixels for a new size come through Present.
    const bool moved = before.left != desc.bounds.left || before.top != desc.bounds.top;
    if ((changes & kChangeBounds) && moved && window->show != ShowState::Hidden) {
        // A toplevel's place is the compositor's; a popup or a notice goes where it is put.
        if (window->role == Role::Menu || window->role == Role::Shadow ||
            (window->role == Role::Notice && !m_layerShell)) {
            // A popup's or a shadow's place is fixed when its role is made here, so moving it
            // means giving up the role and making it again.
            HideSurface(*window);
            ShowSurface(*window, desc);
        } else if (window->layer != nullptr) {
            // A layer surface can be moved in place: the new margins take effect with the commit.
            ApplyLayerPlace(*window);
            wl_surface_commit(window->surface);
        }
    }
    if ((changes & kChangeStyle) && window->toplevel != nullptr)
        ApplySizeLimits(*window);
}

// Shadows go first, as their subsurfaces hang on this window's surface. Then the surface is
// released, and the driver's raw pointers to the window are cleared before the erase frees it; one
// left behind would dangle at the next input event.
void WaylandDriver::WindowDestroyed(HWND hwnd) {
    WlWindow* window = Find(hwnd);
    if (window == nullptr)
        return;
    DetachShadows(hwnd);
    ReleaseSurface(*window);
    if (m_pointerWindow == window)
        m_pointerWindow = nullptr;
    if (m_keyboardWindow == window)
        m_keyboardWindow = nullptr;
    if (m_dragWindow == window)
        m_dragWindow = nullptr;
    if (m_textInputWindow == window) {
        HidePreedit();
        m_textInputWindow = nullptr;
    }
    if (m_focusReported == hwnd)
        m_focusReported = nullptr;
    m_windows.erase(hwnd);
    wl_display_flush(m_display);
}

// Ends the surface for good, unlike HideSurface, which keeps it and its buffers for the next show.
// The order matters: the role objects must be gone before the wl_surface is destroyed.
void WaylandDriver::ReleaseSurface(WlWindow& window) {
    HideSurface(window);
    for (auto& buffer : window.buffers) {
        wl_buffer_destroy(buffer->buffer);
        munmap(buffer->data, buffer->size);
    }
    window.buffers.clear();
    // HideSurface returns early for a shadow or a window without a role, so a frame callback may
    // still be waiting here; its listener holds the window's address.
    if (window.frame != nullptr)
        wl_callback_destroy(window.frame);
    window.frame = nullptr;
    wl_surface_destroy(window.surface);
    window.surface = nullptr;
    wl_display_flush(m_display);
}

// Gives the surface the role chosen at creation. Except for a shadow, the commit at the end
// carries no buffer: the shell protocols want it that way, and the compositor answers with a
// configure, at which the first frame is drawn.
void WaylandDriver::ShowSurface(WlWindow& window, const WindowDesc& desc) {
    window.show = desc.show;
    // Holds Present back until the first configure; attaching a buffer earlier is a protocol error
    // for shell surfaces.
    window.configured = false;
    switch (window.role) {
    case Role::Toplevel:
        CreateToplevel(window, desc);
        break;
    case Role::Menu:
        CreatePopup(window, true);
        break;
    case Role::Notice:
        // Without the layer shell a notice becomes a popup, but one without a grab, so it does not
        // take the input as a menu does.
        if (m_layerShell != nullptr)
            CreateLayer(window);
        else
            CreatePopup(window, false);
        break;
    case Role::Shadow:
        // A subsurface gets no configure to wait for: AttachShadow presents the pixels and commits
        // by itself.
        AttachShadow(window);
        return;
    }
    wl_surface_commit(window.surface);
    wl_display_flush(m_display);
}

// A compositor shows a surface's last buffer until it renders a frame without it, and may keep
// showing an unmapped window's buffer a while longer: before a top-level window is hidden it
// shows a clear buffer of its size, and the frame that shows it is awaited (a bounded wait on a
// queue of its own), so that a screenshot taken next (detect) has nothing of the window. The
// caller destroys the buffer once the surface is hidden.
std::unique_ptr<Buffer> WaylandDriver::ClearFromScreen(WlWindow& window) {
    // Only the size of the pixels is used, so that the clear buffer covers the same area as the
    // window did.
    const std::optional<PixelView> pixels = host::WindowPixels(window.hwnd);
    if (window.toplevel == nullptr || !window.configured || !pixels)
        return nullptr;
    // Fresh shared memory reads as zero, which in a format with alpha is fully transparent;
    // nothing needs to be painted.
    std::unique_ptr<Buffer> clear = CreateBuffer(pixels->width, pixels->height, true);
    if (!clear)
        return nullptr;
    wl_event_queue* queue = wl_display_create_queue(m_display);
    // The wrapper lets the frame callback be born on the private queue. Moving the surface itself
    // there would divert its other events from the loop.
    auto* surface = static_cast<wl_surface*>(wl_proxy_create_wrapper(window.surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface), queue);
    static const wl_callback_listener kShown = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    bool shown = false;
    // A frame request belongs to the next commit, so it must come before the commit that shows the
    // clear buffer.
    wl_callback* frame = wl_surface_frame(surface);
    wl_callback_add_listener(frame, &kShown, &shown);
    wl_surface_attach(window.surface, clear->buffer, 0, 0);
    if (m_compositorVersion >= 3)
        wl_surface_set_buffer_scale(window.surface, m_scale);
    wl_surface_damage(window.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(window.surface);
    const std::uint64_t deadline = NowMs() + kClearWaitMs;
    // One read may bring events for other queues only, so the wait goes on until the callback has
    // fired or 500 ms are over.
    while (!shown && NowMs() < deadline)
        ReadQueueUntil(queue, deadline);
    // If the time ran out, destroying the callback keeps a late event from writing to the local
    // flag. The queue goes last, after the objects that use it.
    wl_callback_destroy(frame);
    wl_proxy_wrapper_destroy(surface);
    wl_event_queue_destroy(queue);
    return clear;
}

// Reads the connection once (or until the deadline) and dispatches only the queue's events;
// the others wait in their own queues for the loop.
void WaylandDriver::ReadQueueUntil(wl_event_queue* queue, std::uint64_t deadlineMs) {
    // Preparing to read fails while the queue still holds events, so those are dispatched first.
    while (wl_display_prepare_read_queue(m_display, queue) != 0)
        wl_display_dispatch_queue_pending(m_display, queue);
    // Unsent requests go out before the wait; otherwise the compositor would not know what it is
    // to answer.
    wl_display_flush(m_display);
    const std::uint64_t now = NowMs();
    pollfd ready{wl_display_get_fd(m_display), POLLIN, 0};
    // A prepared read has to end in a read or a cancel, or later readers would be stuck. Testing
    // now first also keeps the unsigned difference from wrapping once the deadline is past.
    if (now < deadlineMs && poll(&ready, 1, static_cast<int>(deadlineMs - now)) > 0)
        wl_display_read_events(m_display);
    else
        wl_display_cancel_read(m_display);
    wl_display_dispatch_queue_pending(m_display, queue);
}

// Takes the role away but keeps the wl_surface and its buffers, so the window can be shown again.
// For a window without a role it does little more than clear the outputs, so hiding twice is
// harmless.
void WaylandDriver::HideSurface(WlWindow& window) {
    window.outputs.clear();
    if (window.subsurface != nullptr) {
        wl_subsurface_destroy(window.subsurface);
        window.subsurface = nullptr;
        window.configured = false;
        wl_surface_attach(window.surface, nullptr, 0, 0);
        wl_surface_commit(window.surface);
    }
    if (window.xdgSurface == nullptr && window.layer == nullptr)
        return;
    // Committing no buffer unmaps the surface. It is also needed for the next show, as an
    // xdg_surface may not be made for a surface that still has a buffer.
    wl_surface_attach(window.surface, nullptr, 0, 0);
    wl_surface_commit(window.surface);
    // An unmapped surface may get no more frame events; a pending one left in place would hold
    // back drawing after the next show.
    if (window.frame != nullptr)
        wl_callback_destroy(window.frame);
    window.frame = nullptr;
    window.framePending = false;
    // The protocols fix this order: the decoration before its toplevel, the toplevel or popup
    // before its xdg_surface.
    if (window.decoration != nullptr)
        zxdg_toplevel_decoration_v1_destroy(window.decoration);
    if (window.toplevel != nullptr)
        xdg_toplevel_destroy(window.toplevel);
    if (window.popup != nullptr)
        xdg_popup_destroy(window.popup);
    if (window.xdgSurface != nullptr)
        xdg_surface_destroy(window.xdgSurface);
    if (window.layer != nullptr)
        zwlr_layer_surface_v1_destroy(window.layer);
    window.decoration = nullptr;
    window.toplevel = nullptr;
    window.popup = nullptr;
    window.xdgSurface = nullptr;
    window.layer = nullptr;
    window.configured = false;
    window.stateShown = ShowState::Hidden;
    // The next show begins with a whole copy, whatever the window drew while hidden.
    for (auto& buffer : window.buffers)
        buffer->stale = {0, 0, buffer->width, buffer->height};
    wl_display_flush(m_display);
}

// Sends everything the compositor should know before ShowSurface makes the first commit.
void WaylandDriver::CreateToplevel(WlWindow& window, const WindowDesc& desc) {
    window.xdgSurface = xdg_wm_base_get_xdg_surface(m_wmBase, window.surface);
    xdg_surface_add_listener(window.xdgSurface, &kXdgSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
    xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, &window);
    xdg_toplevel_set_app_id(window.toplevel, m_program.appId.c_str());
    ApplyTitle(window);
    // Only an owner with a toplevel at this moment becomes the parent; a hidden one has none, and
    // the window then stands alone.
    if (const WlWindow* owner = Find(desc.owner); owner != nullptr && owner->toplevel != nullptr)
        xdg_toplevel_set_parent(window.toplevel, owner->toplevel);
    ApplySizeLimits(window);
    // The skin draws the caption: the compositor is asked to draw none.
    if (m_decorations != nullptr) {
        window.decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(m_decorations, window.toplevel);
        zxdg_toplevel_decoration_v1_set_mode(window.decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    // Asked before the first commit, so that the first configure can already carry the maximized
    // state and size.
    if (desc.show == ShowState::Maximized)
        xdg_toplevel_set_maximized(window.toplevel);
}

// A window counts when it names this owner and its toplevel has had a configure; one that is
// hidden or still waiting for its configure is passed over.
WlWindow* WaylandDriver::ModalDialogOf(HWND owner) {
    for (auto& [hwnd, window] : m_windows)
        if (window->owner == owner && window->toplevel != nullptr && window->configured)
            return window.get();
    return nullptr;
}

// A popup needs a parent that has an xdg_surface. Tried in turn are the chain of owners, the
// window with the keyboard, and a configured toplevel; null means that no popup can be made now.
WlWindow* WaylandDriver::PopupParent(const WlWindow& window) {
    for (HWND hwnd = window.owner; hwnd != nullptr;) {
        WlWindow* owner = Find(hwnd);
        if (owner == nullptr)
            break;
        if (owner->xdgSurface != nullptr && owner->configured)
            return owner;
        // An owner that is not shown is climbed over: a menu owned by a hidden window attaches to
        // that window's own owner.
        hwnd = owner->owner;
    }
    if (m_keyboardWindow != nullptr && m_keyboardWindow->xdgSurface != nullptr)
        return m_keyboardWindow;
    for (auto& [hwnd, other] : m_windows)
        if (other->toplevel != nullptr && other->configured)
            return other.get();
    return nullptr;
}

// Without a parent the window gets no role and stays unconfigured, so Present ignores its pixels.
void WaylandDriver::CreatePopup(WlWindow& window, bool grab) {
    WlWindow* parent = PopupParent(window);
    if (parent == nullptr)
        return;
    // Kept as a handle, not a pointer: OnPopupConfigure looks it up again, and the parent may be
    // gone by then.
    window.parent = parent->hwnd;
    xdg_positioner* positioner = xdg_wm_base_create_positioner(m_wmBase);
    // xdg-shell rejects a size of zero, so an empty window asks for at least 1 by 1.
    xdg_positioner_set_size(positioner, std::max<LONG>(Width(window.bounds), 1),
                            std::max<LONG>(Height(window.bounds), 1));
    const RECT& from = Bounds(*parent);
    // The place is told relative to the parent: with the parent at (100, 100) and the popup at
    // (130, 160) the anchor is a single point at (30, 60). The anchor and gravity below put the
    // popup's top left corner there.
    xdg_positioner_set_anchor_rect(positioner, window.bounds.left - from.left,
                                   window.bounds.top - from.top, 1, 1);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    // Lets the compositor slide the popup along either axis to keep it on the screen;
    // OnPopupConfigure learns where it ended up.
    xdg_positioner_set_constraint_adjustment(positioner,
                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    window.xdgSurface = xdg_wm_base_get_xdg_surface(m_wmBase, window.surface);
    xdg_surface_add_listener(window.xdgSurface, &kXdgSurfaceListener, &window);
    window.popup = xdg_surface_get_popup(window.xdgSurface, parent->xdgSurface, positioner);
    // The popup took over the positioner's state when it was made, so the positioner can go at
    // once.
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(window.popup, &kPopupListener, &window);
    // A grab must be asked for before the popup is mapped; ShowSurface commits only after this.
    if (grab && m_seat != nullptr)
        xdg_popup_grab(window.popup, m_seat, m_grabSerial);
}

// A shadow stands beneath the window it surrounds: a window of the same owner inside its bounds.
void WaylandDriver::AttachShadow(WlWindow& window) {
    if (m_subcompositor == nullptr)
        return;
    WlWindow* target = nullptr;
    // Looks for a shown window of the same owner that lies wholly inside the shadow; if several
    // do, the last one found is taken. A shadow at (90, 90)-(310, 210) fits a window at (100,
    // 100)-(300, 200) and is placed at (-10, -10) from it.
    for (auto& [hwnd, other] : m_windows) {
        const RECT& b = Bounds(*other);
        const RECT& s = window.bounds;
        if (other->role != Role::Shadow && other->owner == window.owner &&
            other->show != ShowState::Hidden && b.left >= s.left && b.top >= s.top &&
            b.right <= s.right && b.bottom <= s.bottom)
            target = other.get();
    }
    if (target == nullptr)
        return;
    window.parent = target->hwnd;
    window.subsurface =
        wl_subcompositor_get_subsurface(m_subcompositor, window.surface, target->surface);
    // The shadow's own commits then show at once instead of waiting for one of its target.
    wl_subsurface_set_desync(window.subsurface);
    wl_subsurface_set_position(window.subsurface, window.bounds.left - target->bounds.left,
                               window.bounds.top - target->bounds.top);
    wl_subsurface_place_below(window.subsurface, target->surface);
    // The pointer passes through to what lies beneath.
    wl_region* none = wl_compositor_create_region(m_compositor);
    wl_surface_set_input_region(window.surface, none);
    wl_region_destroy(none);
    // Set by hand, as no configure comes for a subsurface and Present drops the pixels of an
    // unconfigured window.
    window.configured = true;
    PresentWhole(window);
    // The shadow's place and its stacking below are state of the parent surface and take effect
    // with the parent's commit.
    wl_surface_commit(target->surface);
}

// A shadow remembers its target by handle, so the ones hanging on this window are found by
// comparing handles; each of them loses its subsurface.
void WaylandDriver::DetachShadows(HWND target) {
    for (auto& [hwnd, other] : m_windows)
        if (other->role == Role::Shadow && other->parent == target && other->subsurface)
            HideSurface(*other);
}

void WaylandDriver::CreateLayer(WlWindow& window) {
    window.layer = zwlr_layer_shell_v1_get_layer_surface(
        m_layerShell, window.surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "notice");
    zwlr_layer_surface_v1_add_listener(window.layer, &kLayerListener, &window);
    // With interactivity 0 the notice gets no keyboard focus, so typing goes on where it was.
    zwlr_layer_surface_v1_set_keyboard_interactivity(window.layer, 0);
    ApplyLayerPlace(window);
}

// Sets pending state only: the caller has to commit, as ShowSurface and WindowChanged do.
void WaylandDriver::ApplyLayerPlace(WlWindow& window) {
    zwlr_layer_surface_v1_set_size(window.layer, std::max<LONG>(Width(window.bounds), 1),
                                   std::max<LONG>(Height(window.bounds), 1));
    // Anchored to the top and left edges, the margins below act as coordinates: on a screen
    // starting at (0, 0), a window at (1600, 900) gets 900 from the top and 1600 from the left.
    // This anchor also needs a size above zero.
    zwlr_layer_surface_v1_set_anchor(window.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed on the first output, where the core's screen starts.
    const RECT screen = Monitors().front().monitor;
    zwlr_layer_surface_v1_set_margin(window.layer, window.bounds.top - screen.top, 0, 0,
                                     window.bounds.left - screen.left);
    // With -1 the surface is not pushed aside by panels that reserve an edge, so the margins count
    // from the output's true edges.
    zwlr_layer_surface_v1_set_exclusive_zone(window.layer, -1);
}

// Without a toplevel the title just stays in the window, and CreateToplevel applies it later.
void WaylandDriver::ApplyTitle(WlWindow& window) {
    if (window.toplevel != nullptr)
        xdg_toplevel_set_title(window.toplevel, ToUtf8(window.title).c_str());
}

// The window must have a toplevel. xdg-shell reads 0 as no limit, so values of 0 or less, or from
// 32767 up, become 0: a minimum of 300 is sent as 300, a maximum of 40000 as 0.
void WaylandDriver::ApplySizeLimits(WlWindow& window) {
    const host::TrackSizes sizes = host::TrackSizesOf(window.hwnd);
    auto limit = [](LONG v) { return v <= 0 || v >= kNoLimit ? 0 : static_cast<int>(v); };
    xdg_toplevel_set_min_size(window.toplevel, limit(sizes.min.cx), limit(sizes.min.cy));
    xdg_toplevel_set_max_size(window.toplevel, limit(sizes.max.cx), limit(sizes.max.cy));
}

// Sends the request only; whether the window becomes maximized is learned from the configure that
// follows. The caller stores the new state after this returns, as the old one is still read here.
void WaylandDriver::ApplyShowState(WlWindow& window, ShowState show) {
    if (window.toplevel == nullptr || show == window.show)
        return;
    if (show == ShowState::Minimized) {
        xdg_toplevel_set_minimized(window.toplevel);
    } else if (show == ShowState::Maximized) {
        xdg_toplevel_set_maximized(window.toplevel);
        // Holds frames back until the compositor has answered. Minimising sets no such wait,
        // because no configure reports it.
        window.answerPending = true;
    } else if (window.show == ShowState::Maximized || window.stateShown == ShowState::Maximized) {
        xdg_toplevel_unset_maximized(window.toplevel);
        window.answerPending = true;
    }
    wl_surface_commit(window.surface);
    wl_display_flush(m_display);
}

// Shared by toplevels, popups and message boxes, which part ways below. The serial is acknowledged
// first, before a commit that draws for this configure.
void WaylandDriver::OnSurfaceConfigured(WlWindow& window, std::uint32_t serial) {
    xdg_surface_ack_configure(window.xdgSurface, serial);
    const bool first = !window.configured;
    window.configured = true;
    // A message box is drawn by its own code at its own size, so the size offered is dropped.
    if (window.messageBox != 0) {
        g_toplevelConfigure = {};
        if (const auto box = m_messageBoxes.find(window.messageBox); box != m_messageBoxes.end())
            DrawBox(*box->second);
        return;
    }
    // A popup's place and size came through OnPopupConfigure; what is left is to draw it the first
    // time.
    if (window.toplevel == nullptr) {
        if (first)
            PresentWhole(window);
        return;
    }
    const ToplevelConfigure configure = std::exchange(g_toplevelConfigure, {});
    // Each configure tells the state as the compositor keeps it, also in answer to a request it
    // declined (sway keeps a floating window's size when asked to maximise it). It says nothing
    // of minimising.
    const ShowState state = configure.maximized ? ShowState::Maximized : ShowState::Normal;
    window.stateShown = state;
    // A minimized window stays so for the core, as the configure cannot speak of it. An unchanged
    // state is not reported, so the core does not hear back what it asked for.
    if (window.show != ShowState::Minimized && state != window.show) {
        window.show = state;
        Hand([hwnd = window.hwnd, state] { host::StateChangedOutside(hwnd, state); });
    }
    const RECT& now = Bounds(window);
    // A size of 0 leaves the choice to us and does not count as a resize.
    const bool resized = configure.width > 0 && configure.height > 0 &&
                         (configure.width != Width(now) || configure.height != Height(now));
    if (resized) {
        // Sized where the window stands when the core takes the news, after a state it is told
        // before.
        Hand([hwnd = window.hwnd, width = configure.width, height = configure.height] {
            if (const std::optional<WindowDesc> desc = host::DescribeWindow(hwnd)) {
                const RECT& b = desc->bounds;
                host::MovedOrSized(hwnd, {b.left, b.top, b.left + width, b.top + height}, true);
            }
        });
    }
    // What the core drew for the state it asked for waited for this answer, which may decline
    // it: frames go on once the core has taken the answer in.
    if (window.answerPending) {
        // Handed over after the state and the size, so the core has heard both when the whole
        // window is drawn. The window is looked up again, since it may be gone or no longer
        // waiting.
        Hand([this, hwnd = window.hwnd] {
            if (WlWindow* w = Find(hwnd); w != nullptr && w->answerPending) {
                w->answerPending = false;
                PresentWhole(*w);
            }
        });
        return;
    }
    // A new size is drawn by the core and presented then; the first frame shows what there is.
    if (first || !resized)
        PresentWhole(window);
    // The launcher's token activates the first window once it shows; programs we start do not
    // inherit it.
    if (first && !m_startupToken.empty() && m_activation != nullptr)
        xdg_activation_v1_activate(m_activation, m_startupToken.c_str(), window.surface);
    // Cleared at the first configure of a toplevel even if it could not be used, so a later window
    // does not take it up.
    if (first)
        m_startupToken.clear();
}

// A message box ends with the result its type gives for cancelling. Another window is not closed
// here: the core is asked, and it may keep the window open.
void WaylandDriver::OnToplevelClose(WlWindow& window) {
    if (const auto box = m_messageBoxes.find(window.messageBox); box != m_messageBoxes.end()) {
        EndBox(*box->second, drivers::CancelResult(box->second->type));
        return;
    }
    Hand([hwnd = window.hwnd] { host::CloseRequested(hwnd); });
}

// The compositor gives the place it settled on, relative to the parent: with the parent at (100,
// 100), x 30, y 60 and a size of 200 by 150 the bounds are (130, 160)-(330, 310).
void WaylandDriver::OnPopupConfigure(WlWindow& window, int x, int y, int width, int height) {
    WlWindow* parent = Find(window.parent);
    if (parent == nullptr)
        return;
    const RECT& from = Bounds(*parent);
    const RECT bounds{from.left + x, from.top + y, from.left + x + width, from.top + y + height};
    if (std::memcmp(&bounds, &window.bounds, sizeof bounds) != 0) {
        // Stored before the core is told: if the core passes the same bounds back, WindowChanged
        // sees no move and does not rebuild the popup.
        window.bounds = bounds;
        Hand([hwnd = window.hwnd, bounds] { host::MovedOrSized(hwnd, bounds, true); });
    }
}

void WaylandDriver::OnPopupDone(WlWindow& window) {
    // The compositor took the popup away (a click elsewhere): its parent has the keyboard again.
    HideSurface(window);
    m_focusReported = window.parent;
    Hand([parent = window.parent] { host::FocusChangedOutside(parent); });
}

// The size offered is not used, as ApplyLayerPlace asked for a fixed one; the first configure just
// opens the way for drawing.
void WaylandDriver::OnLayerConfigure(WlWindow& window, std::uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(window.layer, serial);
    const bool first = !window.configured;
    window.configured = true;
    if (first)
        PresentWhole(window);
}

// Pixels for an unconfigured window are dropped, since its first configure draws everything. While
// a frame or an answer is awaited only the damaged area is remembered, not the pixels; they are
// fetched anew when it is drawn.
void WaylandDriver::Present(HWND hwnd, const PixelView& pixels, const RECT& dirty) {
    WlWindow* window = Find(hwnd);
    if (window == nullptr || pixels.bits == nullptr || !window->configured)
        return;
    if (window->framePending || window->answerPending) {
        window->pendingDamage = Union(window->pendingDamage.value_or(RECT{}), dirty);
        return;
    }
    Draw(*window, pixels,
         Union(std::exchange(window->pendingDamage, std::nullopt).value_or(RECT{}), dirty));
}

// Draws the pixels the core holds now, over their full size; when the core has none, nothing is
// sent.
void WaylandDriver::PresentWhole(WlWindow& window) {
    const std::optional<PixelView> pixels = host::WindowPixels(window.hwnd);
    if (!pixels || pixels->bits == nullptr)
        return;
    Draw(window, *pixels, RECT{0, 0, pixels->width, pixels->height});
}

void WaylandDriver::OnFrameDone(WlWindow& window) {
    if (window.frame != nullptr)
        wl_callback_destroy(window.frame);
    window.frame = nullptr;
    window.framePending = false;
    // The damage stays pending here; the work OnSurfaceConfigured handed to the loop draws the
    // whole window once the answer is in.
    if (window.answerPending)
        return;
    if (const std::optional<RECT> damage = std::exchange(window.pendingDamage, std::nullopt)) {
        // Fetched now rather than at Present, so several changes during one frame become a single
        // draw of the latest pixels.
        const std::optional<PixelView> pixels = host::WindowPixels(window.hwnd);
        if (pixels && pixels->bits != nullptr)
            Draw(window, *pixels, *damage);
    }
}

// Returns null if the memory cannot be had. The caller owns the result and has to destroy the
// wl_buffer and unmap the data itself, as the callers here do. At four bytes a pixel, 800 by 600
// takes a stride of 3200 and 1,920,000 bytes.
std::unique_ptr<Buffer> WaylandDriver::CreateBuffer(int width, int height, bool alpha) {
    const int stride = width * 4;
    const std::size_t size = static_cast<std::size_t>(stride) * height;
    const int fd = memfd_create("vellora-buffer", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return nullptr;
    }
    // Shared, so that what is written here is seen by the compositor, which maps the same memory.
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, static_cast<int32_t>(size));
    auto buffer = std::make_unique<Buffer>();
    buffer->buffer = wl_shm_pool_create_buffer(
        pool, 0, width, height, stride, alpha ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and the mapping and the queued request do not
    // depend on our descriptor, so both can be given up here.
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer->data = static_cast<std::uint8_t*>(data);
    buffer->size = size;
    buffer->width = width;
    buffer->height = height;
    buffer->alpha = alpha;
    // Nothing has been drawn yet, so the first Draw must fill the whole buffer, however small its
    // damage.
    buffer->stale = {0, 0, width, height};
    // The listener gets the address of the Buffer, which stays the same when its unique_ptr is
    // moved into a window.
    wl_buffer_add_listener(buffer->buffer, &kBufferListener, buffer.get());
    return buffer;
}

// Returns an idle buffer of the right size and format, makes one if fewer than three exist, or
// gives null, upon which Draw puts the damage off.
Buffer* WaylandDriver::FreeBuffer(WlWindow& window, int width, int height) {
    const bool alpha = window.layered || window.opacity < 255;
    auto& buffers = window.buffers;
    // Buffers of another size or format are of no more use once the compositor lets them go.
    std::erase_if(buffers, [&](const std::unique_ptr<Buffer>& b) {
        const bool old = b->width != width || b->height != height || b->alpha != alpha;
        // A busy buffer of an old size stays for now and still counts towards the limit; a later
        // call removes it once it is released.
        if (old && !b->busy) {
            wl_buffer_destroy(b->buffer);
            munmap(b->data, b->size);
        }
        return old && !b->busy;
    });
    for (auto& buffer : buffers)
        if (!buffer->busy && buffer->width == width && buffer->height == height &&
            buffer->alpha == alpha)
            return buffer.get();
    if (buffers.size() >= kMaxBuffers)
        return nullptr;
    std::unique_ptr<Buffer> made = CreateBuffer(width, height, alpha);
    if (!made)
        return nullptr;
    buffers.push_back(std::move(made));
    return buffers.back().get();
}

// Brings one free buffer up to date, attaches it and asks for a frame event. The copying covers
// only what this buffer lacks, which is why each buffer tracks its own stale area.
void WaylandDriver::Draw(WlWindow& window, const PixelView& pixels, const RECT& dirty) {
    Buffer* buffer = FreeBuffer(window, pixels.width, pixels.height);
    if (buffer == nullptr) {
        // Every buffer is on the screen: drawn once the compositor lets one go.
        window.pendingDamage = Union(window.pendingDamage.value_or(RECT{}), dirty);
        return;
    }
    const RECT whole{0, 0, pixels.width, pixels.height};
    // This buffer may have missed earlier frames drawn into others: if (0, 0)-(10, 10) went to
    // another buffer and (20, 0)-(30, 10) is dirty now, (0, 0)-(30, 10) is copied.
    RECT area = Union(buffer->stale, dirty);
    // Clipped to the pixels, since damage gathered before a resize may reach past the new size and
    // the copy would run out of the buffer.
    area = {std::max(area.left, whole.left), std::max(area.top, whole.top),
            std::min(area.right, whole.right), std::min(area.bottom, whole.bottom)};
    if (IsEmpty(area))
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(Width(area)) * 4;
    for (LONG y = area.top; y < area.bottom; ++y) {
        // The source has a stride of its own, while the buffer's rows are packed at four bytes a
        // pixel.
        const std::uint8_t* from =
            pixels.bits + static_cast<std::size_t>(y) * pixels.stride + area.left * 4;
        std::uint8_t* to =
            buffer->data + static_cast<std::size_t>(y) * buffer->width * 4 + area.left * 4;
        // An opaque window is copied row by row. Otherwise adding 127 before dividing by 255
        // rounds to the nearest: a channel of 200 at opacity 128 becomes 25727 / 255 = 100.
        if (window.opacity == 255 || !buffer->alpha) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        // Whole-window opacity: every premultiplied channel scaled alike.
        for (std::size_t i = 0; i < rowBytes; ++i)
            to[i] = static_cast<std::uint8_t>((from[i] * window.opacity + 127) / 255);
    }
    // This buffer is now current, and the others lack just the new damage; what they missed
    // earlier is already in their own stale areas.
    buffer->stale = {};
    for (auto& other : window.buffers)
        if (other.get() != buffer)
            other->stale = Union(other->stale, dirty);
    wl_surface_attach(window.surface, buffer->buffer, 0, 0);
    if (m_compositorVersion >= 3)
        wl_surface_set_buffer_scale(window.surface, m_scale);
    // Buffer damage is in the buffer's pixels, like the area. The older request counts in surface
    // units, which differ at other scales, so there the whole surface is named.
    if (m_compositorVersion >= 4)
        wl_surface_damage_buffer(window.surface, area.left, area.top, Width(area), Height(area));
    else
        wl_surface_damage(window.surface, 0, 0, INT32_MAX, INT32_MAX);
    buffer->busy = true;
    // The request goes with the commit below; until its event comes, framePending makes Present
    // gather damage instead of drawing.
    window.frame = wl_surface_frame(window.surface);
    wl_callback_add_listener(window.frame, &kFrameListener, &window);
    window.framePending = true;
    wl_surface_commit(window.surface);
    wl_display_flush(m_display);
}

// Keeps the set of outputs the surface is on, from which the common scale is worked out anew.
void WaylandDriver::OnSurfaceOutput(WlWindow& window, wl_output* output, bool entered) {
    if (entered)
        window.outputs.insert(output);
    else
        window.outputs.erase(output);
    FollowOutputScale();
}

// A window is drawn at the scale of the outputs it is on, sharp on the finest of them; a window
// moved wholly to an output of another scale is drawn again at that one.
void WaylandDriver::FollowOutputScale() {
    // One scale serves all windows: with toplevels on outputs of scale 1 and 2 it is 2. Popups,
    // notices and shadows have no say.
    int wanted = 0;
    for (const auto& [hwnd, window] : m_windows)
        if (window->toplevel != nullptr)
            for (wl_output* output : window->outputs)
                if (const Output* known = FindOutput(output))
                    wanted = std::max(wanted, known->scale);
    // On no known output the scale stays as it is. The comparison is with the scale last asked
    // for, as the change itself waits in the loop and further events must not queue it again.
    if (wanted == 0 || wanted == m_scaleWanted)
        return;
    m_scaleWanted = wanted;
    Hand([this, wanted] {
        // Set before the core is told, so that what it draws in answer already uses the new scale.
        m_scale = wanted;
        host::ScaleChanged();
        // The cursor's pictures are loaded again at the new scale.
        if (m_cursorTheme != nullptr)
            wl_cursor_theme_destroy(std::exchange(m_cursorTheme, nullptr));
        if (m_pointerWindow != nullptr)
            SetCursor();
    });
}

// A client cannot take the keyboard on Wayland; it can ask the compositor to activate a window
// of its own with a token from its latest input, which the compositor may grant.
void WaylandDriver::Activated(HWND hwnd) {
    if (WlWindow* window = Find(hwnd))
        RequestActivation(*window);
}

// The request is made in the name of the window that has the keyboard, so without one there is
// nothing to ask with; a window that already has it needs no asking.
void WaylandDriver::RequestActivation(WlWindow& window) {
    if (window.toplevel == nullptr || !window.configured || &window == m_keyboardWindow ||
        m_activation == nullptr || m_keyboardWindow == nullptr)
        return;
    const HWND hwnd = window.hwnd;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(m_activation);
    // The handle goes along rather than the window's address, because the window may be destroyed
    // before the token arrives.
    xdg_activation_token_v1_add_listener(token, &kTokenListener, hwnd);
    xdg_activation_token_v1_set_serial(token, m_inputSerial, m_seat);
    xdg_activation_token_v1_set_surface(token, m_keyboardWindow->surface);
    xdg_activation_token_v1_commit(token);
    wl_display_flush(m_display);
}

// The window is looked up again: if it was hidden or destroyed in the meantime, the token goes
// unused.
void WaylandDriver::OnActivationToken(HWND hwnd, const char* token) {
    if (const WlWindow* window = Find(hwnd); window != nullptr && window->toplevel != nullptr)
        xdg_activation_v1_activate(m_activation, token, window->surface);
    wl_display_flush(m_display);
}

// Hands the drag to the compositor, which follows the pointer itself, so the point is not needed.
// False means that nothing was started: the window has no toplevel, there is no seat, or the hit
// code names no edge.
bool WaylandDriver::BeginMoveSize(HWND hwnd, MoveSizeKind kind, LRESULT hitCode, POINT) {
    WlWindow* window = Find(hwnd);
    if (window == nullptr || window->toplevel == nullptr || m_seat == nullptr)
        return false;
    if (kind == MoveSizeKind::Move) {
        // The serial ties the request to a button press; the compositor may ignore a move without
        // a valid one.
        xdg_toplevel_move(window->toplevel, m_seat, m_pressSerial);
    } else {
        struct Edge {
            LRESULT hit;
            std::uint32_t edge;
        };
        static constexpr Edge kEdges[] = {
            {HTTOP, XDG_TOPLEVEL_RESIZE_EDGE_TOP},
            {HTBOTTOM, XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM},
            {HTLEFT, XDG_TOPLEVEL_RESIZE_EDGE_LEFT},
            {HTRIGHT, XDG_TOPLEVEL_RESIZE_EDGE_RIGHT},
            {HTTOPLEFT, XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT},
            {HTTOPRIGHT, XDG_TOPLEVEL_RESIZE_EDGE_TOP_RIGHT},
            {HTBOTTOMLEFT, XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_LEFT},
            {HTBOTTOMRIGHT, XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT},
        };
        // A hit code outside the table returns before anything is sent and before a release is
        // noted as owed.
        const auto* edge = std::find_if(std::begin(kEdges), std::end(kEdges),
                                        [hitCode](const Edge& e) { return e.hit == hitCode; });
        if (edge == std::end(kEdges))
            return false;
        xdg_toplevel_resize(window->toplevel, m_seat, m_pressSerial, edge->edge);
    }
    // The compositor has the pointer now: the release goes to it, not to us.
    m_releaseOwed = true;
    wl_display_flush(m_display);
    return true;
}

} // namespace win32::wayland
