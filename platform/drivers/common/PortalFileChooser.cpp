// The desktop portal's FileChooser.SaveFile through GIO: the request, its Response signal, and
// GLib's main context polled beside the display's connection while the request is open.
#include "platform/drivers/common/PortalFileChooser.h"
#include "platform/drivers/common/SelectionText.h"

#include "platform/core/Log.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace win32::drivers {

namespace {

// Asks the desktop portal for a save dialog and brings its answer back without blocking the
// window. Start connects to the session bus or reuses the connection, Call subscribes to the
// answer and sends SaveFile, and OnResponse turns the signal into a result that Ended hands over.
// The callbacks run while AfterPoll dispatches GLib's default context, so the caller must put
// AddPollFds and AfterPoll around its own poll while a request is open. One State holds all of
// this, and its address goes to GIO as the callbacks' data.
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// The portal's answers: 0 chosen, 1 cancelled by the user, 2 ended another way (Escape, or a
// backend that failed).
constexpr guint32 kResponseChosen = 0;
constexpr guint32 kResponseOther = 2;
// How long the bus and the portal may take to take the request (connect, then SaveFile's
// reply with the request's path) before the next dialog is tried. Starting the portal on demand
// takes a second or two.
constexpr gint64 kAnswerWaitMs = 5000;

// Monotonic time, so that setting the system's clock does not move a deadline.
gint64 NowMs() {
    return g_get_monotonic_time() / 1000;
}

// Without an address GIO would start a bus of its own ("autolaunch"); only a running one counts.
bool SessionBusExists() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Tells that the socket's file is there, not that a bus answers on it; the deadline in Start
    // covers one that does not.
    return runtime != nullptr && *runtime != '\0' &&
           access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

// The portal's form for a filter's patterns, where 0 marks a glob pattern. The value returned is
// floating, and the tuple it is put into takes it over.
GVariant* PatternList(std::u16string_view patterns) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(us)"));
    for (const std::string& pattern : GtkPatterns(patterns))
        g_variant_builder_add(&builder, "(us)", 0u, pattern.c_str());
    return g_variant_builder_end(&builder);
}

GVariant* Options(const SaveDialogRequest& request, const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    std::u16string folder = request.folder;
    std::u16string name = request.fileName;
    // A path in the name goes before the request's folder: "/home/a/b.txt" gives the folder
    // "/home/a" and the name "b.txt". For "/b.txt" the slash itself is kept, as the folder would
    // otherwise be empty.
    if (const std::size_t slash = name.find_last_of(u'/'); slash != std::u16string::npos) {
        folder = name.substr(0, slash == 0 ? 1 : slash);
        name.erase(0, slash + 1);
    }
    g_variant_builder_add(&options, "{sv}", "current_name",
                          g_variant_new_string(ToUtf8(name).c_str()));
    // The portal takes the folder as bytes with a closing zero, not as a string; without a folder
    // it picks one itself.
    if (!folder.empty())
        g_variant_builder_add(&options, "{sv}", "current_folder",
                              g_variant_new_bytestring(ToUtf8(folder).c_str()));
    if (!request.filters.empty()) {
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        for (const auto& [description, patterns] : request.filters)
            g_variant_builder_add(&filters, "(s@a(us))", ToUtf8(description).c_str(),
                                  PatternList(patterns));
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        // The index counts from 1; 0 or one past the end names no filter and is left out. The
        // chosen filter is built just as in the list, as the portal expects it to be one of those.
        if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size()) {
            const auto& [description, patterns] = request.filters[request.filterIndex - 1];
            g_variant_builder_add(
                &options, "{sv}", "current_filter",
                g_variant_new("(s@a(us))", ToUtf8(description).c_str(), PatternList(patterns)));
        }
    }
    return g_variant_builder_end(&options);
}

} // namespace

// Splits at semicolons and drops empty pieces: "*.doc;*.*" gives "*.doc" and "*". The Windows
// "*.*" means every file, but as a glob it would leave out names without a dot.
std::vector<std::string> GtkPatterns(std::u16string_view patterns) {
    std::vector<std::string> result;
    std::size_t start = 0;
    // A start equal to the size is still a valid, empty piece, as after a closing semicolon; the
    // next step goes past the size and ends the loop.
    while (start <= patterns.size()) {
        const std::size_t end = std::min(patterns.find(u';', start), patterns.size());
        const std::u16string_view pattern = patterns.substr(start, end - start);
        if (!pattern.empty())
            result.push_back(pattern == u"*.*" ? "*" : ToUtf8(pattern));
        start = end + 1;
    }
    return result;
}

