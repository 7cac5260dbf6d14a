// The desktop portal's FileChooser.SaveFile, asked over the session bus beside the program's loop.
#pragma once

#include "platform/Driver.h"

#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

namespace win32::drivers {

// A filter's patterns (";" between them) as GTK reads them: GTK takes "*.*" for names with a dot,
// where the system means every file.
std::vector<std::string> GtkPatterns(std::u16string_view patterns);

// One FileChooser.SaveFile request to the desktop portal over the session bus.
class PortalFileChooser {
public:
    PortalFileChooser();
    ~PortalFileChooser();
    PortalFileChooser(const PortalFileChooser&) = delete;
    PortalFileChooser& operator=(const PortalFileChooser&) = delete;

    // False when there is no session bus to ask; parent is "x11:<hex window id>" or
    // "wayland:<exported handle>".
    bool Start(const SaveDialogRequest& request, const std::string& parent);
    // Nothing while the dialog is open; Unavailable when the portal could not show one.
    std::optional<SaveDialogResult> Ended();
    // Whether the portal ended the request neither by a choice nor by the user's cancel: Escape,
    // or a backend that failed to show a chooser.
    bool EndedOtherWay() const;
    // The session bus took the connection and never answered.
    bool BusSilent() const;
    void Close();
    // The bus's replies arrive through GLib's main context, polled beside the display's connection.
    void AddPollFds(std::vector<pollfd>& fds, int& timeoutMs);
    void AfterPoll(const std::vector<pollfd>& fds);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace win32::drivers
