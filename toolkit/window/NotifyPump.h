// Dispatch of notifications by type through a class's notification map.
#pragma once

#include "toolkit/window/NotifyUI.h"

#include <span>
#include <string_view>

namespace DuiLib {

class CNotifyPump {
public:
    struct Entry {
        std::u16string_view type;
        void (*hook)(CNotifyPump& pump, TNotifyUI& msg);
    };

    virtual ~CNotifyPump() = default;

    // Calls the hook of the first entry whose type equals the notification's, exactly and with
    // case; false when no entry matches.
    bool LoopDispatch(TNotifyUI& msg);

protected:
    virtual std::span<const Entry> NotifyMap() const { return {}; }
};

} // namespace DuiLib
