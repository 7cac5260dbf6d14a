// The pre-translation filter that a paint manager offers the messages of the message loop.
#pragma once

#include "platform/win32.h"

namespace DuiLib {

class IMessageFilterUI {
public:
    // Sets handled to take the message away from translation and dispatch.
    virtual win32::LRESULT FilterMessage(win32::UINT msg, win32::WPARAM wParam,
                                         win32::LPARAM lParam, bool& handled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

} // namespace DuiLib
