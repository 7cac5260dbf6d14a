// Plain text: DrawText placement flags, ellipsis, prefixes, wrapping and the fonts behind it.
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/PangoSupport.h"
#include "toolkit/render/RenderTarget.h"

#include "tests/toolkit/render/Canvas.h"
#include "tests/toolkit/render/ResolvedFamily.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

using testing::Canvas;
using testing::ResolvedFamily;

// Draws short strings onto white canvases and checks where the ink lands, or measures them and
// compares the sizes, so little depends on exact glyph shapes. Placement, clipping and underline
// checks read the bounds of the pixels that are no longer white, while weight and glyph checks
// count pixels. The canvas must be filled with the same white that the bounds and counts compare
// against, or the background itself would count as ink. Wrapping, prefix and line height checks
// need no canvas and compare measured sizes with each other. The font checks also ask Pango
// directly which family a face name resolves to and whether glyphs are missing.
constexpr win32::DWORD kWhite = 0xFFFFFFFF;

// One horizontal placement. Values are pixels on the 120-wide canvas, and -1 works as the skip
// mark because the test compares only values of 0 or more.
struct AlignCase {
    const char* name;
    win32::UINT flags;
    int expectedLeft;   // -1: not checked
    int expectedRight;  // -1: not checked
    int expectedCentre; // -1: not checked
};

class TextAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignment, PlacesTheTextInTheRectangle) {
    Canvas canvas(120, 40, kWhite);
    canvas.Target().DrawText(u"HHHH", {0, 0, 120, 40}, 0xFF000000, DefaultUiFont(),
                             GetParam().flags | DT_SINGLELINE);
    const win32::RECT ink = canvas.InkBounds(kWhite);
    // Blank canvases give the rectangle 0,0,0,0, whose left edge would pass the Left case, so ink
    // must exist before its place is judged.
    ASSERT_GT(ink.right, ink.left);
    if (GetParam().expectedLeft >= 0) {
        // Two pixels of slack allow for the blank bearing beside the outer H: Left accepts ink
        // starting at 0 to 2, Right accepts an exclusive right edge of 118 or more.
        EXPECT_LE(ink.left, GetParam().expectedLeft + 2);
    }
    if (GetParam().expectedRight >= 0) {
        EXPECT_GE(ink.right, GetParam().expectedRight - 2);
    }
    if (GetParam().expectedCentre >= 0) {
        EXPECT_NEAR((ink.left + ink.right) / 2.0, GetParam().expectedCentre, 2);
    }
}

// The last argument names each case after its name field, so a failure reads as Left, Centre or
// Right instead of an index. Names must stay unique and free of spaces or punctuation, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Flags, TextAlignment,
                         ::testing::Values(AlignCase{"Left", DT_LEFT | DT_VCENTER, 0, -1, -1},
                                           AlignCase{"Centre", DT_CENTER | DT_VCENTER, -1, -1, 60},
                                           AlignCase{"Right", DT_RIGHT | DT_VCENTER, -1, 120, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawText, VerticalFlagsPlaceTheLineAtTopMiddleOrBottom) {
    // Each call draws on a fresh canvas, so the bounds of one placement never include ink from
    // another.
    const auto inkOf = [](win32::UINT flags) {
        Canvas canvas(60, 60, kWhite);
        canvas.Target().DrawText(u"Hx", {0, 0, 60, 60}, 0xFF000000, DefaultUiFont(),
                                 flags | DT_SINGLELINE);
        return canvas.InkBounds(kWhite);
    };
    const win32::RECT top = inkOf(DT_TOP);
    const win32::RECT middle = inkOf(DT_VCENTER);
    const win32::RECT bottom = inkOf(DT_BOTTOM);
    EXPECT_LT(top.top, 8);
    // Neither letter of "Hx" has a descender, so the ink sits off the middle of its line box;
    // hence the tolerance of 3 around 30.
    EXPECT_NEAR((middle.top + middle.bottom) / 2.0, 30, 3);
    EXPECT_GT(bottom.bottom, 52);
}

TEST(DrawText, UsesOnlyRedGreenAndBlueOfTheColour) {
    Canvas canvas(60, 30, kWhite);
    // The colour's top byte is 0, which as alpha would make the text invisible; the text must come
    // out solid red all the same.
    canvas.Target().DrawText(u"HHH", {0, 0, 60, 30}, 0x00FF0000, DefaultUiFont(),
                             DT_SINGLELINE | DT_VCENTER);
    bool sawRed = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            // Red is 0xFF on the white background too, so green decides: it falls from 0xFF as
            // glyph coverage grows and drops below 0x60 only where a pixel is more than about 62%
            // covered.
            sawRed = sawRed || (canvas.Red(x, y) == 0xFF && canvas.Green(x, y) < 0x60);
        }
    }
    EXPECT_TRUE(sawRed);
}

