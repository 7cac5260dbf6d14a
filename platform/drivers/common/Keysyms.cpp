// Virtual-key codes for X keysyms: letters and digits by their character, the rest by a table.
#include "platform/drivers/common/Keysyms.h"

#include <X11/keysym.h>

#include <algorithm>
#include <iterator>

namespace win32::drivers {
namespace {

// Translates a key's X keysym to the Windows virtual-key code. Runs of consecutive keysyms are
// worked out by their distance from the first, and the remaining keys are looked up in a table of
// pairs searched from the front. Both sides of a modifier such as Shift share one code, as do the
// keypad's navigation keys and the separate ones. A keysym found in neither way gives 0.
struct KeyPair {
    unsigned long keysym;
    WPARAM virtualKey;
};

// Virtual-key values that the API headers do not name.
constexpr WPARAM kVkClear = 0x0C;
constexpr WPARAM kVkSnapshot = 0x2C;
constexpr WPARAM kVkRwin = 0x5C;
// The first of ten consecutive codes; VirtualKeyFromKeysym adds the digit to it.
constexpr WPARAM kVkNumpad0 = 0x60;
constexpr WPARAM kVkMultiply = 0x6A;
constexpr WPARAM kVkAdd = 0x6B;
constexpr WPARAM kVkSubtract = 0x6D;
constexpr WPARAM kVkDecimal = 0x6E;
constexpr WPARAM kVkDivide = 0x6F;
constexpr WPARAM kVkNumLock = 0x90;
constexpr WPARAM kVkScroll = 0x91;
// The characters beside these codes are those of the US layout, unshifted and shifted.
constexpr WPARAM kVkOem1 = 0xBA;      // ;:
constexpr WPARAM kVkOemPlus = 0xBB;   // =+
constexpr WPARAM kVkOemComma = 0xBC;  // ,<
constexpr WPARAM kVkOemMinus = 0xBD;  // -_
constexpr WPARAM kVkOemPeriod = 0xBE; // .>
constexpr WPARAM kVkOem2 = 0xBF;      // /?
constexpr WPARAM kVkOem3 = 0xC0;      // `~
constexpr WPARAM kVkOem4 = 0xDB;      // [{
constexpr WPARAM kVkOem5 = 0xDC;      // \|
constexpr WPARAM kVkOem6 = 0xDD;      // ]}
constexpr WPARAM kVkOem7 = 0xDE;      // '"
constexpr WPARAM kVkOem102 = 0xE2;    // the extra key of ISO keyboards

// Several keysyms may share a code, but a keysym belongs here once, as the first match wins.
// Punctuation stands under its unshifted character: XK_semicolon is found, XK_colon is not and
// gives 0.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, kVkClear},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Pause, VK_PAUSE},
    {XK_Scroll_Lock, kVkScroll},
    {XK_Escape, VK_ESCAPE},
    {XK_Delete, VK_DELETE},
    {XK_KP_Delete, VK_DELETE},
    {XK_Home, VK_HOME},
    {XK_KP_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_KP_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_KP_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_KP_Down, VK_DOWN},
    {XK_Prior, VK_PRIOR},
    {XK_KP_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_KP_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_KP_End, VK_END},
    {XK_Insert, VK_INSERT},
    {XK_KP_Insert, VK_INSERT},
    {XK_Print, kVkSnapshot},
    {XK_Menu, VK_APPS},
    {XK_Num_Lock, kVkNumLock},
    {XK_KP_Multiply, kVkMultiply},
    {XK_KP_Add, kVkAdd},
    {XK_KP_Subtract, kVkSubtract},
    {XK_KP_Decimal, kVkDecimal},
    {XK_KP_Divide, kVkDivide},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, kVkRwin},
    {XK_space, VK_SPACE},
    {XK_KP_Space, VK_SPACE},
    {XK_semicolon, kVkOem1},
    {XK_equal, kVkOemPlus},
    {XK_comma, kVkOemComma},
    {XK_minus, kVkOemMinus},
    {XK_period, kVkOemPeriod},
    {XK_slash, kVkOem2},
    {XK_grave, kVkOem3},
    {XK_bracketleft, kVkOem4},
    {XK_backslash, kVkOem5},
    {XK_bracketright, kVkOem6},
    {XK_apostrophe, kVkOem7},
    {XK_less, kVkOem102},
};

} // namespace

// Both cases of a letter give the capital's code, as a virtual key names the key and not the
// character: XK_c and XK_C are both 'A' + 2, which is 'C'.
WPARAM VirtualKeyFromKeysym(unsigned long keysym) {
    if (keysym >= XK_a && keysym <= XK_z)
        return 'A' + (keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z)
        return 'A' + (keysym - XK_A);
    if (keysym >= XK_0 && keysym <= XK_9)
        return '0' + (keysym - XK_0);
    // With Num Lock on the keypad sends digits, and 7 becomes 0x60 + 7 = 0x67; with it off the
    // same key sends XK_KP_Home, which the table turns into VK_HOME.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return kVkNumpad0 + (keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return VK_F1 + (keysym - XK_F1);
    // A plain search from front to back; the table is short and need not be sorted.
    const auto* it = std::find_if(std::begin(kKeys), std::end(kKeys),
                                  [keysym](const KeyPair& pair) { return pair.keysym == keysym; });
    return it == std::end(kKeys) ? 0 : it->virtualKey;
}

} // namespace win32::drivers
