// The module's bridge: ATK's root and toolkit name, atk-bridge on the accessibility bus, the
// program's changes as ATK signals, and glib's main context iterated with the program's loop.
#include "platform/bridges/atk/AtkBridge.h"
#include "platform/bridges/atk/AtkObjects.h"

#include <atk-bridge.h>

#include <algorithm>

namespace win32::atk {
namespace {

// Feeds ATK with the program's accessibility events and lets glib run inside the program's own
// poll loop. VelloraAtkStart hands the host to the application object, points AtkUtil's functions
// here, starts the atk-bridge adaptor and creates the single listener. From then on Changed turns
// events into signals on the wrappers that Wrap supplies, remembering the focus and the announced
// windows between calls. Around a wait, AddPollFds prepares glib's default context and appends its
// descriptors; AfterPoll must then get the same vector, since it finds the results by position.
AtkObject* UtilRoot() {
    return ApplicationObject();
}
const gchar* UtilToolkitName() {
    return "Vellora";
}
const gchar* UtilToolkitVersion() {
    return "1";
}

class AtkSpiBridge final : public Bridge {
public:
    // Acquire and release of the context have to balance, so nothing is released when ownership
    // was never gained.
    ~AtkSpiBridge() override {
        if (m_acquired)
            g_main_context_release(g_main_context_default());
    }

    void Changed(const AccessibleChange& change) override;
    void AddPollFds(std::vector<pollfd>& fds, int& timeoutMs) override;
    bool AfterPoll(const std::vector<pollfd>& fds) override;

private:
    void Focus(AccessibleObject* object);
    void Shown(AccessibleObject* object, bool shown);
    void TextSignal(const char* signal, const AccessibleChange& change);

