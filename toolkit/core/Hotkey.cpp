// Reading and naming hotkeys.
#include "toolkit/core/Hotkey.h"

#include "toolkit/core/UIString.h"
#include "toolkit/core/Values.h"

namespace DuiLib {

using namespace win32;

namespace {

// Converts between the text form of a hotkey and a Hotkey value, and builds the names shown for
// hotkeys and Alt shortcuts. ParseHotkey consumes modifier words up to the last word, which KeyOf
// turns into a virtual-key code, and HotkeyName writes such a value back in the fixed order Ctrl,
// Shift, Alt, key. A key of 0 stands for no hotkey throughout.
char16_t ToUpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The key word: a letter or digit, or F1 to F12.
WPARAM KeyOf(std::u16string_view word) {
    if (word.size() == 1) {
        const char16_t c = ToUpperAscii(word[0]);
        // The virtual-key codes of letters and digits equal their upper-case ASCII codes, so c
        // serves as the key.
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return c;
        return 0;
    }
    if (word.size() < 2 || ToLowerAscii(word[0]) != u'f')
        return 0;
    const IntResult number = ParseInt(word, 1);
    // The whole word must be used up, and the test of word[1] refuses the blanks, signs and
    // leading zeros that ParseInt would accept, as in "f05".
    if (number.end != word.size() || word[1] < u'1' || word[1] > u'9' || number.value > 12)
        return 0;
    return VK_F1 + static_cast<WPARAM>(number.value - 1);
}

} // namespace

Hotkey ParseHotkey(std::u16string_view text) {
    Hotkey hotkey;
    for (;;) {
        const std::size_t plus = text.find(u'+');
        const std::u16string_view word = text.substr(0, plus);
        if (plus == std::u16string_view::npos) {
            // Only the last word may be the key, so "c+ctrl" already fails at "c".
            hotkey.key = KeyOf(word);
            // A letter or digit alone, or with Shift, is typing.
            const bool typing = hotkey.key < VK_F1 && !hotkey.control && !hotkey.alt;
            return hotkey.key != 0 && !typing ? hotkey : Hotkey{};
        }
        if (EqualsNoCase(word, u"ctrl"))
            hotkey.control = true;
        else if (EqualsNoCase(word, u"shift"))
            hotkey.shift = true;
        else if (EqualsNoCase(word, u"alt"))
            hotkey.alt = true;
        else
            return {};
        text.remove_prefix(plus + 1);
    }
}

std::u16string HotkeyName(const Hotkey& hotkey) {
    if (hotkey.key == 0)
        return {};
    std::u16string name;
    if (hotkey.control)
        name += u"Ctrl+";
    if (hotkey.shift)
        name += u"Shift+";
    if (hotkey.alt)
        name += u"Alt+";
    if (hotkey.key >= VK_F1 && hotkey.key <= VK_F12) {
        const int number = static_cast<int>(hotkey.key - VK_F1) + 1;
        name += u'F';
        // Numbers end at 12, so the tens digit can only be 1: for 12 this writes 1 and then 2.
        if (number >= 10)
            name += u'1';
        name += static_cast<char16_t>(u'0' + number % 10);
    } else {
        name += static_cast<char16_t>(hotkey.key);
    }
    return name;
}

std::u16string ShortcutName(char16_t character) {
    return character == 0 ? std::u16string() : u"Alt+" + std::u16string(1, ToUpperAscii(character));
}

} // namespace DuiLib