TEST(DrawText, TextIsClippedToItsRectangle) {
    Canvas canvas(100, 30, kWhite);
    canvas.Target().DrawText(u"a rather long line of text", {10, 5, 40, 25}, 0xFF000000,
                             DefaultUiFont(), DT_SINGLELINE);
    const win32::RECT ink = canvas.InkBounds(kWhite);
    EXPECT_GE(ink.left, 10);
    // The right and bottom bounds are exclusive, so 40 means the last inked column is 39, the last
    // one inside the rectangle.
    EXPECT_LE(ink.right, 40);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 25);
}

TEST(DrawText, EndEllipsisCutsTheTextToTheRectangle) {
    Canvas canvas(200, 30, kWhite);
    const std::u16string_view text = u"a rather long line of text";
    const win32::RECT cut = canvas.Target().DrawText(
        text, {0, 0, 60, 30}, 0xFF000000, DefaultUiFont(), DT_SINGLELINE | DT_END_ELLIPSIS);
    // Measures the same text without the ellipsis, to prove that it really is wider than 60 and
    // had to be cut.
    const win32::RECT whole = canvas.Target().DrawText(
        text, {0, 0, 60, 30}, 0xFF000000, DefaultUiFont(), DT_SINGLELINE | DT_CALCRECT);
    EXPECT_LE(cut.right, 60);
    // Guards against passing by cutting nearly everything away.
    EXPECT_GT(cut.right, 30);
    EXPECT_GT(whole.right, 60);
}

TEST(DrawText, CalcRectMeasuresWithoutDrawing) {
    Canvas canvas(100, 60, kWhite);
    const win32::RECT r = canvas.Target().DrawText(u"Hello", {7, 9, 100, 60}, 0xFF000000,
                                                   DefaultUiFont(), DT_CALCRECT | DT_SINGLELINE);
    // The result keeps the given left and top corner; only right and bottom follow from the text,
    // so the width is right minus 7.
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    EXPECT_GT(r.right, 7 + 15);
    EXPECT_GE(r.bottom - r.top, 12);
    EXPECT_EQ(canvas.CountNot(kWhite), 0);
}

TEST(DrawText, NoPrefixKeepsTheAmpersand) {
    const FontSpec font = DefaultUiFont();
    const int withAmpersand = MeasureText(u"a&b", font, DT_SINGLELINE | DT_NOPREFIX, 500).cx;
    // Without DT_NOPREFIX the single "&" takes no width, so "a&b" measures the same as "ab".
    const int prefixed = MeasureText(u"a&b", font, DT_SINGLELINE, 500).cx;
    const int doubled = MeasureText(u"a&&b", font, DT_SINGLELINE, 500).cx;
    EXPECT_GT(withAmpersand, prefixed);
    EXPECT_EQ(doubled, withAmpersand); // "&&" is one "&" when prefixes count
    EXPECT_EQ(prefixed, MeasureText(u"ab", font, DT_SINGLELINE | DT_NOPREFIX, 500).cx);
}

TEST(DrawText, PrefixUnderlinesTheNextCharacter) {
    Canvas plain(60, 30, kWhite);
    Canvas prefixed(60, 30, kWhite);
    plain.Target().DrawText(u"ab", {0, 0, 60, 30}, 0xFF000000, DefaultUiFont(),
                            DT_SINGLELINE | DT_TOP);
    prefixed.Target().DrawText(u"&ab", {0, 0, 60, 30}, 0xFF000000, DefaultUiFont(),
                               DT_SINGLELINE | DT_TOP);
    // "ab" has no descenders, so ink further down can only come from the underline.
    EXPECT_GT(prefixed.InkBounds(kWhite).bottom, plain.InkBounds(kWhite).bottom);
}

TEST(DrawText, WordBreakWrapsAtWordsAndSingleLineDoesNot) {
    const FontSpec font = DefaultUiFont();
    const std::u16string_view text = u"one two three four five six";
    const win32::SIZE single = MeasureText(text, font, DT_SINGLELINE, 60);
    const win32::SIZE wrapped = MeasureText(text, font, DT_WORDBREAK, 60);
    EXPECT_GT(single.cx, 60);
    EXPECT_LE(wrapped.cx, 60);
    // At a width of 60 the six words need at least three lines, each as high as the single line.
    EXPECT_GE(wrapped.cy, 3 * single.cy);
}

