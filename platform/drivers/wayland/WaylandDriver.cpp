// The wayland driver's connection: the globals, the outputs, the wait for events.
#include "platform/drivers/wayland/WaylandDriver.h"

#include "primary-selection-unstable-v1-client.h"
#include "text-input-unstable-v3-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-foreign-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Connects to the compositor, binds the globals it announces and turns what it tells into closures
// the core receives one at a time. CreateWaylandDriver opens the connection and hands it to the
// driver, whose Initialise must succeed before anything else is used: one roundtrip fills the
// globals, a second the outputs' sizes and scales. From then on Wait is the hub, where listeners
// run, key repeats come due and m_events is emptied by one closure a call.
extern char** environ;

namespace win32::wayland {
namespace {

// Binding above the offered version is a protocol error, and binding above the wanted one could
// bring events the listeners have no slot for. With 4 wanted, an offer of 6 binds 4 and an offer
// of 3 binds 3.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
       std::uint32_t version) {
        static_cast<WaylandDriver*>(data)->OnGlobal(registry, name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) {
        static_cast<WaylandDriver*>(data)->OnGlobalRemoved(name);
    },
};

// The answer goes out only while events are dispatched, so a handler that blocks for long can make
// the compositor think the program hangs.
const xdg_wm_base_listener kWmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

Output& OutputOf(void* data) {
    return *static_cast<Output*>(data);
}

// The slots follow the protocol's order: geometry, mode, done, scale, name, description. The last
// two exist from version 4 on, and OnGlobal binds at most 2.
const wl_output_listener kOutputListener = {
    [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
       const char*, int32_t) {
        OutputOf(data).x = x;
        OutputOf(data).y = y;
    },
    [](void* data, wl_output*, std::uint32_t flags, int32_t width, int32_t height, int32_t) {
        // An output may list several modes; only the current one gives its size.
        if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
            OutputOf(data).width = width;
            OutputOf(data).height = height;
        }
    },
    [](void* data, wl_output*) {
        // The driver pointer stays null until Initialise has worked out the first scale, so the
        // done events of its second roundtrip do nothing here.
        if (OutputOf(data).driver != nullptr)
            OutputOf(data).driver->FollowOutputScale();
    },
    [](void* data, wl_output*, int32_t factor) { OutputOf(data).scale = std::max(factor, 1); },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

} // namespace

WaylandDriver::WaylandDriver(wl_display* display, WaylandProgram program)
    : m_display(display), m_program(std::move(program)) {}

WaylandDriver::~WaylandDriver() {
    m_accessibility.reset();
    m_windows.clear();
    if (m_cursorTheme != nullptr)
        wl_cursor_theme_destroy(m_cursorTheme);
    // Disconnecting frees the display that the cursor theme's buffers still refer to, so it comes
    // last.
    wl_display_disconnect(m_display);
}

