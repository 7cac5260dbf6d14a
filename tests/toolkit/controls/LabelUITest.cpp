// The label: GDI+ kept started for its lifetime, and its text placement flags.
#include "toolkit/controls/LabelUI.h"

#include <gtest/gtest.h>

#include <memory>

namespace DuiLib {
namespace {

// The count belongs to the whole process, so the checks are relative to its value at the start.
// Each label adds one when it is made and gives it back when it is destroyed.
TEST(LabelUITest, EachLabelKeepsGdiplusStartedWhileItLives) {
    const int before = win32::Gdiplus::GdiplusStartCount();
    {
        // One label on the stack and one on the heap, so that their lifetimes end at different
        // points.
        CLabelUI first;
        auto second = std::make_unique<CLabelUI>();
        EXPECT_EQ(win32::Gdiplus::GdiplusStartCount(), before + 2);
        second.reset();
        EXPECT_EQ(win32::Gdiplus::GdiplusStartCount(), before + 1);
    }
    EXPECT_EQ(win32::Gdiplus::GdiplusStartCount(), before);
}

// The whole style is compared, so DT_WORDBREAK must replace DT_SINGLELINE and not join it. "yes"
// is not "true" and changes nothing.
TEST(LabelUITest, WordBreakAndMultiLineSwitchOneLineOff) {
    struct Case {
        std::u16string_view name;
        std::u16string_view value;
        win32::UINT style;
    };
    const Case cases[] = {
        {u"wordbreak", u"true", DT_VCENTER | DT_WORDBREAK},
        {u"multiline", u"true", DT_VCENTER | DT_WORDBREAK},
        {u"multiline", u"yes", DT_VCENTER | DT_SINGLELINE},
    };
    for (const Case& c : cases) {
        CLabelUI label;
        EXPECT_EQ(label.GetTextStyle(), DT_VCENTER | DT_SINGLELINE);
        label.SetAttribute(c.name, c.value);
        EXPECT_EQ(label.GetTextStyle(), c.style);
    }
}

} // namespace
} // namespace DuiLib
