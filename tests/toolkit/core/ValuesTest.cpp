// The shared value syntaxes of the skin markup.
#include "toolkit/core/Values.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

// RECT has no comparison of its own, so the ParseRect cases compare the four edges through this
// one.
bool operator==(const win32::RECT& a, const win32::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ParseIntTest, ReadsAsFarAsTheNumberGoes) {
    struct Case {
        std::u16string_view text;
        int value;
        std::size_t end;
    };
    // The end is the index just past the last digit, with blanks and sign counted: "  -17px" gives
    // 2 + 1 + 2 = 5. An end of 0 tells "nothing read" apart from a real zero. Values out of range
    // stop at the limits of int, yet all their digits are consumed. The lowest int is written as a
    // subtraction because 2147483648 does not fit an int.
    const Case cases[] = {
        {u"42", 42, 2},
        {u"  -17px", -17, 5},
        {u"+8", 8, 2},
        {u"\t\n 5", 5, 4},
        {u"", 0, 0},
        {u"abc", 0, 0},
        {u"  -", 0, 0}, // no digits: nothing read
        {u"12,34", 12, 2},
        {u"99999999999", 2147483647, 11},
        {u"-99999999999", -2147483647 - 1, 12},
        {u"-2147483648", -2147483647 - 1, 11},
    };
    for (const Case& c : cases) {
        const IntResult result = ParseInt(c.text);
        EXPECT_EQ(result.value, c.value) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(result.end, c.end) << std::string(c.text.begin(), c.text.end());
    }
}

// The end counts from the start of the whole text, not from the given position: 3 plus two digits
// is 5. A caller can thus step over the separator and pass the result on as the next start.
TEST(ParseIntTest, StartsAtTheGivenPosition) {
    const IntResult result = ParseInt(u"10,20", 3);
    EXPECT_EQ(result.value, 20);
    EXPECT_EQ(result.end, 5u);
}