TEST(DrawText, HugeRectanglesAreMeasuredWithoutOverflow) {
    const win32::SIZE size =
        MeasureText(u"one two", DefaultUiFont(), DT_WORDBREAK | DT_END_ELLIPSIS, 0x7FFFFFFF);
    EXPECT_GT(size.cx, 0);
    Canvas canvas(40, 30, kWhite);
    // Right minus left is 4294967294 here, more than a 32-bit int holds, so sizes and centring
    // cannot be worked out in plain int arithmetic.
    canvas.Target().DrawText(u"one two", {-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
                             0xFF000000, DefaultUiFont(), DT_WORDBREAK | DT_CENTER | DT_VCENTER);
}

TEST(DrawText, LineBreaksWithoutWordBreakStartNewLines) {
    const FontSpec font = DefaultUiFont();
    // Flags of 0 mean neither DT_SINGLELINE nor DT_WORDBREAK, so only the line feed can start the
    // second line.
    const win32::SIZE two = MeasureText(u"one\ntwo", font, 0, 500);
    const win32::SIZE one = MeasureText(u"one", font, 0, 500);
    EXPECT_GE(two.cy, 2 * one.cy);
}

TEST(DrawText, LineBreaksOnASingleLineReadAsBlanks) {
    const FontSpec font = DefaultUiFont();
    EXPECT_EQ(MeasureText(u"a\nb", font, DT_SINGLELINE, 500).cx,
              MeasureText(u"a b", font, DT_SINGLELINE, 500).cx);
    EXPECT_EQ(MeasureText(u"a\nb", font, DT_SINGLELINE, 500).cy,
              MeasureText(u"a", font, DT_SINGLELINE, 500).cy);
}

TEST(Fonts, FontHeightMatchesAMeasuredLine) {
    for (int size : {12, 18, 30}) {
        FontSpec font = DefaultUiFont();
        font.size = size;
        EXPECT_NEAR(FontHeight(font), MeasureText(u"Hg", font, DT_SINGLELINE, 500).cy, 1) << size;
        EXPECT_GE(FontHeight(font), size);
    }
}

TEST(Fonts, PixelSizeSetsTheLineHeight) {
    FontSpec small = DefaultUiFont();
    FontSpec large = DefaultUiFont();
    large.size = 24;
    const int smallHeight = MeasureText(u"Hx", small, DT_SINGLELINE, 500).cy;
    const int largeHeight = MeasureText(u"Hx", large, DT_SINGLELINE, 500).cy;
    // The factor of two relies on the default font being about half of 24 pixels.
    EXPECT_NEAR(largeHeight, 2 * smallHeight, 3);
    EXPECT_GE(smallHeight, 12);
}

TEST(Fonts, FontElementRaisesTheWeightByBoldAndKeepsStyles) {
    const FontSpec font = MakeFontSpec(u"微软雅黑", 14, true, true, false);
    EXPECT_EQ(font.face, u"微软雅黑");
    EXPECT_EQ(font.size, 14);
    // Bold adds 700 to the regular 400 instead of replacing it, and the sum is not capped at 1000.
    EXPECT_EQ(font.weight, 1100);
    EXPECT_TRUE(font.underline);
    EXPECT_FALSE(font.italic);
    EXPECT_EQ(MakeFontSpec(u"宋体", 12, false, false, true).weight, 400);
}

TEST(Fonts, BoldAndItalicChangeTheDrawing) {
    const auto inkCount = [](const FontSpec& font) {
        Canvas canvas(120, 30, kWhite);
        canvas.Target().DrawText(u"Hello World", {0, 0, 120, 30}, 0xFF000000, font,
                                 DT_SINGLELINE | DT_VCENTER);
        return canvas.CountNot(kWhite);
    };
    const FontSpec regular = MakeFontSpec(u"DejaVu Sans", 12, false, false, false);
    const FontSpec bold = MakeFontSpec(u"DejaVu Sans", 12, true, false, false);
    // Text, face and size are the same in both, so the extra ink comes from the weight alone.
    EXPECT_GT(inkCount(bold), inkCount(regular));
}

class WindowsFace : public ::testing::TestWithParam<const char16_t*> {};

TEST_P(WindowsFace, ResolvesToAFaceWithChineseGlyphs) {
    InitialiseFonts();
    EXPECT_EQ(ResolvedFamily(GetParam()), "WenQuanYi Micro Hei");

    FontSpec wanted = DefaultUiFont();
    wanted.face = GetParam();
    render::LayoutPtr layout = render::MakeLayout();
    render::FontDescriptionPtr description = render::MakeFontDescription(wanted);
    pango_layout_set_font_description(layout.get(), description.get());
    const std::string text = render::ToUtf8(u"图片复制成功 Copy");
    // Pango takes the length in bytes, not characters: these 11 characters are 23 bytes of UTF-8.
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    // Counts the characters for which no font, fallbacks included, has a glyph.
    EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0);
}

// Two typefaces, each under its Chinese and its English name, since a skin may use either.
INSTANTIATE_TEST_SUITE_P(Aliases, WindowsFace,
                         ::testing::Values(u"微软雅黑", u"Microsoft YaHei", u"宋体", u"SimSun"));

TEST(Fonts, ChineseTextDrawsGlyphsNotBoxes) {
    // Drawn as well as found: two characters leave ink of their own shapes.
    Canvas first(40, 30, kWhite);
    Canvas second(40, 30, kWhite);
    const FontSpec font = MakeFontSpec(u"微软雅黑", 16, false, false, false);
    first.Target().DrawText(u"图", {0, 0, 40, 30}, 0xFF000000, font, DT_SINGLELINE);
    second.Target().DrawText(u"成", {0, 0, 40, 30}, 0xFF000000, font, DT_SINGLELINE);
    EXPECT_GT(first.CountNot(kWhite), 10);
    int differing = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            differing += first.At(x, y) != second.At(x, y) ? 1 : 0;
        }
    }
    // If both characters fell back to the same box, the canvases would match and this count would
    // be 0, though the ink check above would still pass.
    EXPECT_GT(differing, 20);
}

} // namespace
} // namespace DuiLib
