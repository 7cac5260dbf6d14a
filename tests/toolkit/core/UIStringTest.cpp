// The toolkit string helpers.
#include "toolkit/core/UIString.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

TEST(UiStringTest, ConvertsBetweenUtf8AndUtf16) {
    EXPECT_EQ(Utf8ToUtf16("图片复制成功"), u"图片复制成功");
    EXPECT_EQ(Utf16ToUtf8(u"图片 😀"), "图片 😀");
    EXPECT_EQ(Utf8ToUtf16(""), u"");
    EXPECT_EQ(Utf16ToUtf8(u""), "");
    EXPECT_EQ(Utf16ToUtf8(u"a\r\nb"), "a\r\nb");
    // Every unit is converted: a NUL is text like any other.
    EXPECT_EQ(Utf8ToUtf16(std::string_view("x\0y", 3)), std::u16string(u"x\0y", 3));
    EXPECT_EQ(Utf16ToUtf8(std::u16string_view(u"x\0y", 3)), std::string("x\0y", 3));
}

TEST(UiStringTest, IllFormedInputBecomesReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    // Two bytes of a three-byte sequence give one replacement character for the pair, not one
    // each.
    EXPECT_EQ(Utf8ToUtf16("\xE5\x9B"), u"\uFFFD");
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(Utf16ToUtf8(lone), "x\xEF\xBF\xBDy");
}

TEST(UiStringTest, EqualsNoCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsNoCase(u"Window", u"WINDOW"));
    EXPECT_TRUE(EqualsNoCase(u"", u""));
    EXPECT_FALSE(EqualsNoCase(u"Window", u"Windows"));
    EXPECT_FALSE(EqualsNoCase(u"é", u"É"));
    EXPECT_FALSE(EqualsNoCase(u"[", u"{")); // 0x5B and 0x7B differ by the case bit only
    EXPECT_TRUE(EqualsNoCase(std::string_view("Skin.XML"), std::string_view("skin.xml")));
    EXPECT_FALSE(EqualsNoCase(std::string_view("\xC3\xA9"), std::string_view("\xC3\x89")));
}

} // namespace
} // namespace DuiLib
