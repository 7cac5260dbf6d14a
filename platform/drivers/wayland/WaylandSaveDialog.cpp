// The wayland driver's save dialog: the desktop portal's file chooser, its parent the owner's
// surface as exported through xdg-foreign, so that the compositor keeps it above the owner.
#include "platform/drivers/wayland/WaylandDriver.h"

#include "xdg-foreign-unstable-v1-client.h"

#include <wayland-client.h>

namespace win32::wayland {
namespace {

// How many round trips the compositor may take to name an exported surface.
constexpr int kExportTrips = 3;

const zxdg_exported_v1_listener kExportedListener = {
    [](void* data, zxdg_exported_v1*, const char* handle) {
        *static_cast<std::string*>(data) = handle;
    },
};

} // namespace

bool WaylandDriver::OpenSaveDialog(const SaveDialogRequest& request) {
    // sway 1.7 stacks another program's dialog below the owner it was exported for as soon as
    // it focuses the owner: there the program's own dialog, which the driver keeps above, serves.
    WlWindow* owner = Find(request.owner);
    if (owner == nullptr || owner->toplevel == nullptr || m_exporter == nullptr || m_wlroots)
        return false;
    m_exportHandle.clear();
    m_exported = zxdg_exporter_v1_export(m_exporter, owner->surface);
    zxdg_exported_v1_add_listener(m_exported, &kExportedListener, &m_exportHandle);
    for (int i = 0; i < kExportTrips && m_exportHandle.empty(); ++i)
        wl_display_roundtrip(m_display);
    if (m_exportHandle.empty() || !m_portal.Start(request, "wayland:" + m_exportHandle)) {
        EndExport();
        return false;
    }
    m_saveDialogOpen = true;
    return true;
}

void WaylandDriver::EndExport() {
    if (m_exported != nullptr)
        zxdg_exported_v1_destroy(m_exported);
    m_exported = nullptr;
    wl_display_flush(m_display);
}

std::optional<SaveDialogResult> WaylandDriver::SaveDialogEnded() {
    std::optional<SaveDialogResult> result = std::exchange(m_saveDialogResult, std::nullopt);
    if (result)
        EndExport();
    return result;
}

void WaylandDriver::CloseSaveDialog() {
    if (m_saveDialogOpen)
        m_portal.Close();
}

void WaylandDriver::PollSaveDialog(std::vector<pollfd>& fds, int& timeout) {
    if (m_saveDialogOpen)
        m_portal.AddPollFds(fds, timeout);
}

bool WaylandDriver::SaveDialogPolled(const std::vector<pollfd>& fds) {
    if (!m_saveDialogOpen)
        return false;
    m_portal.AfterPoll(fds);
    m_saveDialogResult = m_portal.Ended();
    if (m_saveDialogResult)
        m_saveDialogOpen = false;
    return m_saveDialogResult.has_value();
}

} // namespace win32::wayland
