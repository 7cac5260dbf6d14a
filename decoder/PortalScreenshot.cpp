// The desktop portal's Screenshot interface on the session bus, with GIO: a module of its own,
// which the screen decoder loads only on Wayland sessions.
#include "decoder/PortalScreenshot.h"

#include <gio/gio.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// Long enough for a desktop that asks the user once whether we may take screenshots, and short of
// the tool's own bound on the decoder.
constexpr auto kAnswerTimeout = std::chrono::seconds(15);

// Portal's Request.Response codes.
enum PortalResponse : guint32 { kSuccess = 0, kCancelledByUser = 1 };

template <typename T, void (*Free)(T*)> struct GFree {
    void operator()(T* p) const { Free(p); }
};
template <typename T> void UnrefObject(T* p) {
    g_object_unref(p);
}
using Bus = std::unique_ptr<GDBusConnection, GFree<GDBusConnection, UnrefObject>>;
using Variant = std::unique_ptr<GVariant, GFree<GVariant, g_variant_unref>>;
using Context = std::unique_ptr<GMainContext, GFree<GMainContext, g_main_context_unref>>;
void FreeChars(char* p) {
    g_free(p);
}
using Chars = std::unique_ptr<char, GFree<char, FreeChars>>;
void FreeError(GError* e) {
    g_error_free(e);
}
using Error = std::unique_ptr<GError, GFree<GError, FreeError>>;

// GLib's warnings go to standard error, which the tool would read as a decoded text.
GLogWriterOutput DiscardLog(GLogLevelFlags, const GLogField*, gsize, gpointer) {
    return G_LOG_WRITER_HANDLED;
}

struct Answer {
    bool arrived = false;
    guint32 response = 2;
    std::string uri;
};

void OnResponse(GDBusConnection*, const char*, const char*, const char*, const char*,
                GVariant* parameters, gpointer data) {
    auto& answer = *static_cast<Answer*>(data);
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &answer.response, &results);
    const char* uri = nullptr;
    if (g_variant_lookup(results, "uri", "&s", &uri) && uri != nullptr)
        answer.uri = uri;
    g_variant_unref(results);
    answer.arrived = true;
}

// The object path of the Request the portal makes for our call, known before the call so that
// its answer cannot come before we listen.
std::string RequestPath(GDBusConnection* bus, std::string_view token) {
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1; // without the ':'
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + std::string(token);
}

class ResponseWatch {
public:
    ResponseWatch(GDBusConnection* bus, const std::string& path, Answer& answer) : m_bus(bus) {
        m_id = g_dbus_connection_signal_subscribe(
            bus, kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &answer, nullptr);
    }
    ~ResponseWatch() { g_dbus_connection_signal_unsubscribe(m_bus, m_id); }
    ResponseWatch(const ResponseWatch&) = delete;
    ResponseWatch& operator=(const ResponseWatch&) = delete;

private:
    GDBusConnection* m_bus;
    guint m_id = 0;
};

gboolean WakeUp(gpointer) {
    return G_SOURCE_REMOVE;
}

// Waits on the context until the answer arrives or the time is up.
void AwaitAnswer(GMainContext* context, const Answer& answer,
                 std::chrono::steady_clock::time_point deadline) {
    while (!answer.arrived) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        GSource* timer = g_timeout_source_new(static_cast<guint>(left.count()));
        g_source_set_callback(timer, WakeUp, nullptr, nullptr);
        g_source_attach(timer, context);
        g_main_context_iteration(context, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
    }
}

Variant CallScreenshot(GDBusConnection* bus, const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kPortal, kPortalPath, "org.freedesktop.portal.Screenshot", "Screenshot",
        g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
        static_cast<int>(std::chrono::milliseconds(kAnswerTimeout).count()), nullptr, &error);
    Error owned(error);
    return Variant(reply);
}

// The local path of the picture the portal wrote for us, into path.
PortalOutcome TakePath(const std::string& uri, char* path, std::size_t size) {
    Chars local(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    if (local == nullptr || std::strlen(local.get()) >= size)
        return PortalOutcome::Failed;
    std::strcpy(path, local.get());
    return PortalOutcome::Captured;
}

} // namespace

extern "C" PortalOutcome VelloraPortalScreenshot(char* path, std::size_t size) {
    g_log_set_writer_func(DiscardLog, nullptr, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    // Our own context, so that the answer is dispatched only where we wait for it.
    Context context(g_main_context_new());
    g_main_context_push_thread_default(context.get());
    PortalOutcome outcome = PortalOutcome::Failed;
    GError* error = nullptr;
    Bus bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    Error owned(error);
    if (bus != nullptr) {
        const std::string token = "vellora" + std::to_string(getpid());
        Answer answer;
        std::string request = RequestPath(bus.get(), token);
        auto watch = std::make_unique<ResponseWatch>(bus.get(), request, answer);
        if (const Variant reply = CallScreenshot(bus.get(), token)) {
            const char* handle = nullptr;
            g_variant_get(reply.get(), "(&o)", &handle);
            // Portals older than handle_token choose the path themselves.
            if (handle != nullptr && request != handle && !answer.arrived) {
                request = handle;
                watch = std::make_unique<ResponseWatch>(bus.get(), request, answer);
            }
            AwaitAnswer(context.get(), answer, deadline);
            if (answer.arrived && answer.response == kSuccess)
                outcome = TakePath(answer.uri, path, size);
            else if (answer.arrived && answer.response == kCancelledByUser)
                outcome = PortalOutcome::Refused;
        }
    }
    g_main_context_pop_thread_default(context.get());
    return outcome;
}
