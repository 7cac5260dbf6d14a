// A key with its modifiers, as a control's "hotkey" attribute names it ("ctrl+shift+c", "f5"),
// and its name as a tooltip shows it ("Ctrl+Shift+C").
#pragma once

#include "platform/win32.h"

#include <string>
#include <string_view>

namespace DuiLib {

struct Hotkey {
    win32::WPARAM key = 0; // a virtual-key code; 0 is no hotkey
    bool control = false;
    bool shift = false;
    bool alt = false;

    bool operator==(const Hotkey&) const = default;
};

// Words joined by "+", without case: "ctrl", "shift", "alt" and last a letter, a digit or
// "f1" to "f12". Anything else gives no hotkey.
Hotkey ParseHotkey(std::u16string_view text);
std::u16string HotkeyName(const Hotkey& hotkey);
// The name of an Alt shortcut character: "Alt+D".
std::u16string ShortcutName(char16_t character);

} // namespace DuiLib
