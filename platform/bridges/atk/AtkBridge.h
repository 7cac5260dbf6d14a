// The bridge to the desktop's assistive technology (ATK over AT-SPI): a module of its own, loaded
// by the x11 and wayland drivers only where an accessibility bus runs. Between the driver and the
// module there are only virtual calls, so the module links none of the program's symbols.
#pragma once

#include "platform/api/Accessibility.h"

#include <poll.h>
#include <vector>

namespace win32::atk {

// What the program offers the bridge.
class BridgeHost {
public:
    // The objects of the program's shown top-level windows.
    virtual std::vector<AccessibleObject*> Windows() = 0;

protected:
    ~BridgeHost() = default;
};

class Bridge : public AccessibilityListener {
public:
    virtual ~Bridge() = default;
    // The bridge's traffic, iterated with the program's loop: its descriptors to wait on, and
    // what to do once the wait is over: true when it did something, which may have queued
    // messages for the program.
    virtual void AddPollFds(std::vector<pollfd>& fds, int& timeoutMs) = 0;
    virtual bool AfterPoll(const std::vector<pollfd>& fds) = 0;

protected:
    Bridge() = default;
};

// The module's entry: the bridge, registered with the desktop's registry, or null.
using StartFunction = Bridge* (*)(BridgeHost& host);
constexpr char kModuleName[] = "VelloraAtk.so";
constexpr char kStartName[] = "VelloraAtkStart";

} // namespace win32::atk
