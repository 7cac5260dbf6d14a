// The window element's attributes: names with and without case, ranges, and custom values.
#include "toolkit/paint/WindowAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace DuiLib {
namespace {

// Applies name and value pairs to a window's attributes and checks both the parsed field and the
// text kept as a custom value. The main test walks a table in which each row carries its own
// check, and a second test pins the values that hold before anything is applied. This comparison
// has to stand before the table: it is not in the namespace of RECT, so the generic lambdas there
// find it by ordinary lookup at the point where they are written.
bool operator==(const win32::RECT& a, const win32::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WindowAttributesTest, EachAttributeFollowsItsCaseAndRangeRules) {
    using Check = std::function<bool(const WindowAttributes&)>;
    struct Case {
        std::u16string_view name;
        std::u16string_view value;
        // Runs after Apply. For a refused value it asserts that the default still stands.
        Check check;
        bool custom; // also kept as a custom value
    };
    // Names differ in how strict they are. SizeBox works in mixed case, but NoActivate and Layered
    // leave their fields false and survive as custom text alone. The showshadow row needs lower
    // case in the value too, so TRUE leaves it off. Out-of-range shadow numbers leave the default:
    // size 25 gives 0, sharpness 21 gives 5, darkness 256 gives 150. One bad part spoils a whole
    // group, so position 3,21 leaves x at 0 rather than 3.
    const Case cases[] = {
        {u"SIZE", u"250;150", [](auto& a) { return a.initSize.cx == 250 && a.initSize.cy == 150; },
         true},
        {u"size", u"250, 150", [](auto& a) { return a.initSize.cx == 250 && a.initSize.cy == 150; },
         true},
        {u"SizeBox", u"4,4,6,6",
         [](auto& a) {
             return a.sizeBox == win32::RECT{4, 4, 6, 6};
         },
         true},
        {u"caption", u"0,0,0,32",
         [](auto& a) {
             return a.caption == win32::RECT{0, 0, 0, 32};
         },
         true},
        {u"roundcorner", u"2,2", [](auto& a) { return a.roundCorner.cx == 2; }, true},
        {u"mininfo", u"250,180", [](auto& a) { return a.minInfo.cy == 180; }, true},
        {u"showdirty", u"TRUE", [](auto& a) { return a.showDirty; }, true},
        {u"noactivate", u"True", [](auto& a) { return a.noActivate; }, true},
        {u"NoActivate", u"true", [](auto& a) { return !a.noActivate; }, true},
        {u"opacity", u"128", [](auto& a) { return a.opacity == 128; }, true},
        {u"layered", u"whatever", [](auto& a) { return a.layered; }, true},
        {u"Layered", u"true", [](auto& a) { return !a.layered; }, true},
        {u"layeredimage", u"file='a.png' fade='180'",
         [](auto& a) { return a.layered && a.layeredImage == u"file='a.png' fade='180'"; }, true},
        {u"defaultfontcolor", u"#FF112233",
         [](auto& a) { return a.defaultFontColour == 0xFF112233; }, true},
        {u"showshadow", u"true", [](auto& a) { return a.shadow.show; }, false},
        {u"showshadow", u"TRUE", [](auto& a) { return !a.shadow.show; }, false},
        {u"ShowShadow", u"true", [](auto& a) { return !a.shadow.show; }, true},
        {u"shadowsize", u"-20", [](auto& a) { return a.shadow.size == -20; }, false},
        {u"shadowsize", u"25", [](auto& a) { return a.shadow.size == 0; }, false},
        {u"shadowsharpness", u"21", [](auto& a) { return a.shadow.sharpness == 5; }, false},
        {u"shadowdarkness", u"255", [](auto& a) { return a.shadow.darkness == 255; }, false},
        {u"shadowdarkness", u"256", [](auto& a) { return a.shadow.darkness == 150; }, false},
        {u"shadowposition", u"3,-4",
         [](auto& a) { return a.shadow.position.x == 3 && a.shadow.position.y == -4; }, false},
        {u"shadowposition", u"3,21", [](auto& a) { return a.shadow.position.x == 0; }, false},
        {u"shadowcorner", u"23,13,23,33",
         [](auto& a) {
             return a.shadow.corner == win32::RECT{23, 13, 23, 33};
         },
         false},
        {u"shadowcorner", u"1,1,-1,1", [](auto& a) { return a.shadow.corner.left == 0; }, false},
        {u"shadowimage", u"com/shadow.png",
         [](auto& a) { return a.shadow.image == u"com/shadow.png"; }, false},
        {u"align", u"center", [](auto&) { return true; }, true},
    };
    for (const Case& c : cases) {
        // A new object for each row, so a refused value is seen against the defaults and not
        // against what an earlier row set.
        WindowAttributes attributes;
        attributes.Apply(c.name, c.value);
        const std::string what = Utf16ToUtf8(c.name) + "=" + Utf16ToUtf8(c.value);
        EXPECT_TRUE(c.check(attributes)) << what;
        // A known shadow name gives null here even when its value was refused, whereas ShowShadow,
        // not matched in that case, is kept like an unknown name such as align.
        const UiString* custom = attributes.Custom(c.name);
        EXPECT_EQ(custom != nullptr, c.custom) << what;
        // The expectation above doesn't stop the test, so a missing value must not be dereferenced
        // here.
        if (custom != nullptr) {
            EXPECT_EQ(*custom, c.value) << what;
        }
    }
}

TEST(WindowAttributesTest, DefaultsAreThoseOfAPlainWindow) {
    // The refused rows of the table recognise a default by these same numbers, such as sharpness 5
    // and darkness 150, so a changed default has to be changed in both tests.
    const WindowAttributes attributes;
    EXPECT_EQ(attributes.opacity, 255);
    EXPECT_EQ(attributes.disabledFontColour, 0xFFA7A6AAu);
    EXPECT_EQ(attributes.linkHoverFontColour, 0xFFD3215Fu);
    EXPECT_EQ(attributes.shadow.sharpness, 5);
    EXPECT_EQ(attributes.shadow.darkness, 150);
    EXPECT_FALSE(attributes.shadow.show);
}

} // namespace
} // namespace DuiLib