    // Not owned; Destroyed resets it, or the next Focus would wrap an object that is gone.
    AccessibleObject* m_focused = nullptr;
    std::vector<AccessibleObject*> m_shown; // windows announced as shown
    bool m_acquired = false;
    // True between a finished AddPollFds and the AfterPoll that consumes it.
    bool m_prepared = false;
    // Set by the prepare step; query and check of the same round must be given this value.
    gint m_priority = 0;
    std::vector<GPollFD> m_fds;
    std::size_t m_firstFd = 0;
};

void AtkSpiBridge::Changed(const AccessibleChange& change) {
    AccessibleObject* object = change.object;
    // Handled ahead of Wrap, so that an object ATK never saw does not get a wrapper just to be
    // destroyed.
    if (change.event == AccessibleEvent::Destroyed) {
        if (m_focused == object)
            m_focused = nullptr;
        // The removal is signalled on the existing wrapper, so it has to come before Forget drops
        // that wrapper.
        Shown(object, false);
        Forget(object);
        return;
    }
    AtkObject* atk = Wrap(object);
    switch (change.event) {
    case AccessibleEvent::Focus:
        Focus(object);
        break;
    case AccessibleEvent::NameChanged:
        g_object_notify(G_OBJECT(atk), "accessible-name");
        break;
    case AccessibleEvent::DescriptionChanged:
        g_object_notify(G_OBJECT(atk), "accessible-description");
        break;
    case AccessibleEvent::StateChanged:
        // The change carries a mask of the bits that changed, while the new values are read from
        // the object. A mask of 5 notifies for bits 1 and 4 and stops at 8. With the top bit set,
        // the shift ends at 0, which is why 0 has to end the loop.
        for (unsigned bit = 1; bit != 0 && bit <= change.state; bit <<= 1)
            if ((change.state & bit) != 0)
                atk_object_notify_state_change(atk, AtkStateOf(static_cast<AccessibleState>(bit)),
                                               (object->States() & bit) != 0);
        if ((change.state & kAccessibleActive) != 0 && ATK_IS_WINDOW(atk))
            g_signal_emit_by_name(atk, (object->States() & kAccessibleActive) != 0 ? "activate"
                                                                                   : "deactivate");
        break;
    case AccessibleEvent::TextInserted:
        TextSignal("text-insert::system", change);
        break;
    case AccessibleEvent::TextRemoved:
        TextSignal("text-remove::system", change);
        break;
    case AccessibleEvent::CaretMoved:
        if (AccessibleText* text = object->Text())
            g_signal_emit_by_name(atk, "text-caret-moved",
                                  CharactersBefore(text->Content(), change.position));
        break;
    case AccessibleEvent::SelectionChanged:
        if (object->Text() != nullptr)
            g_signal_emit_by_name(atk, "text-selection-changed");
        break;
    case AccessibleEvent::ChildrenChanged:
        g_signal_emit_by_name(atk, "children-changed", -1, nullptr);
        break;
    case AccessibleEvent::Shown:
    case AccessibleEvent::Hidden:
        Shown(object, change.event == AccessibleEvent::Shown);
        break;
    case AccessibleEvent::Destroyed:
        break;
    }
}

void AtkSpiBridge::Focus(AccessibleObject* object) {
    if (m_focused == object)
        return;
    // The old object loses the state before the new one gains it, so listeners don't see two
    // focused objects.
    if (m_focused != nullptr)
        atk_object_notify_state_change(Wrap(m_focused), ATK_STATE_FOCUSED, FALSE);
    m_focused = object;
    AtkObject* atk = Wrap(object);
    atk_object_notify_state_change(atk, ATK_STATE_FOCUSED, TRUE);
}

// A window coming or going changes the application's children; a notice is read out as it
// shows, as desktops announce theirs.
void AtkSpiBridge::Shown(AccessibleObject* object, bool shown) {
    const auto it = std::find(m_shown.begin(), m_shown.end(), object);
    if ((it != m_shown.end()) == shown)
        return;
    if (shown)
        m_shown.push_back(object);
    else
        m_shown.erase(it);
    AtkObject* atk = Wrap(object);
    AtkObject* application = ApplicationObject();
    // The index is looked up through the application's current window list; a removed window is
    // reported with -1.
    const gint index = shown ? atk_object_get_index_in_parent(atk) : -1;
    g_signal_emit_by_name(application, shown ? "children-changed::add" : "children-changed::remove",
                          index, atk);
    atk_object_notify_state_change(atk, ATK_STATE_SHOWING, shown);
    atk_object_notify_state_change(atk, ATK_STATE_VISIBLE, shown);
    if (ATK_IS_WINDOW(atk))
        g_signal_emit_by_name(atk, shown ? "create" : "destroy");
}

void AtkSpiBridge::TextSignal(const char* signal, const AccessibleChange& change) {
    AccessibleText* text = change.object->Text();
    if (text == nullptr)
        return;
    // Offsets count characters of the text as it was before a removal, after an insertion.
    const std::u16string content = text->Content();
    // Program positions count UTF-16 units and ATK's count characters: with a surrogate pair in
    // units 1 and 2, unit 3 is character 2.
    const int position = CharactersBefore(content, change.position);
    const int length = CharactersBefore(change.text, static_cast<int>(change.text.size()));
    g_signal_emit_by_name(Wrap(change.object), signal, position, length,
                          ToUtf8(change.text).c_str());
}

void AtkSpiBridge::AddPollFds(std::vector<pollfd>& fds, int& timeoutMs) {
    GMainContext* context = g_main_context_default();
    // Prepare, query, check and dispatch require ownership of the context. If another thread holds
    // it, this round adds nothing, AfterPoll does nothing, and the next call tries again.
    if (!m_acquired)
        m_acquired = g_main_context_acquire(context);
    if (!m_acquired)
        return;
    // Sources already due are dispatched at once; the poll then only waits for the rest.
    if (g_main_context_prepare(context, &m_priority))
        timeoutMs = 0;
    gint timeout = -1;
    m_fds.resize(std::max<std::size_t>(m_fds.size(), 4));
    gint count = 0;
    // The query returns how many descriptors it needs, even beyond the space given: 6 against 4
    // slots grows the buffer to 6 and asks again.
    while ((count = g_main_context_query(context, m_priority, &timeout, m_fds.data(),
                                         static_cast<gint>(m_fds.size()))) >
           static_cast<gint>(m_fds.size()))
        m_fds.resize(static_cast<std::size_t>(count));
    m_fds.resize(static_cast<std::size_t>(count));
    m_firstFd = fds.size();
    for (const GPollFD& fd : m_fds)
        fds.push_back({fd.fd, static_cast<short>(fd.events), 0});
    // The shorter wait wins, and a negative one means no limit: -1 with glib's 250 gives 250, 100
    // with 250 stays 100.
    if (timeout >= 0 && (timeoutMs < 0 || timeout < timeoutMs))
        timeoutMs = timeout;
    m_prepared = true;
}

bool AtkSpiBridge::AfterPoll(const std::vector<pollfd>& fds) {
    if (!m_prepared)
        return false;
    // Cleared before dispatching, as a callback may itself run the loop and start a new round.
    m_prepared = false;
    for (std::size_t i = 0; i < m_fds.size() && m_firstFd + i < fds.size(); ++i)
        m_fds[i].revents = static_cast<gushort>(fds[m_firstFd + i].revents);
    GMainContext* context = g_main_context_default();
    if (!g_main_context_check(context, m_priority, m_fds.data(), static_cast<gint>(m_fds.size())))
        return false;
    g_main_context_dispatch(context);
    return true;
}

} // namespace
} // namespace win32::atk

extern "C" __attribute__((visibility("default"))) win32::atk::Bridge*
VelloraAtkStart(win32::atk::BridgeHost& host) {
    using namespace win32::atk;
    static AtkSpiBridge* bridge = nullptr;
    if (bridge != nullptr)
        return bridge;
    // The host is set first because the adaptor may ask for the root, and through it the windows,
    // while it starts.
    ApplicationObject(&host);
    // This class reference is kept for good, so the functions set here stay in place.
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = UtilRoot;
    util->get_toolkit_name = UtilToolkitName;
    util->get_toolkit_version = UtilToolkitVersion;
    // On failure the static pointer stays null, so a later call attempts the start again.
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0)
        return nullptr;
    bridge = new AtkSpiBridge();
    return bridge;
}
