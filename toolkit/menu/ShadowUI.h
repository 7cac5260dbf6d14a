// The drop shadow of a window drawn from a skin image: a layered window of its own, larger than
// the window by the shadow corner on each side and kept just below it.
#pragma once

#include "toolkit/paint/WindowAttributes.h"

#include "platform/win32.h"

namespace DuiLib {

class CPaintManagerUI;

class CShadowUI {
public:
    CShadowUI() = default;
    ~CShadowUI();
    CShadowUI(const CShadowUI&) = delete;
    CShadowUI& operator=(const CShadowUI&) = delete;

    // Makes the shadow of target from the manager's shadow settings ("showshadow",
    // "shadowimage", "shadowcorner"). False, and no shadow, when it is off or the image does
    // not load.
    bool Create(win32::HWND target, CPaintManagerUI& manager);
    // Moves and sizes the shadow to the target's place, drawn again for the new size.
    void Follow();
    void Destroy();
    win32::HWND GetHWND() const { return m_hwnd; }

private:
    win32::HWND m_hwnd = nullptr;
    win32::HWND m_target = nullptr;
    CPaintManagerUI* m_manager = nullptr;
};

} // namespace DuiLib
