// The input events that the paint manager hands to controls.
#pragma once

#include "platform/win32.h"

namespace DuiLib {

class CControlUI;

enum class UiEvent {
    MouseMove,
    MouseEnter,
    MouseLeave,
    ButtonDown,
    ButtonUp,
    DoubleClick,
    RButtonDown,
    RButtonUp,
    MButtonDown,
    ScrollWheel,
    KeyDown,
    KeyUp,
    Char,
    SetFocus,
    KillFocus,
    Timer,       // wParam: the control's timer id
    ContextMenu, // the menu key or Shift+F10 on the focused control
};

struct TEventUI {
    UiEvent type;
    CControlUI* sender = nullptr;
    win32::DWORD timestamp = 0;
    win32::POINT mouse{};  // client coordinates
    win32::WPARAM key = 0; // virtual key or character
    win32::WPARAM wParam = 0;
    win32::LPARAM lParam = 0;
};

} // namespace DuiLib
