// The rich-edit field's text: line breaks in and out, typing and its attributes.
#include "toolkit/controls/RichEditUI.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

// A lone CR, a lone LF and a CR LF pair each count as one break. "a\n\r\nb\r" therefore holds
// three: the blank line between a and b survives, and so does the break at the end.
TEST(RichEditUITest, AnyLineBreakComesBackAsCrLf) {
    struct Case {
        std::u16string_view in;
        std::u16string_view out;
    };
    const Case cases[] = {
        {u"", u""},
        {u"one", u"one"},
        {u"a\nb", u"a\r\nb"},
        {u"a\rb", u"a\r\nb"},
        {u"a\r\nb", u"a\r\nb"},
        {u"a\n\r\nb\r", u"a\r\n\r\nb\r\n"},
        {u"二维码\n😀", u"二维码\r\n😀"},
    };
    for (const Case& c : cases) {
        CRichEditUI edit;
        edit.SetText(c.in);
        EXPECT_EQ(edit.GetText(), c.out);
        // Reading and writing back changes nothing.
        edit.SetText(edit.GetText());
        EXPECT_EQ(edit.GetText(), c.out);
    }
}

// Sends one Char event for each UTF-16 unit straight to the control, with no window involved.
// Return, tab and backspace travel this way too, as u'\r', u'\t' and u'\b'.
void Type(CRichEditUI& edit, std::u16string_view units) {
    for (const char16_t unit : units) {
        TEventUI event{UiEvent::Char, &edit};
        event.key = unit;
        edit.DoEvent(event);
    }
}

void Press(CRichEditUI& edit, win32::WPARAM key) {
    TEventUI event{UiEvent::KeyDown, &edit};
    event.key = key;
    edit.DoEvent(event);
}

TEST(RichEditUITest, TypingEditsAtTheCaret) {
    CRichEditUI edit;
    edit.SetText(u"ac");
    // SetText leaves the caret at the end, so one step left puts it between a and c.
    Press(edit, win32::VK_LEFT);
    Type(edit, u"b\r");
    EXPECT_EQ(edit.GetText(), u"ab\r\nc");
    // One backspace takes the whole line break, although GetText reports it as two units. The
    // second takes the b.
    Type(edit, u"\b\b");
    EXPECT_EQ(edit.GetText(), u"ac");
    Press(edit, win32::VK_HOME);
    Press(edit, win32::VK_DELETE);
    EXPECT_EQ(edit.GetText(), u"c");
    Type(edit, u"\x01\x1b"); // control characters type nothing
    EXPECT_EQ(edit.GetText(), u"c");
}

// The emoji is two UTF-16 units, and a backspace that took one would leave half a pair behind x.
TEST(RichEditUITest, ASurrogatePairIsDeletedWhole) {
    CRichEditUI edit;
    edit.SetText(u"x😀");
    Type(edit, u"\b");
    EXPECT_EQ(edit.GetText(), u"x");
}

TEST(RichEditUITest, AttributesDecideWhatTheKeysType) {
    struct Case {
        std::u16string_view name;
        std::u16string_view value;
        std::u16string_view typed;
        std::u16string_view text;
    };
    // Only the unit that an attribute rules out is dropped, and typing goes on after it. The value
    // "no" does not switch multiline off, so Return still breaks the line there.
    const Case cases[] = {
        {u"wantreturn", u"false", u"a\rb", u"ab"}, {u"wanttab", u"false", u"a\tb", u"ab"},
        {u"wanttab", u"true", u"a\tb", u"a\tb"},   {u"multiline", u"false", u"a\rb", u"ab"},
        {u"multiline", u"no", u"a\rb", u"a\r\nb"}, {u"readonly", u"true", u"ab", u""},
    };
    for (const Case& c : cases) {
        CRichEditUI edit;
        edit.SetAttribute(c.name, c.value);
        Type(edit, c.typed);
        EXPECT_EQ(edit.GetText(), c.text);
    }
    CRichEditUI single;
    single.SetAttribute(u"multiline", u"false");
    // Set text is cut at its first break, whereas a typed Return is merely ignored and the letters
    // after it are kept.
    single.SetText(u"first\r\nsecond");
    EXPECT_EQ(single.GetText(), u"first");
}

} // namespace
} // namespace DuiLib