// What lasts between callbacks. The bus, the serial number and busSilent carry over from one
// request to the next; Start sets the rest up anew as needed.
struct PortalFileChooser::State {
    GDBusConnection* bus = nullptr;
    // One for each request, covering the connection and the SaveFile call.
    GCancellable* cancellable = nullptr;
    guint subscription = 0;
    std::string handle; // the request's object path
    SaveDialogRequest request;
    std::string parent;
    // True from Start until End; while it is false AddPollFds adds nothing.
    bool open = false;
    // The program closed the request itself, so a failure that comes in later reads as cancelled
    // and no other dialog is opened.
    bool closing = false;
    bool endedOtherWay = false;
    std::optional<SaveDialogResult> result;
    unsigned serial = 0;
    // Until the portal has taken the request: the time by which it must have, 0 once it has.
    gint64 answerDeadlineMs = 0;
    // A bus that never finished the connection is not asked again: GIO keeps that connection.
    bool busSilent = false;

    // Whether this object owns GLib's default context, which must be released as often as it was
    // acquired.
    bool acquired = false;
    bool prepared = false;
    gint priority = 0;
    std::vector<GPollFD> fds;
    // Where GLib's descriptors begin in the caller's list, so that AfterPoll can find their
    // results again.
    std::size_t firstFd = 0;

    // Pending calls are cancelled first, since they still carry this object's address. The
    // subscription goes while the bus it was made on is still held, and the bus last.
    ~State() {
        if (cancellable != nullptr) {
            g_cancellable_cancel(cancellable);
            g_object_unref(cancellable);
        }
        Unsubscribe();
        if (acquired)
            g_main_context_release(g_main_context_default());
        if (bus != nullptr)
            g_object_unref(bus);
    }

    void Unsubscribe() {
        if (subscription != 0 && bus != nullptr)
            g_dbus_connection_signal_unsubscribe(bus, subscription);
        subscription = 0;
    }

    // Replaces an earlier subscription, so one request path is listened to at a time.
    void Subscribe(const std::string& path) {
        Unsubscribe();
        handle = path;
        subscription = g_dbus_connection_signal_subscribe(
            bus, nullptr, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &State::OnResponse, this, nullptr);
    }

    // Every way a request finishes comes through here. Dropping the subscription keeps a late
    // Response from overwriting the result, and a deadline of 0 stops the silence check.
    void End(SaveDialogResult ended) {
        Unsubscribe();
        open = false;
        answerDeadlineMs = 0;
        result = std::move(ended);
    }

    // The calls still under way come back to their callbacks as cancelled. The pointer is cleared,
    // so calling this again does nothing.
    void Cancel() {
        if (cancellable == nullptr)
            return;
        g_cancellable_cancel(cancellable);
        g_object_unref(cancellable);
        cancellable = nullptr;
    }