void WaylandDriver::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                             std::uint32_t version) {
    // The view makes each == below compare the text; two char pointers would compare addresses.
    const std::string_view is(interface);
    if (is == wl_compositor_interface.name) {
        // This is the version Bind settles on in the next line, so both 4s must change together.
        m_compositorVersion = std::min(version, 4u);
        m_compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (is == wl_subcompositor_interface.name) {
        m_subcompositor =
            Bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    } else if (is == wl_shm_interface.name) {
        m_shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (is == wl_seat_interface.name && m_seat == nullptr) {
        // The first seat wins; a further one matches no branch and is left unbound.
        m_seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        AddSeatListener();
    } else if (is == wl_output_interface.name) {
        Output output;
        output.name = name;
        // Version 2 brings the scale and done events. From a version 1 output neither comes, and
        // its scale stays 1.
        output.output = Bind<wl_output>(registry, name, &wl_output_interface, version, 2);
        m_outputs.push_back(output);
    } else if (is == xdg_wm_base_interface.name) {
        m_wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(m_wmBase, &kWmBaseListener, this);
    } else if (is == zxdg_decoration_manager_v1_interface.name) {
        m_decorations = Bind<zxdg_decoration_manager_v1>(
            registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (is == zwlr_layer_shell_v1_interface.name) {
        m_layerShell =
            Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
    } else if (is == wl_data_device_manager_interface.name) {
        m_dataManager = Bind<wl_data_device_manager>(registry, name,
                                                     &wl_data_device_manager_interface, version, 3);
    } else if (is == zwp_primary_selection_device_manager_v1_interface.name) {
        m_primaryManager = Bind<zwp_primary_selection_device_manager_v1>(
            registry, name, &zwp_primary_selection_device_manager_v1_interface, version, 1);
    } else if (is == "zwlr_screencopy_manager_v1") {
        // The offer itself is the information, so nothing is bound.
        m_wlroots = true;
    } else if (is == zxdg_exporter_v1_interface.name) {
        m_exporter =
            Bind<zxdg_exporter_v1>(registry, name, &zxdg_exporter_v1_interface, version, 1);
    } else if (is == zwp_text_input_manager_v3_interface.name) {
        m_textInputManager = Bind<zwp_text_input_manager_v3>(
            registry, name, &zwp_text_input_manager_v3_interface, version, 1);
    } else if (is == xdg_activation_v1_interface.name) {
        m_activation =
            Bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
    }
}

void WaylandDriver::OnGlobalRemoved(std::uint32_t name) {
    // The removal of any global arrives here, known only by its registry number; one that is no
    // output is ignored.
    const auto it = std::find_if(m_outputs.begin(), m_outputs.end(),
                                 [name](const Output& o) { return o.name == name; });
    if (it == m_outputs.end())
        return;
    wl_output_destroy(it->output);
    m_outputs.erase(it);
    Hand([] { host::MonitorsChanged(); });
}

Output* WaylandDriver::FindOutput(wl_output* output) {
    const auto it = std::find_if(m_outputs.begin(), m_outputs.end(),
                                 [output](const Output& o) { return o.output == output; });
    // The pointer leads into m_outputs and holds only until that vector grows or shrinks.
    return it == m_outputs.end() ? nullptr : &*it;
}

bool WaylandDriver::Initialise(std::string* error) {
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    // The registry's announcements have all been through OnGlobal when this returns, so a member
    // that is still null was not offered.
    if (wl_display_roundtrip(m_display) < 0) {
        *error = "the Wayland compositor closed the connection";
        return false;
    }
    if (m_compositor == nullptr || m_shm == nullptr || m_wmBase == nullptr) {
        *error = "the Wayland compositor offers no xdg-shell windows";
        return false;
    }
    CreateDataDevices();
    CreateTextInput();
    if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"); token != nullptr) {
        m_startupToken = token;
        // The token is meant for this program alone; left in place, it would pass to the processes
        // ShellOpen starts with this environment.
        unsetenv("XDG_ACTIVATION_TOKEN");
    }
    // The outputs' listeners are added once the vector holds them all: each listens by address.
    for (Output& output : m_outputs)
        wl_output_add_listener(output.output, &kOutputListener, &output);
    wl_display_roundtrip(m_display);
    // Until a window is on an output, the scale is the largest of the outputs': a window drawn at
    // it is sharp on each.
    for (Output& output : m_outputs) {
        m_scale = std::max(m_scale, output.scale);
        output.driver = this;
    }
    m_scaleWanted = m_scale;
    return true;
}

std::vector<MonitorDesc> WaylandDriver::Monitors() {
    std::vector<MonitorDesc> monitors;
    for (const Output& output : m_outputs) {
        if (output.width <= 0 || output.height <= 0)
            continue;
        // The mode is in pixels but the position is in scaled units, so only the size is divided:
        // 3840x2160 at scale 2, placed at x 1920, spans 1920 to 3840 and 0 to 1080.
        const RECT area{output.x, output.y, output.x + output.width / output.scale,
                        output.y + output.height / output.scale};
        monitors.push_back({area, area, monitors.empty()});
    }
    // With no usable output, callers still get one monitor and never an empty list.
    if (monitors.empty())
        monitors.push_back({RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080}, true});
    return monitors;
}

// The monotonic clock does not jump when the system time is set. Deadlines given to Wait must be
// counted on it too.
std::uint64_t WaylandDriver::NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

void WaylandDriver::Wait(std::optional<std::uint64_t> deadlineMs) {
    // The list is taken out first, so children still running can be put back during the loop. A
    // result of 0 means still running; after any other the pid is dropped.
    for (int pid : std::exchange(m_children, {}))
        if (waitpid(pid, nullptr, WNOHANG) == 0)
            m_children.push_back(pid);
    for (;;) {
        // One outside event at a time: the core handles its messages before the next, so that
        // the key state it reads with each is the state of that moment.
        if (!m_events.empty()) {
            // The event leaves the queue before it runs, so a Wait nested inside it cannot run it
            // again.
            const std::function<void()> event = std::move(m_events.front());
            m_events.pop_front();
            event();
            return;
        }
        if (wl_display_dispatch_pending(m_display) > 0)
            continue;
        RepeatDue();
        if (!m_events.empty())
            continue;
        // StartAccessibility sets the flag before all else, so this branch is taken once and the
        // loop cannot spin on it.
        if (!m_accessibilityTried && Shown()) {
            StartAccessibility(); // idle with the first window on the screen
            continue;
        }
        // Sleep ends at the earlier of the deadline and the next key repeat: at 1000, with a
        // deadline of 1500 and a repeat due at 1040, the timeout is 40. Only a passed deadline
        // returns; an overdue repeat gives 0 and goes round again.
        std::optional<std::uint64_t> due = deadlineMs;
        if (m_repeatKey != 0)
            due = due ? std::min(*due, m_repeatDueMs) : m_repeatDueMs;
        int timeout = -1;
        if (due) {
            const std::uint64_t now = NowMs();
            if (deadlineMs && now >= *deadlineMs)
                return;
            timeout =
                *due > now ? static_cast<int>(std::min<std::uint64_t>(*due - now, INT_MAX)) : 0;
        }
        if (!m_children.empty())
            timeout = timeout < 0 ? 1000 : std::min(timeout, 1000);
        // Preparing fails while undispatched events are queued, so they are dispatched first. Once
        // it succeeds, the read must be ended by either wl_display_read_events or
        // wl_display_cancel_read, as both branches after the poll do.
        while (wl_display_prepare_read(m_display) != 0)
            wl_display_dispatch_pending(m_display);
        // Requests still in the buffer would otherwise sit there during the sleep, and the
        // compositor could not answer them.
        wl_display_flush(m_display);
        // The display's entry must stay first, since its result is read back with front().
        std::vector<pollfd> fds{{wl_display_get_fd(m_display), POLLIN, 0}};
        PollSaveDialog(fds, timeout);
        // The portal's dialog iterates GLib's main context while it is open; the bridge waits.
        const bool bridgePolls = m_accessibility && !m_saveDialogOpen;
        if (bridgePolls)
            m_accessibility->AddPollFds(fds, timeout);
        const int ready = poll(fds.data(), fds.size(), timeout);
        const pollfd fd = fds.front();
        // What assistive technology asked for may have queued messages.
        const bool bridged = bridgePolls && m_accessibility->AfterPoll(fds);
        // The dialog's end wakes the loop that runs beside it.
        const bool ended = SaveDialogPolled(fds);
        if (ready > 0 && (fd.revents & POLLIN) != 0) {
            // Reading only queues the events; their listeners run at the dispatch in the next
            // round.
            if (wl_display_read_events(m_display) < 0)
                ExitProcess(1); // the compositor has gone: so have our windows
        } else {
            wl_display_cancel_read(m_display);
        }
        if ((fd.revents & (POLLHUP | POLLERR)) != 0)
            ExitProcess(1);
        if (ended || bridged || (ready < 0 && errno != EINTR))
            return;
    }
}

bool WaylandDriver::Shown() const {
    return std::any_of(m_windows.begin(), m_windows.end(),
                       [](const auto& entry) { return entry.second->configured; });
}

// With a refusal or no bus, m_accessibility stays null and Wait polls without it, with no second
// try.
void WaylandDriver::StartAccessibility() {
    m_accessibilityTried = true;
    if (drivers::AccessibilityRefused())
        return;
    if (drivers::AccessibilityBusNamed() || drivers::SessionBusHasAccessibilityBus())
        m_accessibility = drivers::AccessibilityBridge::Start();
}

// True means that the opener was started, not that it could open the target.
bool WaylandDriver::ShellOpen(const std::u16string& target) {
    std::string argument = ToUtf8(target);
    if (argument.empty())
        return false;
    // A target that starts with '-' would be read as an option of the opener.
    if (argument.front() == '-')
        argument = "./" + argument;
    std::string opener = "xdg-open";
    // The target is one argument and no shell reads it, so spaces and quotes stay as they are.
    char* argv[] = {opener.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener gets /dev/null for its input, output and errors, and does not share the program's
    // streams.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // A failure comes back as the error number itself, not through errno.
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return false;
    m_children.push_back(pid);
    return true;
}

// The last requests are sent before the end, because std::exit does not unwind the stack and a
// driver held there is not destroyed.
void WaylandDriver::ExitProcess(UINT code) {
    wl_display_flush(m_display);
    std::fflush(nullptr);
    std::exit(static_cast<int>(code));
}

} // namespace win32::wayland

namespace win32 {

// Tells only whether Wayland is asked for, without connecting. The value x11 wins over a set
// WAYLAND_DISPLAY, and an empty WAYLAND_DISPLAY counts as unset.
bool WaylandDisplayNamed() {
    const char* backend = std::getenv("VELLORA_BACKEND");
    if (backend != nullptr && std::strcmp(backend, "x11") == 0)
        return false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0';
}

std::unique_ptr<Driver> CreateWaylandDriver(const WaylandProgram& program, std::string* error) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        if (error)
            *error = "no Wayland compositor answers on WAYLAND_DISPLAY";
        return nullptr;
    }
    // From here the driver owns the connection, so the failing return below also disconnects it.
    auto driver = std::make_unique<wayland::WaylandDriver>(display, program);
    // Initialise writes its message without a null check, while the caller may pass no error
    // string.
    std::string message;
    if (!driver->Initialise(&message)) {
        if (error)
            *error = message;
        return nullptr;
    }
    return driver;
}

} // namespace win32
