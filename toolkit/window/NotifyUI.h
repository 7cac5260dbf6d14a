// The notification record of a control event and the interface that receives them.
#pragma once

#include "platform/win32.h"

#include <string>

namespace DuiLib {

class CControlUI;

// Types and sender names are compared exactly, letter case included.
struct TNotifyUI {
    std::u16string type;
    CControlUI* sender = nullptr;
    win32::WPARAM wParam = 0;
    win32::LPARAM lParam = 0;
    win32::DWORD timestamp = 0;
    win32::POINT mouse{};
};

class INotifyUI {
public:
    virtual void ReceiveNotification(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

} // namespace DuiLib