    // The portal has not taken the request in time: the bus or the portal does not answer.
    void GiveUpIfSilent() {
        if (!open || answerDeadlineMs == 0 || NowMs() < answerDeadlineMs)
            return;
        // No bus by the deadline means that the connection itself hangs; later Starts then refuse
        // at once. A portal that is slow on a working bus is asked again next time.
        busSilent = busSilent || bus == nullptr;
        log::Warning("save dialog", "the desktop portal did not answer in time");
        Cancel();
        // A subscription means that SaveFile was sent. The portal may yet act on it, so it is told
        // to close the request, lest its dialog appear beside the next one. No answer is awaited.
        if (subscription != 0 && bus != nullptr)
            g_dbus_connection_call(bus, kPortal, handle.c_str(), "org.freedesktop.portal.Request",
                                   "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                   nullptr, nullptr);
        End({closing ? SaveDialogEnd::Cancelled : SaveDialogEnd::Unavailable});
    }

    // Connected: the request goes to the portal.
    void Call() {
        const char* unique = g_dbus_connection_get_unique_name(bus);
        if (unique == nullptr) {
            log::Warning("save dialog", "the session bus gave no name for the portal's request");
            End({closing ? SaveDialogEnd::Cancelled : SaveDialogEnd::Unavailable});
            return;
        }
        // The request's path is known before the call, so that no Response can be missed.
        std::string sender = unique + 1;
        // The portal builds the path from the caller's bus name without its colon, and an object
        // path allows no dots: ":1.42" becomes "1_42".
        for (char& c : sender)
            if (c == '.')
                c = '_';
        // The process number and a counter keep tokens apart: the second request of process 812
        // ends in "812_2".
        const std::string token =
            "vellora" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        Subscribe(std::string(kPortalPath) + "/request/" + sender + "/" + token);
        // The deadline is shared with the connection: after 1200 ms spent connecting, 3800 are
        // left. At least 1 is passed, as a negative timeout does not mean a short one to GIO.
        const gint64 left = std::max<gint64>(answerDeadlineMs - NowMs(), 1);
        g_dbus_connection_call(
            bus, kPortal, kPortalPath, "org.freedesktop.portal.FileChooser", "SaveFile",
            g_variant_new("(ss@a{sv})", parent.c_str(), ToUtf8(request.title).c_str(),
                          Options(request, token)),
            G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(left), cancellable,
            &State::OnCalled, this);
    }

    static void OnConnected(GObject*, GAsyncResult* async, gpointer data) {
        GError* error = nullptr;
        GDBusConnection* connection = g_bus_get_finish(async, &error);
        if (connection == nullptr) {
            // Cancelled is told apart before data is touched, as the destructor cancels too and
            // the state may be gone by then.
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (!cancelled)
                log::Warning("save dialog",
                             std::string("the session bus refused the connection: ") +
                                 error->message);
            g_error_free(error);
            if (cancelled)
                return;
            auto* state = static_cast<State*>(data);
            state->End({state->closing ? SaveDialogEnd::Cancelled : SaveDialogEnd::Unavailable});
            return;
        }
        auto* state = static_cast<State*>(data);
        if (state->bus != nullptr)
            g_object_unref(state->bus);
        // The reference from g_bus_get_finish is kept here and given back in the destructor.
        state->bus = connection;
        // A request that has ended meanwhile sends nothing, but the connection stays for the next
        // one.
        if (state->open)
            state->Call();
    }

    static void OnCalled(GObject* source, GAsyncResult* async, gpointer data) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), async, &error);
        if (reply == nullptr) {
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (!cancelled)
                log::Warning("save dialog",
                             std::string("the desktop portal refused the file chooser: ") +
                                 error->message);
            g_error_free(error);
            if (cancelled)
                return; // the state is gone, or closing: nothing reads it any more
            auto* state = static_cast<State*>(data);
            // No portal, or none with a file chooser: the next dialog is tried.
            state->End({state->closing ? SaveDialogEnd::Cancelled : SaveDialogEnd::Unavailable});
            return;
        }
        auto* state = static_cast<State*>(data);
        state->answerDeadlineMs = 0; // the user takes the time the chooser needs
        const gchar* path = nullptr;
        // "&o" lends the string from inside the reply, so the reply is released after the path's
        // last use.
        g_variant_get(reply, "(&o)", &path);
        // Portals older than the handle_token option answer on a path of their own.
        if (state->open && path != nullptr && state->handle != path)
            state->Subscribe(path);
        g_variant_unref(reply);
    }

    static void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data) {
        auto* state = static_cast<State*>(data);
        guint32 response = 0;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &response, &results);
        state->endedOtherWay = response == kResponseOther;
        if (state->endedOtherWay)
            log::Info("save dialog", "the desktop portal ended the request without the user");
        // Cancelled unless a usable file is found below, so a chosen answer without one also
        // counts as cancelled.
        SaveDialogResult ended{SaveDialogEnd::Cancelled};
        const gchar** uris = nullptr;
        // "^a&s" allocates the array alone; its strings belong to results. Hence g_free for the
        // array, and results released at the end.
        if (response == kResponseChosen && g_variant_lookup(results, "uris", "^a&s", &uris)) {
            if (uris[0] != nullptr) {
                if (gchar* file = g_filename_from_uri(uris[0], nullptr, nullptr)) {
                    ended = {SaveDialogEnd::Chosen, FromUtf8(file), 0, true};
                    g_free(file);
                }
            }
            g_free(uris);
        }
        if (GVariant* filter =
                g_variant_lookup_value(results, "current_filter", G_VARIANT_TYPE("(sa(us))"))) {
            const gchar* name = nullptr;
            g_variant_get_child(filter, 0, "&s", &name);
            const std::u16string chosen = FromUtf8(name != nullptr ? name : "");
            // The filter comes back by its description and is turned into an index from 1, as in
            // the request. If two filters share a description the later one is taken; if none
            // matches the index stays as it was.
            for (std::size_t i = 0; i < state->request.filters.size(); ++i)
                if (state->request.filters[i].first == chosen)
                    ended.filterIndex = static_cast<DWORD>(i + 1);
            g_variant_unref(filter);
        }
        g_variant_unref(results);
        state->End(std::move(ended));
    }
};

PortalFileChooser::PortalFileChooser() : m_state(std::make_unique<State>()) {}

// Defined here, where State is complete, as the unique_ptr needs that to delete it.
PortalFileChooser::~PortalFileChooser() = default;

