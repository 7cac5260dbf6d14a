// Text across the selection boundary: line ends and encodings, both ways.
#include "platform/drivers/common/SelectionText.h"

#include <gtest/gtest.h>

using namespace win32::drivers;

// A CR is dropped only when an LF follows directly, so "cr\r\r\nlf" loses one of its two and a
// lone CR stays.
TEST(SelectionText, OutgoingTextHasLfLineEndsAndLatin1ReplacesWhatItLacks) {
    struct Case {
        std::u16string program;
        std::string utf8;
        std::string latin1;
    };
    // Latin-1 puts one question mark for each character, not for each UTF-16 unit: the emoji is a
    // surrogate pair, yet the two ideographs and it give three marks.
    const Case cases[] = {
        {u"a\r\nb", "a\nb", "a\nb"},
        {u"a\r\n\r\nb\r\n", "a\n\nb\n", "a\n\nb\n"},
        {u"lone\rcr", "lone\rcr", "lone\rcr"},
        {u"cr\r\r\nlf", "cr\r\nlf", "cr\r\nlf"},
        {u"\r", "\r", "\r"},
        {u"caf\u00e9 \u00ff", "caf\xc3\xa9 \xc3\xbf", "caf\xe9 \xff"},
        {u"中文😀x", "中文😀x", "???x"},
        {u"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(ToSelectionUtf8(c.program), c.utf8);
        EXPECT_EQ(ToSelectionLatin1(c.program), c.latin1);
    }
}

// An LF gets a CR only if none stands before it, so text that already has CR LF is not doubled.
TEST(SelectionText, IncomingTextGetsCrLfLineEndsInEachEncoding) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::u16string program;
    };
    // The bytes C3 A9 are two characters as Latin-1 but one when UTF-8 is tried first. E9 at the
    // end is not complete UTF-8, so that row falls back to Latin-1.
    const Case cases[] = {
        {"a\nb", TextEncoding::Utf8, u"a\r\nb"},
        {"a\r\nb", TextEncoding::Utf8, u"a\r\nb"},
        {"\n\nx\n", TextEncoding::Utf8, u"\r\n\r\nx\r\n"},
        {"lone\rcr", TextEncoding::Utf8, u"lone\rcr"},
        {"中\n文", TextEncoding::Utf8, u"中\r\n文"},
        {"caf\xe9\n", TextEncoding::Latin1, u"caf\u00e9\r\n"},
        {"\xc3\xa9", TextEncoding::Latin1, u"\u00c3\u00a9"},
        {"\xc3\xa9", TextEncoding::Utf8OrLatin1, u"\u00e9"},
        {"caf\xe9", TextEncoding::Utf8OrLatin1, u"caf\u00e9"},
        {"", TextEncoding::Utf8OrLatin1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FromSelection(c.bytes, c.encoding), c.program);
    }
}
