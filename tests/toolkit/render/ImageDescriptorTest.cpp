// Reading image descriptors: plain names, key='value' pairs and where reading stops.
#include "toolkit/render/ImageDescriptor.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

// RECT is a plain C structure without an equality operator, so the four sides are compared by
// hand.
bool Same(const win32::RECT& a, const win32::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// How the pairs are read: the name, what stops the reading, and what is passed over.
TEST(ImageDescriptor, ReadsPairsUpToTheFirstOneThatIsNotWellFormed) {
    struct Case {
        const char* what;
        std::u16string_view text;
        std::u16string_view name;
        win32::RECT dest;
        int fade;
    };
    // An empty dest and a fade of 255 are the defaults, so they show that a pair was not taken.
    // One space separates pairs: a second space ends the reading, and the dest and fade after it
    // are lost. Blanks beside the equals sign do no harm. An empty file value does not wipe out
    // the name read before it.
    const Case cases[] = {
        {"text without pairs names the image", u"com/shadow.png", u"com/shadow.png", {}, 255},
        {"two spaces between pairs keep only the first pair",
         u"file='a.png'  dest='0,0,10,10' fade='9'",
         u"a.png",
         {},
         255},
        {"reading stops at the first malformed pair",
         u"file='a.png' fade=\"100\" dest='0,0,10,10'",
         u"a.png",
         {},
         255},
        {"blanks around the equals sign are allowed",
         u"file = 'a.png' fade=  '180'",
         u"a.png",
         {},
         180},
        {"unknown keys and empty values are ignored",
         u"file='a.png' shine='yes' file='' fade=''",
         u"a.png",
         {},
         255},
    };
    for (const Case& c : cases) {
        // All rows share the same expectations, so the trace is what tells which row failed.
        SCOPED_TRACE(c.what);
        const ImageDescriptor d = ParseImageDescriptor(c.text);
        EXPECT_EQ(d.name, c.name);
        EXPECT_TRUE(Same(d.dest, c.dest));
        EXPECT_EQ(d.fade, c.fade);
    }
}

TEST(ImageDescriptor, CaptionButtonDescriptorGivesFileSourceAndDest) {
    // Rectangles are read as left, top, right, bottom, not as a size: rows 224 to 251 make a part
    // 27 high, the same height as the destination.
    const ImageDescriptor d =
        ParseImageDescriptor(u"file='com/sbtn/tbtn.png' source='0,224,35,251' dest='0,0,35,27'");
    EXPECT_EQ(d.name, u"com/sbtn/tbtn.png");
    EXPECT_TRUE(Same(d.source, {0, 224, 35, 251}));
    EXPECT_TRUE(Same(d.dest, {0, 0, 35, 27}));
}

TEST(ImageDescriptor, EveryKeyOfTheFirstForm) {
    // The two literals join into one text. The space that ends the first one is the separator
    // between the hole and xtiled pairs, so it has to stay.
    const ImageDescriptor d = ParseImageDescriptor(
        u"res='12' restype='PNG' corner='1,2,3,4' mask='#FFFF00FF' fade='0' hole='true' "
        u"xtiled='true' ytiled='false' hsl='true'");
    EXPECT_EQ(d.name, u"12");
    EXPECT_EQ(d.resType, u"PNG");
    EXPECT_TRUE(Same(d.corner, {1, 2, 3, 4}));
    EXPECT_EQ(d.mask, 0xFFFF00FFu);
    EXPECT_EQ(d.fade, 0);
    EXPECT_TRUE(d.hole);
    EXPECT_TRUE(d.xTiled);
    EXPECT_FALSE(d.yTiled);
    EXPECT_TRUE(d.hsl);
    EXPECT_FALSE(d.colour);
    // The scale9 key fills the same field as corner does in the text above.
    EXPECT_TRUE(Same(ParseImageDescriptor(u"file='a' scale9='5,5,5,5'").corner, {5, 5, 5, 5}));
}

TEST(ImageDescriptor, FlagsNeedTheExactWordTrue) {
    // Neither value is an error: both pairs are read, and the flags are simply left false. The
    // comparison heeds upper and lower case.
    const ImageDescriptor d = ParseImageDescriptor(u"file='a.png' hole='TRUE' xtiled='yes'");
    EXPECT_FALSE(d.hole);
    EXPECT_FALSE(d.xTiled);
}

TEST(ImageDescriptor, ColorMakesResAColour) {
    // The name keeps the colour as text, with its leading sign; the flag only says how the name is
    // to be understood.
    const ImageDescriptor d = ParseImageDescriptor(u"res='#FF00FF00' color='true'");
    EXPECT_TRUE(d.colour);
    EXPECT_EQ(d.name, u"#FF00FF00");
}

TEST(ImageDescriptor, SecondFormLacksColorScale9AndHsl) {
    // Keys that this form lacks are passed over and do not end the reading, which is why the
    // corner pair is placed last and still has to arrive.
    const ImageDescriptor d = ParseImageDescriptor(
        u"res='#FF00FF00' color='true' scale9='5,5,5,5' hsl='true' corner='1,1,1,1'",
        DescriptorForm::kSecond);
    EXPECT_FALSE(d.colour);
    EXPECT_FALSE(d.hsl);
    EXPECT_TRUE(Same(d.corner, {1, 1, 1, 1}));
}

TEST(ImageDescriptor, FadeOutsideItsRangeIsHeldToIt) {
    // Values outside 0 to 255 are moved to the nearer end, not ignored: 300 gives 255 and -4 gives
    // 0.
    EXPECT_EQ(ParseImageDescriptor(u"file='a' fade='300'").fade, 255);
    EXPECT_EQ(ParseImageDescriptor(u"file='a' fade='-4'").fade, 0);
}

} // namespace
} // namespace DuiLib
