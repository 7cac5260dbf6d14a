// Formatted text: every tag and escape, links with their rectangles, and the window's colours.
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/RenderTarget.h"

#include "tests/toolkit/render/Canvas.h"

#include <gtest/gtest.h>

namespace DuiLib {
namespace {

using testing::Canvas;

// Checks formatted text in two ways: by measuring it and comparing with plain text, and by drawing
// it on a white canvas and counting pixels near a colour. The helpers share one font and one set
// of default options, so widths from WidthOf and PlainWidth can be compared directly. Drawing
// returns the extent and the link rectangles, which the tests hold against the pixels. Tests that
// need other colours, fonts or images change their own copy of the options.
constexpr win32::DWORD kWhite = 0xFFFFFFFF;

FormattedTextOptions Options(win32::UINT flags = DT_SINGLELINE | DT_TOP) {
    FormattedTextOptions options;
    options.font = MakeFontSpec(u"DejaVu Sans", 14, false, false, false);
    options.flags = flags;
    return options;
}

int WidthOf(std::u16string_view text, const FormattedTextOptions& options = Options()) {
    // The 1000 pixels are far wider than the short samples, so their width comes from the text and
    // not from wrapping.
    const win32::RECT r = MeasureFormattedText(text, 1000, options).extent;
    return r.right - r.left;
}

int HeightOf(std::u16string_view text, const FormattedTextOptions& options = Options()) {
    const win32::RECT r = MeasureFormattedText(text, 1000, options).extent;
    return r.bottom - r.top;
}

int PlainWidth(std::u16string_view text) {
    // DT_NOPREFIX keeps an ampersand as a character; without it the plain width of a&b would leave
    // the mark out and could not match the formatted one.
    return MeasureText(text, Options().font, DT_SINGLELINE | DT_NOPREFIX, 1000).cx;
}

// Pixels close to the colour (antialiased text reaches it in its strokes).
int CountNear(const Canvas& canvas, win32::DWORD colour, const win32::RECT& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const auto near = [&](int shift) {
                // The casts to int matter: the channels are unsigned, so 0x10 minus 0x20 would
                // wrap to a huge number instead of giving 16. A difference of 39 still counts as
                // near, 40 does not.
                return std::abs(static_cast<int>((canvas.At(x, y) >> shift) & 0xFF) -
                                static_cast<int>((colour >> shift) & 0xFF)) < 40;
            };
            count += near(16) && near(8) && near(0) ? 1 : 0;
        }
    }
    return count;
}

TEST(FormattedText, BoldWordThenNormalWeight) {
    Canvas mixed(200, 30, kWhite);
    Canvas allBold(200, 30, kWhite);
    mixed.Target().DrawFormattedText(u"<b>MMMM</b>MMMM", {0, 0, 200, 30}, Options());
    allBold.Target().DrawFormattedText(u"<b>MMMMMMMM</b>", {0, 0, 200, 30}, Options());
    // The width of the bold part alone gives the column where the second word starts.
    const int split = WidthOf(u"<b>MMMM</b>");
    const win32::RECT firstWord{0, 0, split, 30};
    const win32::RECT secondWord{split, 0, 200, 30};
    // The first four letters are bold on both canvases and must match in ink; the rest must have
    // less ink in normal weight.
    EXPECT_EQ(mixed.CountNot(kWhite, firstWord), allBold.CountNot(kWhite, firstWord));
    EXPECT_LT(mixed.CountNot(kWhite, secondWord), allBold.CountNot(kWhite, secondWord));
    // Were the bold to run on past its closing tag, the remainder would be wider than plain text.
    EXPECT_EQ(WidthOf(u"<b>MMMM</b>MMMM") - split, PlainWidth(u"MMMM"));
}

struct LiteralCase {
    const char* name;
    const char16_t* formatted;
    const char16_t* drawn; // the text drawn, as plain text
};

class FormattedLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(FormattedLiteral, DrawsTheTextItStandsFor) {
    // Compares widths, not pixels: a tag that draws nothing must add no width, and an escape must
    // be as wide as the character it stands for.
    EXPECT_EQ(WidthOf(GetParam().formatted), PlainWidth(GetParam().drawn));
}

