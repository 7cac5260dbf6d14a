// The keyboard through xkbcommon: the compositor's keymap, the modifier state, compose sequences,
// and for each key its virtual-key code and the text it types.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace win32::wayland {

class Keyboard {
public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // A keymap in the text format, as the compositor sends it; false when it does not compile.
    bool SetKeymap(const std::string& text);
    // A keymap from rules names ("us", "de"...), for tests and for a compositor that sends none.
    bool SetLayout(const char* layout, const char* variant = nullptr);
    void UpdateModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                         std::uint32_t group);

    // Keys are evdev key codes, as wl_keyboard carries them.
    // The virtual key of the key's place: the first Latin layout's, so that shortcuts work in
    // any layout; 0 when none.
    WPARAM VirtualKey(std::uint32_t key) const;
    // The text a press types (after compose sequences; empty while one is under way, and for
    // keys with Alt held without Control, which make menu keys).
    std::string Press(std::uint32_t key);
    bool Repeats(std::uint32_t key) const;
    // Whether Shift, Control or Alt (by their virtual keys) is in effect.
    bool ModifierActive(WPARAM virtualKey) const;
    bool Ready() const { return m_state != nullptr; }

private:
    void Reset(xkb_keymap* keymap);

    xkb_context* m_context;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    xkb_compose_table* m_composeTable = nullptr;
    xkb_compose_state* m_compose = nullptr;
};

} // namespace win32::wayland
