// Types on a headless mutter through its remote desktop interface, as a user's keyboard would:
// one session for the whole run (mutter ends a session when its creator leaves the bus). Reads
// lines from standard input: "text WORDS" types the words, "key KEYSYM" presses and releases the
// keysym (a number: 0xff0d is Return), "ctrl KEYSYM" and "shift KEYSYM" the same with Control or
// Shift held. Prints "ready" once the session runs and "done" after each line.
// Usage: mutter-keys
#include <gio/gio.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kSession = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr guint32 kControl = 0xffe3;
constexpr guint32 kShift = 0xffe1;

GDBusConnection* g_bus = nullptr;
std::string g_session;

bool Call(const char* method, GVariant* arguments) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(g_bus, kService, g_session.c_str(), kSession, method, arguments,
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) {
        std::fprintf(stderr, "mutter-keys: %s: %s\n", method, error->message);
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

bool Keysym(guint32 keysym, bool pressed) {
    return Call("NotifyKeyboardKeysym", g_variant_new("(ub)", keysym, pressed));
}

bool Tap(guint32 keysym) {
    return Keysym(keysym, true) && Keysym(keysym, false);
}

} // namespace

int main() {
    GError* error = nullptr;
    g_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (g_bus == nullptr) {
        std::fprintf(stderr, "mutter-keys: no session bus: %s\n", error->message);
        return 1;
    }
    GVariant* created = g_dbus_connection_call_sync(
        g_bus, kService, "/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession", nullptr,
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (created == nullptr) {
        std::fprintf(stderr, "mutter-keys: no remote desktop: %s\n", error->message);
        return 1;
    }
    const gchar* path = nullptr;
    g_variant_get(created, "(&o)", &path);
    g_session = path;
    g_variant_unref(created);
    if (!Call("Start", nullptr))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        bool ok = true;
        if (line.rfind("text ", 0) == 0) {
            // Latin-1 characters are their own keysyms.
            for (unsigned char c : line.substr(5))
                ok = ok && Tap(c);
        } else if (line.rfind("key ", 0) == 0) {
            ok = Tap(static_cast<guint32>(std::stoul(line.substr(4), nullptr, 0)));
        } else if (line.rfind("ctrl ", 0) == 0 || line.rfind("shift ", 0) == 0) {
            const bool ctrl = line[0] == 'c';
            const guint32 modifier = ctrl ? kControl : kShift;
            ok = Keysym(modifier, true) &&
                 Tap(static_cast<guint32>(std::stoul(line.substr(ctrl ? 5 : 6), nullptr, 0))) &&
                 Keysym(modifier, false);
        }
        std::printf(ok ? "done\n" : "failed\n");
        std::fflush(stdout);
    }
    Call("Stop", nullptr);
    g_object_unref(g_bus);
    return 0;
}
