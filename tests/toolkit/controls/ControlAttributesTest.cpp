// Control attributes as each kind reads them: value syntaxes, the hand-off from a kind to the
// kind it derives from, and names kept as custom values.
#include "toolkit/controls/ButtonUI.h"
#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/ControlFactory.h"
#include "toolkit/controls/EditUI.h"
#include "toolkit/controls/LabelUI.h"
#include "toolkit/controls/OptionUI.h"
#include "toolkit/controls/TabLayoutUI.h"
#include "toolkit/controls/TileLayoutUI.h"
#include "toolkit/core/UIString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace DuiLib {
namespace {

using namespace win32;

// Compares the four edges one at a time. Callers wrap it in EXPECT_TRUE, so a failure reports only
// false and not the edge that differs.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The digits are read as one plain hexadecimal number, with or without "#" or "0x" and after
// leading blanks. Nothing fills in an alpha: "#cccccc" is 0x00CCCCCC, so markup that wants an
// opaque colour has to write all eight digits.
TEST(ControlAttributesTest, ColoursReadTheirThreeFormsAndSixDigitsGiveAlphaZero) {
    struct Case {
        std::u16string_view value;
        DWORD colour;
    };
    // Reading stops at the first character that is no hexadecimal digit and keeps what came before
    // it: "#FF12zz" gives 0xFF12, neither zero nor an error.
    const Case cases[] = {
        {u"#FF112233", 0xFF112233}, {u"FF112233", 0xFF112233},    {u"0xFF112233", 0xFF112233},
        {u"#cccccc", 0x00CCCCCC},   {u"  #FF010203", 0xFF010203}, {u"#FF12zz", 0xFF12},
    };
    // A new control for each row, so that a colour left by the row before cannot pass for the one
    // expected.
    for (const Case& c : cases) {
        CControlUI control;
        control.SetAttribute(u"bkcolor", c.value);
        EXPECT_EQ(control.GetBkColor(), c.colour) << Utf16ToUtf8(c.value);
    }
}

// A comma is what tells the two forms apart. With commas the numbers are left, top, right and
// bottom, so "1,0,0,2" draws on the left and at the bottom only.
TEST(ControlAttributesTest, BorderSizeIsOneWidthOrFourSides) {
    CControlUI control;
    control.SetAttribute(u"bordersize", u"3");
    EXPECT_TRUE(Same(control.GetBorderSize(), RECT{3, 3, 3, 3}));
    control.SetAttribute(u"bordersize", u"1,0,0,2");
    EXPECT_TRUE(Same(control.GetBorderSize(), RECT{1, 0, 0, 2}));
    // A semicolon is no separator here: the value is read as one width, the number ends at the
    // ";", and the 1 goes to all four sides.
    control.SetAttribute(u"bordersize", u"1;0");
    EXPECT_TRUE(Same(control.GetBorderSize(), RECT{1, 1, 1, 1}));
}

// The same attribute has two effects depending on the kind. On the kinds of the first loop it sets
// the hot colour and the border colour together; on those of the second it leaves the border
// colour at 0.
TEST(ControlAttributesTest, HotBkColorSetsTheBorderColourOnlyOnKindsThatAreNoButtons) {
    for (std::u16string_view kind : {u"Label", u"Control", u"VerticalLayout", u"Text"}) {
        auto control = CreateControl(kind);
        control->SetAttribute(u"hotbkcolor", u"#FF00FF00");
        EXPECT_EQ(control->GetHotBkColor(), 0xFF00FF00u) << Utf16ToUtf8(kind);
        EXPECT_EQ(control->GetBorderColor(), 0xFF00FF00u) << Utf16ToUtf8(kind);
    }
    // Option and CheckBox stand beside Button because they must read the name in the button's way
    // too. If one of them passed it on to the plain control's reading, its border would turn green
    // here.
    for (std::u16string_view kind : {u"Button", u"Option", u"CheckBox"}) {
        auto control = CreateControl(kind);
        control->SetAttribute(u"hotbkcolor", u"#FF00FF00");
        EXPECT_EQ(control->GetHotBkColor(), 0xFF00FF00u) << Utf16ToUtf8(kind);
        EXPECT_EQ(control->GetBorderColor(), 0u) << Utf16ToUtf8(kind);
    }
}

// The value is searched for words and is not compared as a whole, so "centered" counts as
// "center". The order in the text does not matter: "left right" and "right left" both end as
// DT_RIGHT, because right is looked for after left. In the same way "bottom top" ends as
// DT_BOTTOM.
TEST(ControlAttributesTest, AlignWordsAreSearchedAndEachFoundOneOverridesTheOneBefore) {
    struct Case {
        std::u16string_view name;
        std::u16string_view value;
        UINT horizontal;
        UINT vertical;
    };
    // A value without a known word leaves the style as it was: "middle" keeps the left alignment
    // that a new label has. A row for one axis also checks that the other axis keeps its starting
    // value, DT_LEFT or DT_VCENTER.
    const Case cases[] = {
        {u"align", u"left right", DT_RIGHT, DT_VCENTER},
        {u"align", u"right left", DT_RIGHT, DT_VCENTER}, // searched in a fixed order
        {u"align", u"centered", DT_CENTER, DT_VCENTER},
        {u"align", u"middle", DT_LEFT, DT_VCENTER},
        {u"valign", u"top", DT_LEFT, DT_TOP},
        {u"valign", u"bottom top", DT_LEFT, DT_BOTTOM},
        {u"valign", u"center", DT_LEFT, DT_VCENTER},
    };
    for (const Case& c : cases) {
        CLabelUI label;
        label.SetAttribute(c.name, c.value);
        const UINT style = label.GetTextStyle();
        // DT_LEFT and DT_TOP are both 0 and cannot be tested as bits. Masking with the other two
        // flags of the axis and comparing the result makes 0 mean left here, and top in the next
        // check.
        EXPECT_EQ(style & (DT_CENTER | DT_RIGHT), c.horizontal) << Utf16ToUtf8(c.value);
        EXPECT_EQ(style & (DT_VCENTER | DT_BOTTOM), c.vertical) << Utf16ToUtf8(c.value);
    }
}

// The steps build on one label, so their order counts: each check needs the flag that the step
// before it left behind.
TEST(ControlAttributesTest, LabelFlagsFollowWordBreakAndEllipsis) {
    CLabelUI label;
    label.SetAttribute(u"endellipsis", u"true");
    EXPECT_NE(label.GetTextStyle() & DT_END_ELLIPSIS, 0u);
    // Only the lower-case word switches the flag on. "TRUE" counts as false and so clears the
    // ellipsis set just before, instead of being ignored.
    label.SetAttribute(u"endellipsis", u"TRUE");
    EXPECT_EQ(label.GetTextStyle() & DT_END_ELLIPSIS, 0u);
    label.SetAttribute(u"wordbreak", u"true");
    EXPECT_EQ(label.GetTextStyle() & DT_SINGLELINE, 0u);
    // "wordbreak" and "multiline" steer the same flag. A value other than "true" for the second
    // takes back what the first had set, and the label is on one line again.
    label.SetAttribute(u"multiline", u"no");
    EXPECT_NE(label.GetTextStyle() & DT_SINGLELINE, 0u);
}

// Ignoring case is a property of single attributes, not of the reader as a whole. The two
// auto-calc names ignore it in name and value, and the button's pushed colour in its name.
TEST(ControlAttributesTest, AutoCalcNamesAndValuesAreComparedWithoutCase) {
    CLabelUI label;
    label.SetAttribute(u"AutoCalcWidth", u"TRUE");
    label.SetAttribute(u"autocalcheight", u"True");
    EXPECT_TRUE(label.IsAutoCalcWidth());
    EXPECT_TRUE(label.IsAutoCalcHeight());
    CButtonUI button;
    button.SetAttribute(u"PushedBkColor", u"#FF010101");
    EXPECT_EQ(button.GetPushedBkColor(), 0xFF010101u);
    // "hotbkcolor" is matched exactly. The mixed-case spelling sets no colour and ends among the
    // custom values, where a misspelt name can still be found.
    button.SetAttribute(u"HotBkColor", u"#FF020202");
    EXPECT_EQ(button.GetHotBkColor(), 0u);
    EXPECT_NE(button.GetCustomAttribute(u"HotBkColor"), nullptr);
}

TEST(ControlAttributesTest, EachKindHandsWhatItDoesNotKnowToTheKindItDerivesFrom) {
    // The edit reads its own images, then the label's text attributes, then the control's.
    CEditUI edit;
    // The limit has to come before the text: "abcdef" is cut to "abc" when it is set, by the
    // maximum of 3 already in force.
    edit.SetAttribute(u"maxchar", u"3");
    edit.SetAttribute(u"textpadding", u"1,2,3,4");
    edit.SetAttribute(u"bkcolor", u"#FF000001");
    edit.SetAttribute(u"text", u"abcdef");
    EXPECT_EQ(edit.GetMaxChar(), 3);
    EXPECT_TRUE(Same(edit.GetTextPadding(), RECT{1, 2, 3, 4}));
    EXPECT_EQ(edit.GetBkColor(), 0xFF000001u);
    EXPECT_EQ(edit.GetText(), u"abc");

    // A layout reads the container's attributes; "align" is no container attribute.
    auto layout = CreateControl(u"HorizontalLayout");
    layout->SetAttribute(u"childpadding", u"7");
    layout->SetAttribute(u"align", u"center");
    // The factory returns the base type. The cast holds because a horizontal layout is a
    // container.
    EXPECT_EQ(static_cast<CContainerUI&>(*layout).GetChildPadding(), 7);
    // An assertion that ends the test, since the next line dereferences the pointer and a missing
    // value would be null.
    ASSERT_NE(layout->GetCustomAttribute(u"align"), nullptr);
    EXPECT_EQ(*layout->GetCustomAttribute(u"align"), u"center");
}

// An attribute that sets nothing on the button is not dropped. Its value is stored under its name,
// so code that looks for it later can read it, and a null result means that the name was not
// given.
TEST(ControlAttributesTest, UnknownNamesAndAcceptedEffectsAreKeptAsCustomValues) {
    CButtonUI button;
    for (std::u16string_view name :
         {u"fivestatusimage", u"fadedelta", u"enabledeffect", u"strokecolor", u"nosuchattribute"})
        button.SetAttribute(name, u"x");
    for (std::u16string_view name :
         {u"fivestatusimage", u"fadedelta", u"enabledeffect", u"strokecolor", u"nosuchattribute"})
        EXPECT_NE(button.GetCustomAttribute(name), nullptr) << Utf16ToUtf8(name);
}

// All values go to one control before the first check, so this also shows that none of them
// disturbs another.
TEST(ControlAttributesTest, CommonAttributesOfEveryControl) {
    CControlUI control;
    control.SetAttribute(u"tooltip", u"one<n>two");
    control.SetAttribute(u"userdata", u"free");
    // The number ends at the first character that is no digit, so "42x" gives 42.
    control.SetAttribute(u"tag", u"42x");
    control.SetAttribute(u"minwidth", u"10");
    control.SetAttribute(u"maxheight", u"20");
    // Only the first character is used, in the case it was written: "Sx" gives 'S'.
    control.SetAttribute(u"shortcut", u"Sx");
    control.SetAttribute(u"borderround", u"4,6");
    control.SetAttribute(u"borderstyle", u"2");
    control.SetAttribute(u"visible", u"True");
    control.SetAttribute(u"normalimage", u"file='a.png' color='1'");
    EXPECT_EQ(control.GetToolTip(), u"one\r\ntwo");
    EXPECT_EQ(control.GetUserData(), u"free");
    EXPECT_EQ(control.GetTag(), 42u);
    EXPECT_EQ(control.GetMinWidth(), 10);
    // No maximum width was given, so this is the value that stands for no limit. Setting the
    // maximum height must not touch it.
    EXPECT_EQ(control.GetMaxWidth(), 9999);
    EXPECT_EQ(control.GetMaxHeight(), 20);
    EXPECT_EQ(control.GetShortcut(), u'S');
    EXPECT_EQ(control.GetBorderRound().cx, 4);
    EXPECT_EQ(control.GetBorderStyle(), 2);
    EXPECT_FALSE(control.IsVisible()); // only the exact word is true
    EXPECT_EQ(control.GetStateImage(kNormalImage), u"file='a.png' color='1'");
}

// Either form makes the control float, but only the one with commas stores fractions. Layout can
// tell them apart by HasFloatFractions.
TEST(ControlAttributesTest, FloatIsTrueOrFourFractions) {
    CControlUI plain;
    plain.SetAttribute(u"float", u"true");
    EXPECT_TRUE(plain.IsFloat());
    EXPECT_FALSE(plain.HasFloatFractions());
    CControlUI fractions;
    fractions.SetAttribute(u"float", u"0.5,0,1,0.25");
    EXPECT_TRUE(fractions.IsFloat());
    ASSERT_TRUE(fractions.HasFloatFractions());
    EXPECT_DOUBLE_EQ(fractions.GetFloatFractions().left, 0.5);
    EXPECT_DOUBLE_EQ(fractions.GetFloatFractions().right, 1.0);
    EXPECT_DOUBLE_EQ(fractions.GetFloatFractions().bottom, 0.25);
    CControlUI broken;
    // A broken list still counts as fractions. The 0.5 before the comma is kept, and the part that
    // is no number reads as 0.
    broken.SetAttribute(u"float", u"0.5,x");
    EXPECT_TRUE(broken.HasFloatFractions());
    EXPECT_DOUBLE_EQ(broken.GetFloatFractions().left, 0.5);
    EXPECT_DOUBLE_EQ(broken.GetFloatFractions().top, 0.0);
}

// Unlike a label's "align", these values are compared as whole words and with their case. A word
// that does not match changes nothing, so the second pair leaves DT_CENTER and DT_BOTTOM in place
// and does not fall back to a default.
TEST(ControlAttributesTest, ContainerAlignmentsTakeOnlyTheirExactWords) {
    CContainerUI box;
    box.SetAttribute(u"childalign", u"center");
    box.SetAttribute(u"childvalign", u"bottom");
    EXPECT_EQ(box.GetChildAlign(), DT_CENTER);
    EXPECT_EQ(box.GetChildVAlign(), DT_BOTTOM);
    box.SetAttribute(u"childalign", u"Right");
    box.SetAttribute(u"childvalign", u"center"); // "vcenter" is the word for layouts
    EXPECT_EQ(box.GetChildAlign(), DT_CENTER);
    EXPECT_EQ(box.GetChildVAlign(), DT_BOTTOM);
}

// Elements are looked up without regard to case, as "label" and "TEXT" show, and two names may be
// short forms: "VBox" makes the vertical layout and "HBox" the horizontal one.
TEST(ControlAttributesTest, EveryElementOfTheTableMakesItsClass) {
    struct Case {
        std::u16string_view element;
        std::u16string_view cls;
    };
    const Case cases[] = {
        {u"Control", u"CControlUI"},     {u"label", u"CLabelUI"},
        {u"TEXT", u"CTextUI"},           {u"Button", u"CButtonUI"},
        {u"Option", u"COptionUI"},       {u"CheckBox", u"CCheckBoxUI"},
        {u"Edit", u"CEditUI"},           {u"RichEdit", u"CRichEditUI"},
        {u"VBox", u"CVerticalLayoutUI"}, {u"HBox", u"CHorizontalLayoutUI"},
        {u"TabLayout", u"CTabLayoutUI"}, {u"TileLayout", u"CTileLayoutUI"},
        {u"Combo", u"CComboUI"},         {u"TreeNode", u"CTreeNodeUI"},
    };
    for (const Case& c : cases) {
        auto control = CreateControl(c.element);
        // Stops at an unknown element, because the next line calls through the pointer.
        ASSERT_NE(control, nullptr) << Utf16ToUtf8(c.element);
        EXPECT_EQ(control->GetClass(), c.cls);
    }
    // "GifAnim" is matched exactly, unlike the names in the table. In lower case it makes no
    // control, and callers of CreateControl must expect the null pointer.
    EXPECT_NE(CreateControl(u"GifAnim"), nullptr);
    EXPECT_EQ(CreateControl(u"gifanim"), nullptr);
}

// An option that was given no group has no partner to take over the selection, so it can be
// switched off directly.
TEST(ControlAttributesTest, OptionsOfAGroupAreSelectedOneAtATime) {
    COptionUI alone;
    alone.SetAttribute(u"selected", u"true");
    EXPECT_TRUE(alone.IsSelected());
    alone.Selected(false);
    EXPECT_FALSE(alone.IsSelected());
}

} // namespace
} // namespace DuiLib
