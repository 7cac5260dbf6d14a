// The keyboard through xkbcommon: the virtual key of a key's place, and the text a press types.
#include "platform/drivers/wayland/WaylandKeyboard.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace win32::wayland {
namespace {

// Real modifier masks of a keymap made from names: Shift, Lock, Control, Mod1 (Alt).
constexpr std::uint32_t kShift = 1;
constexpr std::uint32_t kControl = 4;
constexpr std::uint32_t kAlt = 8;

struct KeyCase {
    const char* layout;
    std::uint32_t key;
    std::uint32_t modifiers;
    WPARAM virtualKey;
    const char* text;
};

class KeyboardTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardTest, GivesTheVirtualKeyAndText) {
    const KeyCase& c = GetParam();
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.SetLayout(c.layout));
    keyboard.UpdateModifiers(c.modifiers, 0, 0, 0);
    EXPECT_EQ(keyboard.VirtualKey(c.key), c.virtualKey);
    EXPECT_EQ(keyboard.Press(c.key), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTest,
    testing::Values(KeyCase{"us", KEY_A, 0, 'A', "a"}, KeyCase{"us", KEY_A, kShift, 'A', "A"},
                    // Control makes the control character, as the system's WM_CHAR does.
                    KeyCase{"us", KEY_A, kControl, 'A', "\x01"},
                    // Alt without Control makes menu keys, no text.
                    KeyCase{"us", KEY_A, kAlt, 'A', ""},
                    KeyCase{"us", KEY_BACKSPACE, 0, VK_BACK, "\b"},
                    KeyCase{"us", KEY_ENTER, 0, VK_RETURN, "\r"},
                    // Delete is a key only.
                    KeyCase{"us", KEY_DELETE, 0, VK_DELETE, ""},
                    KeyCase{"us", KEY_LEFT, 0, VK_LEFT, ""},
                    // A Cyrillic first layout: the place's Latin letter from the second.
                    KeyCase{"ru,us", KEY_A, 0, 'A', "ф"}, KeyCase{"de", KEY_Y, 0, 'Z', "z"}));

TEST(KeyboardCompose, DeadKeyThenLetterTypesOneCharacter) {
    setenv("LC_ALL", "en_US.UTF-8", 1);
    Keyboard keyboard;
    unsetenv("LC_ALL");
    ASSERT_TRUE(keyboard.SetLayout("us", "intl"));
    EXPECT_EQ(keyboard.Press(KEY_APOSTROPHE), ""); // dead acute: a sequence under way
    EXPECT_EQ(keyboard.Press(KEY_E), "é");
    EXPECT_EQ(keyboard.Press(KEY_E), "e");
}

TEST(KeyboardKeymap, RefusesTextThatIsNoKeymap) {
    Keyboard keyboard;
    EXPECT_FALSE(keyboard.SetKeymap("xkb_keymap { nonsense"));
    EXPECT_FALSE(keyboard.Ready());
    EXPECT_EQ(keyboard.Press(KEY_A), "");
    EXPECT_EQ(keyboard.VirtualKey(KEY_A), 0u);
}

} // namespace
} // namespace win32::wayland
