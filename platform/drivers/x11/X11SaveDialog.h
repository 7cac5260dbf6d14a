// The desktop's save dialog beside the program's loop: the portal's file chooser, else GTK's
// through zenity; kept above its owner and given the keyboard where no window manager does it.
#pragma once

#include "platform/Driver.h"
#include "platform/drivers/common/PortalFileChooser.h"

#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace win32::x11 {

using XId = unsigned long;

using drivers::GtkPatterns;
using drivers::PortalFileChooser;

// GTK's chooser in a zenity process, attached to the owner on the owner's X display, at the
// desktop's scale.
class ZenityChooser {
public:
    explicit ZenityChooser(int scale = 1) : m_scale(scale) {}
    ~ZenityChooser();
    ZenityChooser(const ZenityChooser&) = delete;
    ZenityChooser& operator=(const ZenityChooser&) = delete;

    // False when zenity cannot be started. withoutBus: the session bus does not answer, and
    // zenity is given none.
    bool Start(const SaveDialogRequest& request, XId owner, const std::string& display,
               bool withoutBus);
    std::optional<SaveDialogResult> Ended();
    void Close();
    void AddPollFds(std::vector<pollfd>& fds, int& timeoutMs);
    void AfterPoll(const std::vector<pollfd>& fds);
    int Pid() const { return m_pid; }

private:
    void Finish();

    int m_scale;
    int m_pid = -1;
    int m_output = -1;
    std::size_t m_pollIndex = 0;
    bool m_polled = false;
    bool m_closing = false;
    std::string m_text;
    std::optional<SaveDialogResult> m_result;
};

class SaveDialog {
public:
    // owns tells the driver's own windows from other programs'; scale is the desktop's.
    SaveDialog(_XDisplay* display, std::function<bool(XId)> owns, int scale);
    ~SaveDialog();
    SaveDialog(const SaveDialog&) = delete;
    SaveDialog& operator=(const SaveDialog&) = delete;

    bool Open(const SaveDialogRequest& request, XId owner, bool ownerAbove, bool windowManager);
    std::optional<SaveDialogResult> Ended();
    void Close();
    void Raise();
    bool IsOpen() const { return m_stage != Stage::Idle; }
    // The portal's chooser iterates glib's main context itself, for every source on it.
    bool IteratesGlib() const { return m_stage == Stage::Portal; }
    // A window of the dialog, which the owner must not cover.
    bool IsDialogWindow(XId window) const;

    void AddPollFds(std::vector<pollfd>& fds, int& timeoutMs);
    // True when the dialog has ended.
    bool AfterPoll(const std::vector<pollfd>& fds);
    // Windows mapped, moved, restacked or listed by the manager, and other programs' windows
    // naming their owner: the dialog's windows are found and kept above the owner.
    void OnEvent(const _XEvent& event);

private:
    enum class Stage { Idle, Portal, Zenity };

    bool StartZenity();
    void Finish(const SaveDialogResult& result);
    void Scan();
    bool BelongsToDialog(XId window);
    void Adopt(XId window);
    void KeepAbove();
    void FocusNewest();

    _XDisplay* m_display;
    std::function<bool(XId)> m_owns;
    XId m_root = 0;
    XId m_clientList = 0;
    XId m_netWmState = 0;
    XId m_stateAbove = 0;
    XId m_activeWindow = 0;
    XId m_netWmPid = 0;
    Stage m_stage = Stage::Idle;
    SaveDialogRequest m_request;
    XId m_owner = 0;
    bool m_ownerAbove = false;
    bool m_windowManager = false;
    bool m_closing = false;
    std::vector<XId> m_windows; // the dialog's windows, oldest first
    std::vector<XId> m_watched; // other programs' windows whose properties we follow
    std::optional<SaveDialogResult> m_result;
    PortalFileChooser m_portal;
    ZenityChooser m_zenity;
};

} // namespace win32::x11
