// Virtual-key codes of X keysyms.
#include "platform/drivers/common/Keysyms.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace win32::drivers {
namespace {

struct KeyCase {
    unsigned long keysym;
    WPARAM virtualKey;
};

class VirtualKeyFromKeysymTest : public testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyFromKeysymTest, GivesTheSystemsCode) {
    EXPECT_EQ(VirtualKeyFromKeysym(GetParam().keysym), GetParam().virtualKey)
        << "keysym 0x" << std::hex << GetParam().keysym;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyFromKeysymTest,
    testing::Values(
        // Letters by their capital, whichever case the layout reports.
        KeyCase{XK_a, 'A'}, KeyCase{XK_z, 'Z'}, KeyCase{XK_Q, 'Q'}, KeyCase{XK_0, '0'},
        KeyCase{XK_9, '9'},
        // Keys the program acts on.
        KeyCase{XK_Escape, VK_ESCAPE}, KeyCase{XK_Tab, VK_TAB}, KeyCase{XK_ISO_Left_Tab, VK_TAB},
        KeyCase{XK_Return, VK_RETURN}, KeyCase{XK_KP_Enter, VK_RETURN},
        KeyCase{XK_BackSpace, VK_BACK}, KeyCase{XK_Delete, VK_DELETE}, KeyCase{XK_Left, VK_LEFT},
        KeyCase{XK_KP_Left, VK_LEFT}, KeyCase{XK_Home, VK_HOME}, KeyCase{XK_End, VK_END},
        KeyCase{XK_Prior, VK_PRIOR}, KeyCase{XK_Next, VK_NEXT}, KeyCase{XK_F1, VK_F1},
        KeyCase{XK_F4, VK_F4}, KeyCase{XK_F12, VK_F12}, KeyCase{XK_KP_0, 0x60},
        KeyCase{XK_KP_9, 0x69}, KeyCase{XK_space, VK_SPACE},
        // Modifiers come as the generic codes, as in WM_KEYDOWN.
        KeyCase{XK_Shift_L, VK_SHIFT}, KeyCase{XK_Shift_R, VK_SHIFT},
        KeyCase{XK_Control_R, VK_CONTROL}, KeyCase{XK_Alt_L, VK_MENU}, KeyCase{XK_Menu, VK_APPS},
        KeyCase{XK_minus, 0xBD}, KeyCase{XK_slash, 0xBF},
        // Keys without a virtual key, and keysyms of text only.
        KeyCase{XK_VoidSymbol, 0}, KeyCase{XK_eacute, 0}, KeyCase{0x1004E2D, 0}));

} // namespace
} // namespace win32::drivers
