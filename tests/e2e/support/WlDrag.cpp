// A drag source for the Wayland drop tests: a small window of app id "wl-drag" that, when a
// button is pressed on it, starts a drag offering TYPE with the given lines (CR LF after each),
// as a copy. Prints "ready" once the window shows; exits 0 when the target took the drop, 1 when
// the drag was cancelled or refused.
// Usage: wl-drag TYPE LINE...
#include "xdg-shell-client.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Shows a grey square, waits for a button press on it and runs one drag from there, all driven by
// Wayland events. The listeners work on one shared state: the registry fills in the globals, the
// first configure shows the window, the press starts the drag, and the data source's events set
// the outcome. The main loop dispatches until that outcome is set or the connection fails. Globals
// must be bound before the window and the data device are made from them.
constexpr int kSize = 120;

struct State {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_data_device_manager* dataManager = nullptr;
    wl_data_device* dataDevice = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    std::string type;
    std::string payload;
    // Keeps "ready" to one line, as the compositor may configure the window many times.
    bool shown = false;
    // Stays set once a drag has begun, so a run makes one drag at most.
    bool dragging = false;
    // Below zero means undecided, which keeps the main loop going.
    int outcome = -1; // 0 taken, 1 cancelled
};

State g;

// Shares a block of memory with the compositor as the window's picture: 120 * 4 = 480 bytes a row,
// 57600 in all. Gives null when the memory file cannot be made or sized.
wl_buffer* GreyBuffer() {
    const int stride = kSize * 4;
    const int size = stride * kSize;
    const int fd = memfd_create("wl-drag", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0)
        return nullptr;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The same byte everywhere makes red, green and blue equal; the fourth byte of XRGB is
    // ignored.
    std::memset(data, 0x80, size);
    munmap(data, size);
    wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, kSize, kSize, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland has duplicated the descriptor for
    // sending, so both can go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// The first outcome stays; later calls change nothing.
void Decide(int outcome) {
    if (g.outcome < 0)
        g.outcome = outcome;
}

// The slots follow the protocol's order: target, send, cancelled, drop performed, finished,
// action. A performed drop decides nothing yet, since the target may still be reading the data.
const wl_data_source_listener kSourceListener = {
    [](void*, wl_data_source*, const char*) {},
    [](void*, wl_data_source*, const char*, int32_t fd) {
        // A pipe may take only a part of the data at once, so the rest is offered again until all
        // is written or a write fails.
        std::size_t written = 0;
        while (written < g.payload.size()) {
            const ssize_t n = write(fd, g.payload.data() + written, g.payload.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        // The reader learns from the end of file that the data is complete.
        close(fd);
    },
    // wlroots 0.15 sends cancelled right after dnd_finished: the first of the two tells.
    [](void*, wl_data_source*) { Decide(1); },
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*) { Decide(0); },
    [](void*, wl_data_source*, uint32_t) {},
};

// The serial must be that of the button press: the compositor uses it to tie the drag to a button
// that is still held.
void StartDrag(uint32_t serial) {
    if (g.dragging)
        return;
    g.dragging = true;
    wl_data_source* source = wl_data_device_manager_create_data_source(g.dataManager);
    wl_data_source_add_listener(source, &kSourceListener, nullptr);
    // Type and actions have to be set before the drag starts; the protocol forbids setting actions
    // afterwards.
    wl_data_source_offer(source, g.type.c_str());
    wl_data_source_set_actions(source, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
    wl_data_device_start_drag(g.dataDevice, source, g.surface, nullptr, serial);
}

// Nine slots, as many as version 5 of the pointer has, which is the version the seat is bound at.
// Only the fourth, the button event, matters here, and it takes whichever button is pressed.
const wl_pointer_listener kPointerListener = {
    [](void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
        if (state == WL_POINTER_BUTTON_STATE_PRESSED)
            StartDrag(serial);
    },
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
};

// A client that leaves pings unanswered may be treated as hung.
const xdg_wm_base_listener kWmBaseListener = {
    [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// The acknowledgement must come before the commit that answers the configure. A buffer may be
// attached only after the first configure, which is why the picture is drawn here and not in main.
const xdg_surface_listener kXdgSurfaceListener = {
    [](void*, xdg_surface* surface, uint32_t serial) {
        xdg_surface_ack_configure(surface, serial);
        wl_surface_attach(g.surface, g.buffer, 0, 0);
        wl_surface_damage(g.surface, 0, 0, kSize, kSize);
        wl_surface_commit(g.surface);
        if (!g.shown)
            std::printf("ready\n");
        g.shown = true;
        std::fflush(stdout);
    },
};

// The suggested size is ignored, so the window keeps its own; closing it counts as a cancelled
// drag.
const xdg_toplevel_listener kToplevelListener = {
    [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    [](void*, xdg_toplevel*) { Decide(1); },
};

// The caller must name the type that belongs to the interface, as the cast checks nothing.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t version) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, version));
}

// The first seat is kept. A data device manager below version 3 is passed over, because drag
// actions and the finished event came with that version; main then reports a missing global.
const wl_registry_listener kRegistryListener = {
    [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        const std::string is = interface;
        if (is == wl_compositor_interface.name)
            g.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, 4);
        else if (is == wl_shm_interface.name)
            g.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, 1);
        else if (is == wl_seat_interface.name && g.seat == nullptr)
            g.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, 5);
        else if (is == xdg_wm_base_interface.name)
            g.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, 1);
        else if (is == wl_data_device_manager_interface.name && version >= 3)
            g.dataManager =
                Bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, 3);
    },
    [](void*, wl_registry*, uint32_t) {},
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wl-drag TYPE LINE...\n");
        return 2;
    }
    g.type = argv[1];
    // The arguments "a" and "b" become "a\r\nb\r\n"; with no lines the payload stays empty.
    for (int i = 2; i < argc; ++i)
        g.payload += std::string(argv[i]) + "\r\n";
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wl-drag: no Wayland display\n");
        return 2;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, nullptr);
    // Waits until the compositor has announced its globals, so that the check below sees them.
    wl_display_roundtrip(display);
    if (g.compositor == nullptr || g.shm == nullptr || g.seat == nullptr || g.wmBase == nullptr ||
        g.dataManager == nullptr) {
        std::fprintf(stderr, "wl-drag: the compositor lacks a global this needs\n");
        return 2;
    }
    xdg_wm_base_add_listener(g.wmBase, &kWmBaseListener, nullptr);
    wl_pointer_add_listener(wl_seat_get_pointer(g.seat), &kPointerListener, nullptr);
    g.dataDevice = wl_data_device_manager_get_data_device(g.dataManager, g.seat);
    g.buffer = GreyBuffer();
    g.surface = wl_compositor_create_surface(g.compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(g.wmBase, g.surface);
    xdg_surface_add_listener(xdgSurface, &kXdgSurfaceListener, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
    xdg_toplevel_set_app_id(toplevel, "wl-drag");
    xdg_toplevel_set_title(toplevel, "wl-drag");
    // This commit has no buffer: it asks for the first configure, whose handler attaches one.
    wl_surface_commit(g.surface);
    // Dispatch sends what is queued and sleeps until events come. If the connection is lost the
    // outcome stays -1, which is reported as cancelled.
    while (g.outcome < 0 && wl_display_dispatch(display) != -1) {
    }
    std::printf(g.outcome == 0 ? "taken\n" : "cancelled\n");
    wl_display_disconnect(display);
    return g.outcome == 0 ? 0 : 1;
}