// False means that no request was made and the caller should turn to another dialog. After true
// the outcome comes through Ended, even when the call fails at once.
bool PortalFileChooser::Start(const SaveDialogRequest& request, const std::string& parent) {
    State& s = *m_state;
    s.result.reset();
    s.closing = false;
    s.endedOtherWay = false;
    if (s.busSilent || (s.bus == nullptr && !SessionBusExists())) {
        log::Info("save dialog", s.busSilent ? "the session bus stopped answering before: no portal"
                                             : "no session bus: no portal");
        return false;
    }
    // Copied, since the options are built from it after the connection is made, when the caller's
    // own may be gone.
    s.request = request;
    s.parent = parent;
    s.open = true;
    s.answerDeadlineMs = NowMs() + kAnswerWaitMs;
    // After Close an earlier SaveFile call may still be pending; it is cancelled before the new
    // request gets its own cancellable, so its reply is not taken for the new one's.
    s.Cancel();
    s.cancellable = g_cancellable_new();
    // Connected without waiting: a bus that takes the connection and never answers must not
    // hold the window.
    if (s.bus == nullptr)
        g_bus_get(G_BUS_TYPE_SESSION, s.cancellable, &State::OnConnected, &s);
    else
        s.Call();
    return true;
}

// Hands the result over once; the next call finds nothing until another request ends.
std::optional<SaveDialogResult> PortalFileChooser::Ended() {
    return std::exchange(m_state->result, std::nullopt);
}

bool PortalFileChooser::EndedOtherWay() const {
    return m_state->endedOtherWay;
}

bool PortalFileChooser::BusSilent() const {
    return m_state->busSilent;
}

void PortalFileChooser::Close() {
    State& s = *m_state;
    if (!s.open)
        return;
    s.closing = true;
    // Still connecting: there is no request on the portal's side yet, and stopping the connection
    // is enough.
    if (s.bus == nullptr)
        s.Cancel();
    if (s.subscription != 0)
        g_dbus_connection_call(s.bus, kPortal, s.handle.c_str(), "org.freedesktop.portal.Request",
                               "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               nullptr, nullptr);
    // A closed request sends no Response.
    s.End({SaveDialogEnd::Cancelled});
}

// The first half of a turn of GLib's main loop: acquire, prepare and query, with the polling left
// to the caller. The list must reach AfterPoll with these entries still in their places.
void PortalFileChooser::AddPollFds(std::vector<pollfd>& fds, int& timeoutMs) {
    State& s = *m_state;
    if (!s.open)
        return;
    GMainContext* context = g_main_context_default();
    if (!s.acquired)
        s.acquired = g_main_context_acquire(context);
    // Another thread is running the context; this round adds nothing.
    if (!s.acquired)
        return;
    g_main_context_prepare(context, &s.priority);
    gint timeout = -1;
    s.fds.resize(std::max<std::size_t>(s.fds.size(), 4));
    gint count = 0;
    // The query returns how many entries it needs, which may be more than fit: with room for 4 and
    // an answer of 6 the list grows to 6 and is asked for again.
    while ((count = g_main_context_query(context, s.priority, &timeout, s.fds.data(),
                                         static_cast<gint>(s.fds.size()))) >
           static_cast<gint>(s.fds.size()))
        s.fds.resize(static_cast<std::size_t>(count));
    s.fds.resize(static_cast<std::size_t>(count));
    s.firstFd = fds.size();
    for (const GPollFD& fd : s.fds)
        fds.push_back({fd.fd, static_cast<short>(fd.events), 0});
    // Wakes the poll in time for GiveUpIfSilent, as a silent bus would not: with no timeout from
    // GLib and 1200 ms left, the timeout becomes 1200.
    if (s.answerDeadlineMs != 0) {
        const gint left = static_cast<gint>(std::max<gint64>(s.answerDeadlineMs - NowMs(), 0));
        timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    // A negative timeout waits without end, so any limit is shorter; the caller's own is lowered,
    // not raised.
    if (timeout >= 0 && (timeoutMs < 0 || timeout < timeoutMs))
        timeoutMs = timeout;
    s.prepared = true;
}

// The second half of the turn: it hands the poll's results to GLib and runs the callbacks that are
// due. Without a prepared round there is nothing to check.
void PortalFileChooser::AfterPoll(const std::vector<pollfd>& fds) {
    State& s = *m_state;
    if (!s.prepared)
        return;
    s.prepared = false;
    for (std::size_t i = 0; i < s.fds.size() && s.firstFd + i < fds.size(); ++i)
        s.fds[i].revents = static_cast<gushort>(fds[s.firstFd + i].revents);
    GMainContext* context = g_main_context_default();
    if (g_main_context_check(context, s.priority, s.fds.data(), static_cast<gint>(s.fds.size())))
        g_main_context_dispatch(context);
    // After the dispatch, so that an answer that came in this same round still counts.
    s.GiveUpIfSilent();
    // The context is held from round to round while the request is open, and given back once it
    // has ended.
    if (!s.open && s.acquired) {
        g_main_context_release(context);
        s.acquired = false;
    }
}

} // namespace win32::drivers