// The two bracket kinds escape each other: {<} draws < and <{> draws {. Within <r> the tags are
// plain text until </r>. A letter makes a tag just in lower case, when it is followed by neither
// another letter nor the end of the text.
INSTANTIATE_TEST_SUITE_P(
    EscapesAndText, FormattedLiteral,
    ::testing::Values(LiteralCase{"EscapedTagDrawsTheTag", u"{<}b{>}", u"<b>"},
                      LiteralCase{"EscapedBraces", u"<{>x<}>", u"{x}"},
                      LiteralCase{"RawDrawsTagsAsText", u"<r><b>x</b></r>y", u"<b>x</b>y"},
                      LiteralCase{"UpperCaseIsNoTag", u"<B>x", u"<B>x"},
                      LiteralCase{"LetterWithoutEndIsText", u"<b", u"<b"},
                      LiteralCase{"LetterFollowedByLetterIsText", u"<bx>", u"<bx>"},
                      LiteralCase{"UnknownTagDrawsNothing", u"a<q>b</q>c", u"abc"},
                      LiteralCase{"BraceFormOfTags", u"{u}x{/u}", u"x"},
                      LiteralCase{"StrayClosingTagDrawsNothing", u"a</b>c", u"ac"},
                      LiteralCase{"AmpersandIsKept", u"a&b", u"a&b"},
                      LiteralCase{"LineBreakOnOneLineIsABlank", u"a\nb", u"a b"},
                      LiteralCase{"SurrogatePairIsOneCharacter", u"a\U0001F600<b></b>b",
                                  u"a\U0001F600b"},
                      LiteralCase{"SurrogatePairInRawText", u"<r>\U0001F600</r>", u"\U0001F600"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormattedText, LinksGiveTheirRectanglesAndTexts) {
    Canvas canvas(300, 30, kWhite);
    const FormattedTextResult result = canvas.Target().DrawFormattedText(
        u"go <a https://a.example>here</a> and <a>there</a>", {10, 5, 300, 30}, Options());
    // Asserted, because the lines below index the list.
    ASSERT_EQ(result.links.size(), 2u);
    EXPECT_EQ(result.links[0].index, 0);
    EXPECT_EQ(result.links[0].text, u"https://a.example");
    EXPECT_EQ(result.links[1].index, 1);
    EXPECT_EQ(result.links[1].text, u"");
    const win32::RECT first = result.links[0].rect;
    // Link rectangles are in canvas coordinates: the target's left edge of 10 plus the text before
    // the link.
    EXPECT_EQ(first.left, 10 + PlainWidth(u"go "));
    // One pixel of slack, because the word is measured alone here but placed within a longer line
    // there.
    EXPECT_NEAR(first.right - first.left, PlainWidth(u"here"), 1);
    EXPECT_EQ(first.top, 5);
    EXPECT_GT(first.bottom, 15);
    EXPECT_GT(result.links[1].rect.left, first.right);
    // Drawn in the link colour, underlined.
    EXPECT_GT(CountNear(canvas, 0xFF0000FF, first), 10);
    // Nothing blue before the link, so the colour starts with the link and not earlier.
    EXPECT_EQ(CountNear(canvas, 0xFF0000FF, {10, 5, first.left, 30}), 0);
}

TEST(FormattedText, LinkRectanglesFollowTheAlignment) {
    // Covers single-line and wrapped layout, and centring with an ellipsis flag, since the
    // rectangles have to be shifted together with the text in each.
    for (const win32::UINT flags :
         {DT_SINGLELINE | DT_CENTER, DT_SINGLELINE | DT_RIGHT,
          DT_SINGLELINE | DT_CENTER | DT_END_ELLIPSIS, DT_WORDBREAK | DT_RIGHT | DT_VCENTER}) {
        Canvas canvas(300, 40, kWhite);
        const FormattedTextResult result = canvas.Target().DrawFormattedText(
            u"see <a x>this link</a> now", {0, 0, 300, 40}, Options(flags));
        ASSERT_EQ(result.links.size(), 1u) << flags;
        const win32::RECT link = result.links[0].rect;
        EXPECT_GT(link.left, 40) << flags;
        EXPECT_GT(CountNear(canvas, 0xFF0000FF, link), 10) << flags;
        // Blue inside the rectangle and none on either side shows that the rectangle moved with
        // the text; a rectangle left at its unaligned place would fail here.
        EXPECT_EQ(CountNear(canvas, 0xFF0000FF, {0, 0, link.left, 40}), 0) << flags;
        EXPECT_EQ(CountNear(canvas, 0xFF0000FF, {link.right, 0, 300, 40}), 0) << flags;
    }
}

TEST(FormattedText, HoveredLinkIsDrawnInTheHoverColour) {
    Canvas canvas(300, 30, kWhite);
    FormattedTextOptions options = Options();
    // Links count from 0, so 1 is the second one.
    options.hoveredLink = 1;
    const FormattedTextResult result =
        canvas.Target().DrawFormattedText(u"<a>one</a> <a>two</a>", {0, 0, 300, 30}, options);
    ASSERT_EQ(result.links.size(), 2u);
    EXPECT_GT(CountNear(canvas, options.colours.linkColour, result.links[0].rect), 5);
    EXPECT_GT(CountNear(canvas, options.colours.linkHoverColour, result.links[1].rect), 5);
    // The hover colour replaces the link colour; it is not drawn in addition to it.
    EXPECT_EQ(CountNear(canvas, options.colours.linkColour, result.links[1].rect), 0);
}

TEST(FormattedText, LinkBrokenOverLinesGivesARectanglePerLine) {
    // At 60 pixels the four words don't fit on one line. The pieces share an index, so a link has
    // to be identified by its index and not by its position in the list.
    const FormattedTextResult result =
        MeasureFormattedText(u"<a x>one two three four</a>", 60, Options(DT_WORDBREAK));
    ASSERT_GE(result.links.size(), 2u);
    EXPECT_EQ(result.links[0].index, result.links[1].index);
    EXPECT_GT(result.links[1].rect.top, result.links[0].rect.top);
}

TEST(FormattedText, NBreaksLinesExceptOnOneLine) {
    const int one = HeightOf(u"a", Options(0));
    // The flags 0 allow several lines; with DT_SINGLELINE below, the same tag must not add height.
    EXPECT_GE(HeightOf(u"a<n>b", Options(0)), 2 * one);
    EXPECT_EQ(HeightOf(u"a<n>b", Options(DT_SINGLELINE)), one);
}

TEST(FormattedText, ParagraphBreaksOnlyAFilledLineAndAddsSpacing) {
    const int one = HeightOf(u"a", Options(0));
    // The line is still empty at this tag, so no break comes before the a.
    EXPECT_EQ(HeightOf(u"<p>a", Options(0)), one);
    EXPECT_GE(HeightOf(u"a<p>b", Options(0)), 2 * one);
    // Two lines plus the 20 given in the tag.
    EXPECT_GE(HeightOf(u"a<p 20>b</p>", Options(0)), 2 * one + 20);
}

TEST(FormattedText, ColourTagColoursItsText) {
    Canvas canvas(200, 30, kWhite);
    // The second tag leaves out both the # and the alpha, and is still expected to give opaque
    // green.
    canvas.Target().DrawFormattedText(u"<c #FF0000>red</c> <c 00FF00>green</c> black",
                                      {0, 0, 200, 30}, Options());
    EXPECT_GT(CountNear(canvas, 0xFFFF0000, {0, 0, 200, 30}), 10);
    EXPECT_GT(CountNear(canvas, 0xFF00FF00, {0, 0, 200, 30}), 10);
    // From the end of the first word on there is no red, so the closing tag has ended the colour.
    EXPECT_EQ(CountNear(canvas, 0xFFFF0000, {WidthOf(u"red"), 0, 200, 30}), 0);
}

TEST(FormattedText, DisabledTextUsesTheDisabledColourThroughout) {
    Canvas canvas(200, 30, kWhite);
    FormattedTextOptions options = Options();
    options.disabled = true;
    options.colours.disabledColour = 0xFF00C000;
    canvas.Target().DrawFormattedText(u"<c #FF0000>red</c> <a>link</a>", {0, 0, 200, 30}, options);
    // Neither the red of the tag nor the blue of the link may show. The count of the disabled
    // colour afterwards rules out a pass because nothing was drawn.
    EXPECT_EQ(CountNear(canvas, 0xFFFF0000, {0, 0, 200, 30}), 0);
    EXPECT_EQ(CountNear(canvas, 0xFF0000FF, {0, 0, 200, 30}), 0);
    EXPECT_GT(CountNear(canvas, 0xFF00C000, {0, 0, 200, 30}), 10);
}

TEST(FormattedText, DefaultColourIsTheWindowsWhenNoneIsSet) {
    Canvas canvas(100, 30, kWhite);
    FormattedTextOptions options = Options();
    options.colours.defaultColour = 0xFF0000FF;
    canvas.Target().DrawFormattedText(u"MMM", {0, 0, 100, 30}, options);
    EXPECT_GT(CountNear(canvas, 0xFF0000FF, {0, 0, 100, 30}), 10);
}

TEST(FormattedText, SelectedTextIsDrawnOnTheSelectedColour) {
    Canvas canvas(200, 30, kWhite);
    const FormattedTextOptions options = Options();
    canvas.Target().DrawFormattedText(u"a <s>chosen</s> b", {0, 0, 200, 30}, options);
    // The selected colour is a fill behind the letters, hence more pixels are asked for than with
    // coloured strokes.
    EXPECT_GT(CountNear(canvas, options.colours.selectedColour, {0, 0, 200, 30}), 50);
}

TEST(FormattedText, UnderlineItalicAndXChangeTheDrawing) {
    // The tag moves on by 30 pixels and draws nothing, so the width is that of both letters plus
    // 30.
    EXPECT_EQ(WidthOf(u"a<x 30>b"), PlainWidth(u"ab") + 30);
    Canvas plain(100, 30, kWhite);
    Canvas underlined(100, 30, kWhite);
    Canvas italic(100, 30, kWhite);
    plain.Target().DrawFormattedText(u"ab", {0, 0, 100, 30}, Options());
    underlined.Target().DrawFormattedText(u"<u>ab</u>", {0, 0, 100, 30}, Options());
    italic.Target().DrawFormattedText(u"<i>ab</i>", {0, 0, 100, 30}, Options());
    // Neither letter goes below the baseline, so the underline alone can push the ink further
    // down.
    EXPECT_GT(underlined.InkBounds(kWhite).bottom, plain.InkBounds(kWhite).bottom);
    int differing = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 100; ++x) {
            differing += plain.At(x, y) != italic.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 10);
}

TEST(FormattedText, FontTagByIdOrByFaceAndSize) {
    FormattedTextOptions options = Options();
    // Stands in for the window's font list, with one font under id 3; an empty result means the id
    // is not known.
    options.fontById = [](int id) -> std::optional<FontSpec> {
        if (id == 3) {
            return MakeFontSpec(u"DejaVu Sans", 28, false, false, false);
        }
        return std::nullopt;
    };
    const int base = HeightOf(u"x", options);
    // The font is 28 against the base of 14, so the line must grow clearly, not just by rounding.
    EXPECT_GT(HeightOf(u"<f 3>x</f>", options), base + 8);
    EXPECT_EQ(HeightOf(u"<f 9>x</f>", options), base); // unknown id keeps the font
    EXPECT_LT(HeightOf(u"<f DejaVu 10>x</f>", options), base);
    EXPECT_GT(WidthOf(u"<f DejaVu 14 bold>MMMM</f>", options), WidthOf(u"MMMM", options));
    // The width added after the closing tag is that of the base font, so the tag's font has not
    // leaked into the following text.
    EXPECT_EQ(WidthOf(u"<f 3>x</f>MM", options) - WidthOf(u"<f 3>x</f>", options),
              WidthOf(u"MM", options));
}

// The ink rows of the small letter after a tall one, and the tall letter's top row.
struct SmallAfterTall {
    // The 60 is the canvas height and the 0 its top, so the first inked pixel replaces them.
    // Without ink they stay, and top is then greater than bottom.
    int top = 60;
    int bottom = 0;
    int tallTop = 60;
};

SmallAfterTall InkAfterTall(std::u16string_view text) {
    Canvas canvas(200, 60, kWhite);
    canvas.Target().DrawFormattedText(text, {0, 0, 200, 60}, Options());
    // The column that separates the two letters. It holds just for texts that begin with this same
    // 40-size H, as the ones below do.
    const int tall = WidthOf(u"<f DejaVu 40>H</f>");
    SmallAfterTall ink;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (canvas.At(x, y) == kWhite) {
                continue;
            }
            if (x < tall) {
                ink.tallTop = std::min(ink.tallTop, y);
            } else {
                ink.top = std::min(ink.top, y);
                // One past the last inked row, in the manner of a rectangle's bottom.
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    return ink;
}

TEST(FormattedText, VPlacesSmallTextAtTheTopMiddleOrBottomOfItsLine) {
    // No v tag here: small text rests at the bottom of its line by default, so this serves as the
    // bottom case.
    const SmallAfterTall bottom = InkAfterTall(u"<f DejaVu 40>H</f>x");
    const SmallAfterTall top = InkAfterTall(u"<f DejaVu 40>H</f><v top>x</v>");
    const SmallAfterTall middle = InkAfterTall(u"<f DejaVu 40>H</f><v center>x</v>");
    EXPECT_LT(top.top, middle.top);
    EXPECT_LT(middle.top, bottom.top);
    EXPECT_LT(top.bottom, bottom.bottom);
    EXPECT_EQ(top.tallTop, bottom.tallTop); // the line itself does not move
    EXPECT_EQ(middle.tallTop, bottom.tallTop);
}

TEST(FormattedText, HugeNumbersInTagsAreHeldInRange) {
    const FormattedTextOptions options = Options(DT_WORDBREAK | DT_END_ELLIPSIS);
    Canvas canvas(100, 30, kWhite);
    // Has no expectation of its own: layout has to finish with these sizes. 2147483647 is the
    // largest 32-bit int, so adding anything to it unchecked would overflow, and 99999999999 does
    // not fit at all.
    canvas.Target().DrawFormattedText(
        u"<x 2147483647>a<y 99999999999>b</y><p 2147483647>c</p><f Sans 2147483647>d</f>",
        {0, 0, 100, 30}, options);
    // Held in range doesn't mean dropped: the gap still reaches past the 1000 pixels used for
    // measuring.
    EXPECT_GT(WidthOf(u"<x 2147483647>a", options), 1000);
}

TEST(FormattedText, YSetsTheLineHeight) {
    // Exactly 40, not the text's own height plus 40.
    EXPECT_EQ(HeightOf(u"<y 40>a</y>"), 40);
}

TEST(FormattedText, ImageTagDrawsTheChosenFrame) {
    // Two frames side by side: red, then green.
    std::vector<win32::DWORD> pixels(20 * 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Columns 0 to 9 are red and 10 to 19 green, so the colour tells which frame was
            // drawn.
            pixels[y * 20 + x] = x < 10 ? 0xFFFF0000 : 0xFF00FF00;
        }
    }
    FormattedTextOptions options = Options();
    std::u16string asked;
    options.image = [&](const ImageDescriptor& d) -> std::optional<ImageView> {
        asked = d.name;
        // The view points into pixels without copying them here, so that vector has to outlive the
        // drawing calls. The 80 is the length of a row in bytes, 20 pixels of 4.
        return ImageView{reinterpret_cast<const std::uint8_t*>(pixels.data()), 20, 10, 80, false};
    };
    Canvas canvas(100, 30, kWhite);
    // With a name after it, i is an image and not italic. The numbers are the frame count and the
    // frame index from 0, so 2 1 picks the right half.
    canvas.Target().DrawFormattedText(u"<i icons.png 2 1>", {0, 0, 100, 30}, options);
    EXPECT_EQ(asked, u"icons.png");
    EXPECT_EQ(CountNear(canvas, 0xFFFF0000, {0, 0, 100, 30}), 0);
    // One frame is 10 by 10, so 100 green pixels mean that it was drawn whole, unscaled and once.
    EXPECT_EQ(CountNear(canvas, 0xFF00FF00, {0, 0, 100, 30}), 100);
    EXPECT_EQ(WidthOf(u"<i icons.png 2 1>", options), 10);

    Canvas outOfRange(100, 30, kWhite);
    outOfRange.Target().DrawFormattedText(u"<i file='icons.png' 2 5>", {0, 0, 100, 30}, options);
    EXPECT_EQ(CountNear(outOfRange, 0xFFFF0000, {0, 0, 100, 30}), 100); // index 5 means 0
    // These options have no image callback, so there is nothing to draw and the tag takes no
    // width.
    EXPECT_EQ(WidthOf(u"<i missing.png>", Options()), 0);
}

TEST(FormattedText, AlignmentFlagsPlaceItLikePlainText) {
    Canvas canvas(200, 40, kWhite);
    const FormattedTextResult result = canvas.Target().DrawFormattedText(
        u"<b>x</b>y", {0, 0, 200, 40}, Options(DT_SINGLELINE | DT_RIGHT | DT_BOTTOM));
    // Right and bottom flags put the extent against the far corner of the 200 by 40 rectangle.
    EXPECT_EQ(result.extent.right, 200);
    EXPECT_EQ(result.extent.bottom, 40);
    // Ink may start later than the measured left edge, as a letter can have blank space before it,
    // but not earlier.
    EXPECT_GE(canvas.InkBounds(kWhite).left, 200 - WidthOf(u"<b>x</b>y"));
}

TEST(FormattedText, TextIsClippedToItsRectangle) {
    Canvas canvas(200, 40, kWhite);
    // The text is much longer than the 40 by 20 area, and its tags split it into several pieces,
    // each of which has to respect the clip.
    canvas.Target().DrawFormattedText(u"<b>a long line</b> of <c #FF0000>text</c> here",
                                      {10, 10, 50, 30}, Options());
    const win32::RECT ink = canvas.InkBounds(kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 50);
    EXPECT_LE(ink.bottom, 30);
}

} // namespace
} // namespace DuiLib
