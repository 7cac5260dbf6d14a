// The keyboard through xkbcommon.
#include "platform/drivers/wayland/WaylandKeyboard.h"
#include "platform/drivers/common/Keysyms.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>

namespace win32::wayland {
namespace {

// xkbcommon counts keys as X does: evdev codes moved by 8.
constexpr std::uint32_t kEvdevOffset = 8;

// The locale whose Compose table applies, as the C library would pick it.
const char* ComposeLocale() {
    // In the C library's order of precedence. An empty value counts as unset: with LC_ALL empty
    // and LANG set to de_DE.UTF-8, the latter is used.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

} // namespace

// Failure is kept as null pointers. Without a context no keymap can be set; without a compose
// table keys still type, but sequences do not combine.
Keyboard::Keyboard() : m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    if (m_context != nullptr)
        m_composeTable = xkb_compose_table_new_from_locale(m_context, ComposeLocale(),
                                                           XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (m_composeTable != nullptr)
        m_compose = xkb_compose_state_new(m_composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
}

Keyboard::~Keyboard() {
    // Drops the state and keymap before the context they were made from. xkbcommon's unref
    // functions accept null, so a partly built object can be destroyed too.
    Reset(nullptr);
    xkb_compose_state_unref(m_compose);
    xkb_compose_table_unref(m_composeTable);
    xkb_context_unref(m_context);
}

// Takes over the caller's reference to the keymap. The compose state starts afresh, so a
// half-typed sequence does not run on into the new keymap.
void Keyboard::Reset(xkb_keymap* keymap) {
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
    if (m_compose != nullptr)
        xkb_compose_state_reset(m_compose);
}

bool Keyboard::SetKeymap(const std::string& text) {
    if (m_context == nullptr)
        return false;
    xkb_keymap* keymap = xkb_keymap_new_from_string(
        m_context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // Compiled before anything is replaced: on failure the former keymap and state stay in use.
    if (keymap == nullptr)
        return false;
    Reset(keymap);
    return true;
}

bool Keyboard::SetLayout(const char* layout, const char* variant) {
    if (m_context == nullptr)
        return false;
    // The null fields, which are rules, model and options, take xkbcommon's defaults.
    const xkb_rule_names names{nullptr, nullptr, layout, variant, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return false;
    Reset(keymap);
    return true;
}

void Keyboard::UpdateModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                               std::uint32_t group) {
    // The compositor has already worked out the masks, so they are set whole and no key events are
    // fed to the state. The group goes in as the locked layout, with the depressed and latched
    // layouts at 0.
    if (m_state != nullptr)
        xkb_state_update_mask(m_state, depressed, latched, locked, 0, 0, group);
}

WPARAM Keyboard::VirtualKey(std::uint32_t key) const {
    if (m_keymap == nullptr)
        return 0;
    // KEY_A, evdev 30, is looked up as 38.
    const xkb_keycode_t code = key + kEvdevOffset;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(m_keymap, code);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_keysym_t* syms = nullptr;
        // Level 0 is the unshifted symbol. Neither the held modifiers nor the active layout count,
        // so a key keeps its virtual key while Shift is down.
        if (xkb_keymap_key_get_syms_by_level(m_keymap, code, layout, 0, &syms) < 1)
            continue;
        if (const WPARAM virtualKey = drivers::VirtualKeyFromKeysym(syms[0]))
            return virtualKey;
    }
    return 0;
}

std::string Keyboard::Press(std::uint32_t key) {
    if (m_state == nullptr)
        return {};
    const xkb_keycode_t code = key + kEvdevOffset;
    // The query gives -1 for a modifier the keymap lacks, hence the comparisons with 0. Control
    // and Alt together still type, as some layouts need.
    const bool altOnly =
        xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0 &&
        xkb_state_mod_name_is_active(m_state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) <= 0;
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(m_state, code);
    // Modifier keys are ignored by the compose state, so Shift may be pressed in the middle of a
    // sequence; they go on to the plain lookup below.
    if (m_compose != nullptr &&
        xkb_compose_state_feed(m_compose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(m_compose)) {
        // A dead acute types nothing here; an e after it reaches the composed case and gives é.
        case XKB_COMPOSE_COMPOSING:
            return {};
        case XKB_COMPOSE_CANCELLED:
            // The key that broke the sequence types nothing either, and the next one starts clean.
            xkb_compose_state_reset(m_compose);
            return {};
        case XKB_COMPOSE_COMPOSED: {
            char buffer[64];
            const int length = xkb_compose_state_get_utf8(m_compose, buffer, sizeof buffer);
            // Must follow the reading of the text, which the reset discards.
            xkb_compose_state_reset(m_compose);
            return altOnly ? std::string() : std::string(buffer, std::max(length, 0));
        }
        case XKB_COMPOSE_NOTHING:
            break;
        }
    }
    if (altOnly)
        return {};
    char buffer[64];
    const int length = xkb_state_key_get_utf8(m_state, code, buffer, sizeof buffer);
    // xkbcommon returns the length the text needs, even when it was cut to fit, so it is held to
    // the 63 bytes that fit before the closing NUL.
    std::string text(buffer, static_cast<std::size_t>(std::clamp(length, 0, 63)));
    // Delete is a key, never a character here.
    if (text == "\x7F")
        return {};
    return text;
}

bool Keyboard::ModifierActive(WPARAM virtualKey) const {
    const char* name = virtualKey == VK_SHIFT     ? XKB_MOD_NAME_SHIFT
                       : virtualKey == VK_CONTROL ? XKB_MOD_NAME_CTRL
                       : virtualKey == VK_MENU    ? XKB_MOD_NAME_ALT
                                                  : nullptr;
    // Any other virtual key has no name here and counts as inactive, as does every key before a
    // keymap is set.
    return name != nullptr && m_state != nullptr &&
           xkb_state_mod_name_is_active(m_state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

bool Keyboard::Repeats(std::uint32_t key) const {
    return m_keymap != nullptr && xkb_keymap_key_repeats(m_keymap, key + kEvdevOffset) != 0;
}

} // namespace win32::wayland