TEST(IntegerListTest, SkipsExactlyOneCharacterAfterEachNumber) {
    struct Case {
        std::u16string_view text;
        win32::RECT rect;
    };
    // A place without a number gives 0, and one character is still stepped over. In "x5,6,7,8" the
    // x yields the 0, then 5, 6 and 7 fill the rest and 8 is not reached. Once the text runs out,
    // the remaining edges are 0.
    const Case cases[] = {
        {u"4,4,6,6", {4, 4, 6, 6}},
        {u"1;2;3;4", {1, 2, 3, 4}},
        {u"1, 2, 3, 4", {1, 2, 3, 4}}, // the number reader skips the blank
        {u"1,,2,3", {1, 0, 2, 3}},     // the second comma is where a number should be
        {u"-1,-2,-3,-4", {-1, -2, -3, -4}},
        {u"7", {7, 0, 0, 0}},
        {u"7,", {7, 0, 0, 0}},
        {u"", {0, 0, 0, 0}},
        {u"x5,6,7,8", {0, 5, 6, 7}}, // no number: the "x" is the separator
        {u"0,224,35,251", {0, 224, 35, 251}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ParseRect(c.text) == c.rect) << std::string(c.text.begin(), c.text.end());
}

TEST(IntegerListTest, SizeAndPointReadTwoNumbers) {
    const win32::SIZE semicolon = ParseSize(u"250;150");
    EXPECT_EQ(semicolon.cx, 250);
    EXPECT_EQ(semicolon.cy, 150);
    const win32::SIZE blank = ParseSize(u"250, 150");
    EXPECT_EQ(blank.cx, 250);
    EXPECT_EQ(blank.cy, 150);
    // Text after the second number is ignored.
    const win32::POINT point = ParsePoint(u"-3,9,100");
    EXPECT_EQ(point.x, -3);
    EXPECT_EQ(point.y, 9);
}

TEST(ParseColourTest, ReadsThirtyTwoBitsAfterAnOptionalHash) {
    struct Case {
        std::u16string_view text;
        std::uint32_t colour;
    };
    // The digits fill the value from the low end, which is why six of them leave the top byte 0.
    // Reading stops at the first character that is not a hex digit, such as the j of "junk". Text
    // without digits gives 0, the same result as a colour written as zero.
    const Case cases[] = {
        {u"#FFcccccc", 0xFFCCCCCCu},
        {u"FFcccccc", 0xFFCCCCCCu},
        {u"0xFFcccccc", 0xFFCCCCCCu},
        {u"#0xFFcccccc", 0xFFCCCCCCu},
        {u"#cccccc", 0x00CCCCCCu}, // six digits: alpha 0
        {u"#FF0000FFjunk", 0xFF0000FFu},
        {u"#", 0u},
        {u"", 0u},
        {u"zz", 0u},
        {u"#1FFFFFFFF", 0xFFFFFFFFu}, // too many digits saturate
        {u"  #FF112233", 0u},         // blanks before "#" are not skipped here
        {u"0x", 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseColour(c.text), c.colour) << std::string(c.text.begin(), c.text.end());
}

TEST(ParseColourTest, SkipsLeadingBlanksWhereAllowed) {
    // Blanks may be spaces or tabs, and the hash stays optional after them. Under the default the
    // same kind of text reads as 0, as the table above shows.
    EXPECT_EQ(ParseColour(u" \t#FF112233", LeadingBlanks::kSkipped), 0xFF112233u);
    EXPECT_EQ(ParseColour(u"  FF112233", LeadingBlanks::kSkipped), 0xFF112233u);
}

// Neither blanks nor numbers are accepted by the strict form. The NoCase form relaxes the case
// alone and still compares the whole word, so "truex" fails.
TEST(ParseBoolTest, OnlyTheExactWordIsTrue) {
    EXPECT_TRUE(ParseBool(u"true"));
    EXPECT_FALSE(ParseBool(u"TRUE"));
    EXPECT_FALSE(ParseBool(u"True"));
    EXPECT_FALSE(ParseBool(u" true"));
    EXPECT_FALSE(ParseBool(u"1"));
    EXPECT_FALSE(ParseBool(u""));
    EXPECT_TRUE(ParseBoolNoCase(u"TRUE"));
    EXPECT_TRUE(ParseBoolNoCase(u"tRuE"));
    EXPECT_FALSE(ParseBoolNoCase(u"truex"));
}

TEST(ParseAttributeListTest, StopsAtTheFirstMalformedPair) {
    struct Case {
        std::u16string_view text;
        std::vector<AttributePair> pairs;
    };
    // Pairs read before the malformed one are kept, so a bad tail costs only itself and what
    // follows. One space is stepped over after a closing quote, and a text that ends right there
    // adds no pair. Inside the quotes everything up to the next quote belongs to the value,
    // including blanks and "=", and an empty value still makes a pair.
    const Case cases[] = {
        {u"", {}},
        {uR"(name="a")", {{u"name", u"a"}}},
        {uR"(width="60" height="30" text="OK")",
         {{u"width", u"60"}, {u"height", u"30"}, {u"text", u"OK"}}},
        // Two spaces: the second name starts with a space.
        {uR"(width="60"  height="30")", {{u"width", u"60"}, {u" height", u"30"}}},
        {uR"(a="1",b="2")", {{u"a", u"1"}}}, // not a space after the quote
        {uR"(a="1" b="2)", {{u"a", u"1"}}},  // no closing quote
        {uR"(a="1" b=2)", {{u"a", u"1"}}},   // no quote after "="
        {uR"(a="1" b)", {{u"a", u"1"}}},     // no "="
        {uR"(a="x = y" b="")", {{u"a", u"x = y"}, {u"b", u""}}},
        {uR"(a="1" )", {{u"a", u"1"}}},
        {uR"(text="&lt;")", {{u"text", u"&lt;"}}}, // no entities at this level
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseAttributeList(c.text), c.pairs) << std::string(c.text.begin(), c.text.end());
    }
}

} // namespace
} // namespace DuiLib
