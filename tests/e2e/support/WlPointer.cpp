// Moves and clicks the pointer of a wlroots compositor through its virtual pointer, as a user's
// mouse would. Steps run in order: move X Y (the first output's logical coordinates),
// press|release|click left|right|middle, wheel N (clicks, down positive), sleep MS, hold (keeps
// the pointer and a keyboard of the us layout until the process is ended: the seat has both for
// the clients from then on, so that the events of later runs, and of wtype, reach them).
// Usage: wl-pointer STEP...
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// Walks through the command line's steps and sends each as virtual pointer requests, waiting for
// the compositor after each group. Before that, two roundtrips are needed: the first collects the
// globals, the second the output's size and scale, from which the range of the coordinates is
// worked out. The hold step differs from the others: it adds a keyboard and stays in the event
// loop, so steps after it are not run.
zwlr_virtual_pointer_manager_v1* g_manager = nullptr;
zwp_virtual_keyboard_manager_v1* g_keyboards = nullptr;
wl_seat* g_seat = nullptr;
wl_output* g_output = nullptr;
// Size of the current mode in pixels, before the scale is taken off.
int g_width = 0;
int g_height = 0;
int g_scale = 1;

// The slots are geometry, mode, done, scale, name and description. An output may announce many
// modes, of which only the current one counts, and a scale below 1 is read as 1 because main
// divides by it.
const wl_output_listener kOutputListener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
       int32_t) {},
    [](void*, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            g_width = width;
            g_height = height;
        }
    },
    [](void*, wl_output*) {},
    [](void*, wl_output*, int32_t factor) { g_scale = factor > 0 ? factor : 1; },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

// The first seat and the first output are kept. The output is bound at version 2 at most, the one
// that brought the scale event; at version 1 no scale comes and it stays 1.
const wl_registry_listener kRegistryListener = {
    [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
            g_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
            g_keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g_seat == nullptr)
            g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, wl_output_interface.name) == 0 && g_output == nullptr)
            g_output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, version < 2 ? version : 2));
    },
    [](void*, wl_registry*, uint32_t) {},
};

// Event times are 32-bit milliseconds with no fixed start, so cutting off the upper bits is fine:
// the value wraps after about 49 days.
uint32_t Now() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Gives the kernel's button code, which Wayland uses too, or -1 for another name.
int ButtonCode(const std::string& name) {
    if (name == "left")
        return BTN_LEFT;
    if (name == "right")
        return BTN_RIGHT;
    if (name == "middle")
        return BTN_MIDDLE;
    return -1;
}

// A keyboard of the us layout that types nothing: the seat keeps its keyboard while it lives.
void HoldKeyboard() {
    // Without a keyboard manager or a seat, hold keeps the pointer alone.
    if (g_keyboards == nullptr || g_seat == nullptr)
        return;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{nullptr, nullptr, "us", nullptr, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    // The keymap's size includes the terminating zero.
    const std::size_t size = std::strlen(text) + 1;
    // The keymap travels as a file descriptor, so its text is first copied into a memory file.
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0) {
        void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        std::memcpy(map, text, size);
        munmap(map, size);
        // Not destroyed on purpose: the seat's keyboard would go with it. It lasts until the
        // connection ends.
        zwp_virtual_keyboard_v1* keyboard =
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g_keyboards, g_seat);
        zwp_virtual_keyboard_v1_keymap(keyboard, XKB_KEYMAP_FORMAT_TEXT_V1, fd,
                                       static_cast<uint32_t>(size));
    }
    // The request holds its own duplicate of the descriptor, so this one can be closed at once.
    if (fd >= 0)
        close(fd);
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

} // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wl-pointer: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (g_manager == nullptr || g_output == nullptr) {
        std::fprintf(stderr, "wl-pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    // The listener is added after the bind but before events are next dispatched, so the output's
    // first events are not missed.
    wl_output_add_listener(g_output, &kOutputListener, nullptr);
    wl_display_roundtrip(display);
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
    // An output of 2560 pixels at scale 2 has an extent of 1280, so "move 640" goes to its middle
    // column.
    const uint32_t extentX = static_cast<uint32_t>(g_width / g_scale);
    const uint32_t extentY = static_cast<uint32_t>(g_height / g_scale);
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        // Takes the next argument and moves the loop past it. At the end of the line it gives an
        // empty string, which the number steps read as 0 and the button steps refuse.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (step == "move") {
            // Two statements, since the order in which a call's arguments are evaluated is not
            // fixed and X must be taken first.
            const long x = std::strtol(next().c_str(), nullptr, 10);
            const long y = std::strtol(next().c_str(), nullptr, 10);
            zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), static_cast<uint32_t>(x),
                                                    static_cast<uint32_t>(y), extentX, extentY);
        } else if (step == "press" || step == "release" || step == "click") {
            const int code = ButtonCode(next());
            if (code < 0) {
                std::fprintf(stderr, "wl-pointer: unknown button\n");
                return 2;
            }
            // A click passes through both branches, a press or a release through one.
            if (step != "release") {
                zwlr_virtual_pointer_v1_button(pointer, Now(), code,
                                               WL_POINTER_BUTTON_STATE_PRESSED);
                // Closes the press as a group of its own and waits for it, so a click does not put
                // press and release into one frame.
                zwlr_virtual_pointer_v1_frame(pointer);
                wl_display_roundtrip(display);
            }
            if (step != "press")
                zwlr_virtual_pointer_v1_button(pointer, Now(), code,
                                               WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (step == "wheel") {
            const long clicks = std::strtol(next().c_str(), nullptr, 10);
            // Sends the distance and the count of clicks, at 10 units a click: "wheel 3" gives 30
            // and 3, "wheel -1" gives -10 and -1, which is up.
            zwlr_virtual_pointer_v1_axis_discrete(pointer, Now(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int(10 * clicks),
                                                  static_cast<int32_t>(clicks));
        } else if (step == "hold") {
            HoldKeyboard();
            // Serves events until the connection breaks or the process is ended from outside.
            while (wl_display_dispatch(display) >= 0) {
            }
            return 0;
        } else if (step == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(next().c_str())));
            // Nothing was sent, so the frame and the roundtrip below are skipped.
            continue;
        } else {
            std::fprintf(stderr, "wl-pointer: unknown step %s\n", step.c_str());
            return 2;
        }
        // The frame tells the compositor that the step's events are complete. The roundtrip
        // returns once it has handled them, so the next step, or the next program, finds their
        // effect.
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(g_manager);
    wl_output_destroy(g_output);
    if (g_seat != nullptr)
        wl_seat_destroy(g_seat);
    wl_registry_destroy(registry);
    // Makes sure the requests above have been handled before the connection closes.
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
