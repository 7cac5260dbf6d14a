// The bridge to assistive technology: a module loaded only where the desktop runs an
// accessibility bus, and what the program offers it.
#pragma once

#include "platform/bridges/atk/AtkBridge.h"

#include <memory>
#include <vector>

namespace win32::drivers {

// The desktop keeps programs off the accessibility bus (NO_AT_BRIDGE set, and not to 0).
bool AccessibilityRefused();
// The accessibility bus is named in the environment (AT_SPI_BUS_ADDRESS).
bool AccessibilityBusNamed();
// The session bus knows the accessibility bus's launcher while it runs.
bool SessionBusHasAccessibilityBus();

class AccessibilityBridge final : public atk::BridgeHost {
public:
    // Null where the module is missing or cannot reach the bus.
    static std::unique_ptr<AccessibilityBridge> Start();
    explicit AccessibilityBridge(atk::Bridge* bridge);
    ~AccessibilityBridge();
    AccessibilityBridge(const AccessibilityBridge&) = delete;
    AccessibilityBridge& operator=(const AccessibilityBridge&) = delete;

    void AddPollFds(std::vector<pollfd>& fds, int& timeoutMs) {
        m_bridge->AddPollFds(fds, timeoutMs);
    }
    bool AfterPoll(const std::vector<pollfd>& fds) { return m_bridge->AfterPoll(fds); }

    std::vector<AccessibleObject*> Windows() override;

private:
    atk::Bridge* m_bridge = nullptr; // the module's, never unloaded
};

} // namespace win32::drivers
