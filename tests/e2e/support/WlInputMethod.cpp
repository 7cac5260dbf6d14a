// An input method for the Wayland tests, through a wlroots compositor's input-method-v2. Reads
// lines from standard input and sends each to the text input it is active for:
// "preedit TEXT" composes TEXT, "commit TEXT" commits TEXT and ends the composition. Prints
// "active" each time a text input enables it and "inactive" when it is left.
// Usage: wl-input-method
#include "input-method-unstable-v2-client.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// Turns lines from standard input into input method requests and the compositor's events into
// lines on standard output. One loop polls both sides, so neither holds up the other. The registry
// listener finds the manager and the seat, from which main makes the input method; its listener
// keeps the active state and the serial that each commit must carry.
zwp_input_method_manager_v2* g_manager = nullptr;
wl_seat* g_seat = nullptr;
uint32_t g_serial = 0; // the count of done events, as the compositor counts them
// Activation takes effect only with the next done event, so it waits here until then.
bool g_pendingActive = false;
bool g_active = false;

// The slots are activate, deactivate, surrounding text, change cause, content type, done and
// unavailable.
const zwp_input_method_v2_listener kListener = {
    [](void*, zwp_input_method_v2*) { g_pendingActive = true; },
    [](void*, zwp_input_method_v2*) { g_pendingActive = false; },
    [](void*, zwp_input_method_v2*, const char*, uint32_t, uint32_t) {},
    [](void*, zwp_input_method_v2*, uint32_t) {},
    [](void*, zwp_input_method_v2*, uint32_t, uint32_t) {},
    [](void*, zwp_input_method_v2*) {
        // Counted at each done, even if nothing changed: the compositor compares a commit's serial
        // with its own count.
        ++g_serial;
        // Prints changes only: activate and deactivate before the same done give no line, nor does
        // a second activate while active.
        if (g_pendingActive != g_active) {
            g_active = g_pendingActive;
            std::printf(g_active ? "active\n" : "inactive\n");
            std::fflush(stdout);
        }
    },
    [](void*, zwp_input_method_v2*) {
        std::fprintf(stderr, "wl-input-method: another input method is in use\n");
        std::exit(1);
    },
};

const wl_registry_listener kRegistryListener = {
    [](void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        if (std::strcmp(interface, zwp_input_method_manager_v2_interface.name) == 0)
            g_manager = static_cast<zwp_input_method_manager_v2*>(
                wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g_seat == nullptr)
            g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    },
    [](void*, wl_registry*, uint32_t) {},
};

// Splits at the first space, so "commit a b" commits "a b". A verb alone has an empty text, and an
// empty preedit clears the composition.
void Run(zwp_input_method_v2* method, const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string text = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "preedit") {
        // The cursor is given in bytes, not characters: for a UTF-8 "é" it is 2. Begin and end are
        // equal, which puts a plain cursor behind the text.
        const auto end = static_cast<int32_t>(text.size());
        zwp_input_method_v2_set_preedit_string(method, text.c_str(), end, end);
    } else if (verb == "commit") {
        // No preedit goes with it, and the protocol takes a missing one as empty: that ends the
        // composition.
        zwp_input_method_v2_commit_string(method, text.c_str());
    } else {
        std::fprintf(stderr, "wl-input-method: unknown line '%s'\n", line.c_str());
        return;
    }
    // Until this request the text is only pending; the compositor applies it here. An unknown line
    // has returned before.
    zwp_input_method_v2_commit(method, g_serial);
}

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wl-input-method: no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (g_manager == nullptr || g_seat == nullptr) {
        std::fprintf(stderr, "wl-input-method: the compositor offers no input method\n");
        return 1;
    }
    zwp_input_method_v2* method = zwp_input_method_manager_v2_get_input_method(g_manager, g_seat);
    zwp_input_method_v2_add_listener(method, &kListener, nullptr);
    // Lets a refusal, when the seat already has an input method, arrive and end the program before
    // "ready" is printed.
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string pending;
    while (true) {
        // Requests made by the last lines would otherwise stay in the client's buffer while poll
        // sleeps.
        wl_display_flush(display);
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            return 1;
        if (fds[0].revents & POLLIN) {
            if (wl_display_dispatch(display) == -1)
                return 1;
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            return 1;
        }
        // A closed pipe may report only a hang-up; the read then gives 0 and the program ends with
        // success.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                return 0;
            pending.append(buffer, static_cast<std::size_t>(n));
            // A read can end in the middle of a line or hold many: whole lines are run and the
            // rest waits for the next read.
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                Run(method, pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }
}
