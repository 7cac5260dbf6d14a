// Dispatch of notifications by type through a class's notification map.
#include "toolkit/window/NotifyPump.h"

namespace DuiLib {

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
    for (const Entry& entry : NotifyMap()) {
        if (entry.type == msg.type) {
            entry.hook(*this, msg);
            return true;
        }
    }
    return false;
}

} // namespace DuiLib
