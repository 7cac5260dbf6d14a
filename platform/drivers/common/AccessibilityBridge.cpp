// The bridge to assistive technology, loaded from the program's folder where the desktop runs an
// accessibility bus: a program on a desktop without one loads nothing for it.
#include "platform/drivers/common/AccessibilityBridge.h"

#include "platform/Driver.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <gio/gio.h>
#include <string>
#include <unistd.h>

namespace win32::drivers {
namespace {

// Finds out from the environment and the session bus whether assistive technology can be reached,
// and loads the module that talks to it. Start makes none of these checks itself, so the caller
// asks first. The loaded module gets the bridge object as its host and calls back into it for the
// windows, while the accessibility listener is set for as long as the bridge lives. A variable set
// to an empty string counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The folder with its closing slash, "/opt/app/" for "/opt/app/program", or empty when the link
// cannot be read. readlink writes no terminating zero, so the length it returns bounds the string.
std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/') + 1);
}

} // namespace

bool AccessibilityRefused() {
    return IsSet("NO_AT_BRIDGE") && std::string(std::getenv("NO_AT_BRIDGE")) != "0";
}

bool AccessibilityBusNamed() {
    return IsSet("AT_SPI_BUS_ADDRESS");
}

bool SessionBusHasAccessibilityBus() {
    // Asked before GIO is, which might otherwise try to start a bus of its own.
    if (!IsSet("DBUS_SESSION_BUS_ADDRESS") && !IsSet("XDG_RUNTIME_DIR"))
        return false;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr)
        return false;
    // The call blocks for up to 1000 ms; a timeout or an error leaves no reply and counts as no
    // bus.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.a11y.Bus"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return owned != FALSE;
}

std::unique_ptr<AccessibilityBridge> AccessibilityBridge::Start() {
    // RTLD_NOW makes a module with a missing library or symbol fail here, where null can be
    // returned, and not at a later call.
    void* module = dlopen((OwnFolder() + atk::kModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return nullptr;
    auto start = reinterpret_cast<atk::StartFunction>(dlsym(module, atk::kStartName));
    if (start == nullptr)
        return nullptr;
    // The host must exist before the module asks it for the windows.
    auto bridge = std::make_unique<AccessibilityBridge>(nullptr);
    bridge->m_bridge = start(*bridge);
    if (bridge->m_bridge == nullptr)
        return nullptr;
    // Set once the module has started; a bridge that failed to start has a null m_bridge, and its
    // destructor leaves the listener alone.
    SetAccessibilityListener(bridge->m_bridge);
    return bridge;
}

AccessibilityBridge::AccessibilityBridge(atk::Bridge* bridge) : m_bridge(bridge) {}

AccessibilityBridge::~AccessibilityBridge() {
    if (m_bridge != nullptr)
        SetAccessibilityListener(nullptr);
}

std::vector<AccessibleObject*> AccessibilityBridge::Windows() {
    std::vector<AccessibleObject*> windows;
    for (HWND hwnd : host::WindowsInZOrder())
        if (IsWindowVisible(hwnd))
            if (AccessibleObject* object = AccessibleObjectOf(hwnd))
                windows.push_back(object);
    return windows;
}

} // namespace win32::drivers
