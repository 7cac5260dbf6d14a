// What controls paint into their window: backgrounds with their alpha rules and gradients,
// state backgrounds, borders, image descriptors, text with fonts and formatted text, language
// texts, and the repainted areas.
#include "SkinHost.h"

#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/EditUI.h"
#include "toolkit/controls/RichEditUI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinFolder;
using testing::SkinHost;

// Lays out markup in a window of a set size, paints it and reads pixels back, so the expected
// positions follow from the fixed heights stacked from the top. Rgb gives a pixel as red, green
// and blue without alpha, while eight-digit markup colours have alpha first. Flat areas are
// compared exactly, text by pixel counts with a margin, as its shape depends on the font. A change
// of focus, mouse or attributes shows only after the next paint. Tests with images fill a
// SkinFolder and call Use after the host exists and before Load.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The white background lets a test find whatever a control painted by looking for pixels that are
// not white. The attributes go on the window element, which is where defaults such as the link
// colour are set.
std::u16string Window(std::u16string_view body, std::u16string_view attributes = {}) {
    return u"<Window " + std::u16string(attributes) + u"><VerticalLayout bkcolor=\"#FFFFFFFF\">" +
           std::u16string(body) + u"</VerticalLayout></Window>";
}

TEST(ControlPaintTest, BackgroundColoursFollowTheirAlpha) {
    SkinHost host(Window(u"<Control name=\"opaque\" height=\"20\" bkcolor=\"#FF112233\"/>"
                         u"<Control name=\"none\" height=\"20\" bkcolor=\"#cccccc\"/>"
                         u"<Control name=\"half\" height=\"20\" bkcolor=\"#80FF0000\"/>"
                         u"<Control name=\"second\" height=\"20\" bkcolor2=\"#FF0000FF\"/>"),
                  100, 100);
    host.Paint();
    // The controls are 20 pixels high, so rows 10, 30, 50 and 70 run through the middle of the
    // first to the fourth.
    EXPECT_EQ(host.Rgb(50, 10), 0x112233u);
    EXPECT_EQ(host.Rgb(50, 30), kWhite); // six digits: alpha 0, nothing painted
    // Red at alpha 0x80 over white keeps red at 0xFF and leaves 255 - 128 = 127, or 0x7F, of the
    // blue. The tolerance of 3 allows for rounding in the blend.
    const std::uint32_t half = host.Rgb(50, 50);
    EXPECT_EQ(half >> 16, 0xFFu);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x7F, 3);
    EXPECT_EQ(host.Rgb(50, 70), kWhite); // "bkcolor2" without "bkcolor"
}

TEST(ControlPaintTest, GradientsHaveSixteenOrEightAndEightSteps) {
    // The two controls share the width of 100, so column 25 lies in the first and column 75 in the
    // second.
    SkinHost host(Window(u"<HorizontalLayout><Control name=\"two\" bkcolor=\"#FF000000\" "
                         u"bkcolor2=\"#FFF00000\"/><Control name=\"three\" bkcolor=\"#FF000000\" "
                         u"bkcolor2=\"#FFFF0000\" bkcolor3=\"#FF000000\"/></HorizontalLayout>"),
                  100, 160);
    host.Paint();
    // Collects the distinct colours down one column. Sixteen in 160 rows are bands of about 10
    // rows, and from 0x00 to 0xF0 in 15 steps red rises by 0x10 at a time.
    std::set<std::uint32_t> bands;
    for (int y = 0; y < 160; ++y)
        bands.insert(host.Rgb(25, y));
    EXPECT_EQ(bands.size(), 16u);
    EXPECT_EQ(host.Rgb(25, 0), 0u);
    EXPECT_EQ(host.Rgb(25, 159), 0xF00000u);
    // Top half up to the middle colour, bottom half back down.
    EXPECT_EQ(host.Rgb(75, 0), 0u);
    // Rows 79 and 80 lie on both sides of the middle: the upper eight steps end in the middle
    // colour and the lower eight start with it.
    EXPECT_EQ(host.Rgb(75, 79), 0xFF0000u);
    EXPECT_EQ(host.Rgb(75, 80), 0xFF0000u);
    EXPECT_EQ(host.Rgb(75, 159), 0u);
}

TEST(ControlPaintTest, BordersUseOnlyRedGreenBlueAndDrawEachSideByItsWidth) {
    SkinHost host(Window(u"<Control name=\"grey\" height=\"30\" bordersize=\"1\" "
                         u"bordercolor=\"#cccccc\"/><Control name=\"sides\" height=\"30\" "
                         u"bordersize=\"1,0,0,2\" bordercolor=\"#FF0000FF\"/><Control "
                         u"name=\"none\" height=\"30\" bordersize=\"1\"/>"),
                  100, 100);
    host.Paint();
    // The six-digit colour has alpha 0 and would paint nothing as a background, but a border draws
    // it.
    EXPECT_EQ(host.Rgb(50, 0), 0xCCCCCCu);
    EXPECT_EQ(host.Rgb(0, 15), 0xCCCCCCu);
    EXPECT_EQ(host.Rgb(50, 15), kWhite);
    // 1,0,0,2: a left line of 1 and a bottom line of 2 pixels only.
    const RECT sides = host.Rect(u"sides");
    EXPECT_EQ(host.Rgb(0, 45), 0x0000FFu);
    // The second column is white, so the left line is exactly one pixel wide.
    EXPECT_EQ(host.Rgb(1, 45), kWhite);
    // The control covers rows 30 to 59: rows 59 and 58 are blue and row 57 is white, which makes
    // the bottom line exactly two pixels.
    EXPECT_EQ(host.Rgb(50, sides.bottom - 1), 0x0000FFu);
    EXPECT_EQ(host.Rgb(50, sides.bottom - 2), 0x0000FFu);
    EXPECT_EQ(host.Rgb(50, sides.bottom - 3), kWhite);
    EXPECT_EQ(host.Rgb(50, sides.top), kWhite);
    EXPECT_EQ(host.Rgb(99, 45), kWhite);
    // A border width without a border colour draws nothing.
    EXPECT_EQ(host.CountNot(kWhite, host.Rect(u"none")), 0);
}

TEST(ControlPaintTest, TheFocusBorderColourShowsWhileFocused) {
    SkinHost host(Window(u"<Button name=\"b\" height=\"30\" bordersize=\"1\" "
                         u"bordercolor=\"#FF0000FF\" focusbordercolor=\"#FF00FF00\"/>"),
                  100, 100);
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 0), 0x0000FFu);
    // The same border pixel is read before and after, so the focus colour must replace the usual
    // border colour and not be drawn beside it.
    host.Find(u"b")->SetFocus();
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 0), 0x00FF00u);
}

TEST(ControlPaintTest, HotAndPushedBackgroundsFollowTheMouse) {
    SkinHost host(Window(u"<Label name=\"label\" height=\"30\" bkcolor=\"#FF111111\" "
                         u"hotbkcolor=\"#FF222222\"/><Button name=\"button\" height=\"30\" "
                         u"bkcolor=\"#FF333333\" hotbkcolor=\"#FF444444\" "
                         u"pushedbkcolor=\"#FF555555\"/>"),
                  100, 100);
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 15), 0x111111u);
    host.MoveTo(host.Centre(u"label"));
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 15), 0x222222u);
    // The label's hot colour is its border colour too; it has no border width.
    EXPECT_EQ(host.Rgb(0, 15), 0x222222u);
    EXPECT_EQ(host.Rgb(50, 45), 0x333333u);
    // Moving on to the button must bring the label back to its normal colour as well as make the
    // button hot, so both are checked after one paint.
    host.MoveTo(host.Centre(u"button"));
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 15), 0x111111u);
    EXPECT_EQ(host.Rgb(50, 45), 0x444444u);
    host.desk.MouseDown(SkinHost::Screen(host.Centre(u"button")));
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 45), 0x555555u);
    // The mouse is still over the button after the release, so it returns to the hot colour and
    // not to the normal one.
    host.desk.MouseUp(SkinHost::Screen(host.Centre(u"button")));
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 45), 0x444444u);
}

TEST(ControlPaintTest, ImageDescriptorsDrawTheirPartCutAtTheControl) {
    SkinFolder skin;
    // Larger than the part used below: the descriptor takes 35 by 27 pixels and draws them at that
    // size into a button only 20 wide.
    skin.AddImage("com/red.png", 40, 30, 0xFFFF0000);
    SkinHost host({}, 100, 100);
    skin.Use();
    host.Load(
        Window(u"<HorizontalLayout height=\"27\"><Button name=\"b\" width=\"20\" height=\"27\" "
               u"normalimage=\"file="
               u"'com/red.png' source='0,0,35,27' dest='0,0,35,27'\"/><Control/></HorizontalLayout>"
               u"<Control name=\"faded\" height=\"20\" bkimage=\"file='com/red.png' fade='180'\"/>"
               u"<Control name=\"missing\" height=\"20\" bkimage=\"com/none.png\"/>"
               u"<Control name=\"plain\" height=\"20\" bkimage=\"com/red.png\"/>"));
    host.Paint();
    EXPECT_EQ(host.Rgb(0, 0), 0xFF0000u);
    // The last pixel inside the button of 20 by 27; together with the white pixel at x 20 it fixes
    // the cut to the column.
    EXPECT_EQ(host.Rgb(19, 26), 0xFF0000u);
    EXPECT_EQ(host.Rgb(20, 10), kWhite); // cut at the button's right edge
    // At a fade of 180 out of 255 the red image lets 255 - 180 = 75 of the white show through in
    // blue, while red stays full.
    const std::uint32_t faded = host.Rgb(50, host.Rect(u"faded").top + 10);
    EXPECT_EQ(faded >> 16, 0xFFu);
    EXPECT_NEAR(static_cast<int>(faded & 0xFF), 255 - 180, 3);
    // An image that cannot be loaded leaves the background untouched.
    EXPECT_EQ(host.CountNot(kWhite, host.Rect(u"missing")), 0);
    // The image is 40 pixels wide, yet column 90 is red: without a "dest" it is spread over the
    // whole control.
    EXPECT_EQ(host.Rgb(90, host.Rect(u"plain").top + 10), 0xFF0000u);
}

TEST(ControlPaintTest, LabelTextIsDrawnInItsColourAndPlacement) {
    SkinHost host(Window(u"<Label name=\"left\" height=\"30\" text=\"Hello\" "
                         u"textcolor=\"#FF0000\"/><Label name=\"right\" height=\"30\" "
                         u"align=\"left right\" text=\"Hello\" textcolor=\"#FF00FF00\"/>"
                         u"<Label name=\"disabled\" height=\"30\" text=\"Hello\" "
                         u"enabled=\"false\"/>",
                         u"disabledfontcolor=\"#FF0000FF\""),
                  200, 100);
    host.Paint();
    // Six digits: alpha 0, still drawn, as text uses red, green and blue only.
    EXPECT_GT(host.CountNot(kWhite, RECT{0, 0, 100, 30}), 20);
    EXPECT_EQ(host.CountNot(kWhite, RECT{100, 0, 200, 30}), 0);
    // Of the two words in "left right" the later one counts: the left half of this label stays
    // empty and the text is in the right half.
    EXPECT_EQ(host.CountNot(kWhite, RECT{0, 30, 100, 60}), 0);
    EXPECT_GT(host.CountNot(kWhite, RECT{100, 30, 200, 60}), 20);
    // The label has no text colour of its own; the blue comes from the window's colour for
    // disabled text.
    EXPECT_GT(host.CountLike(0x0000FF, RECT{0, 60, 100, 90}), 10);
}

TEST(ControlPaintTest, LanguageTextsAreSubstitutedBeforeDrawing) {
    SkinHost host(Window(u"<Label name=\"direct\" height=\"30\" text=\"Vellora\"/>"
                         u"<Label name=\"token\" height=\"30\" text=\"%{3}\"/>"
                         u"<Label name=\"unknown\" height=\"30\" text=\"%{9}\"/>"),
                  200, 90);
    // Added after the markup was loaded, yet the label shows it, so the substitution cannot have
    // happened while loading. The function is static: the text belongs to the whole program and
    // not to this host.
    CPaintManagerUI::AddMultiLanguageString(3, u"Vellora");
    host.Repaint();
    // Row y of the first label is compared with row y + 30 of the second. Both must match pixel
    // for pixel, so the token is drawn just as the direct text is.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(host.Rgb(x, y), host.Rgb(x, y + 30)) << x << "," << y;
    // A number with no text registered still draws something and does not leave the label blank.
    EXPECT_GT(host.CountNot(kWhite, host.Rect(u"unknown")), 20);
}

TEST(ControlPaintTest, FormattedTextDrawsLinksInTheWindowsLinkColour) {
    SkinHost host(Window(u"<Text name=\"t\" height=\"30\" showhtml=\"true\" "
                         u"text=\"see {a x}here{/a}\"/><Label name=\"plain\" height=\"30\" "
                         u"text=\"see {a x}here{/a}\"/>",
                         u"linkfontcolor=\"#FF00C000\""),
                  300, 60);
    host.Paint();
    EXPECT_GT(host.CountLike(0x00C000, RECT{0, 0, 300, 30}), 10);
    // A label with the same text gets no link colour. It draws the tags as characters and so
    // covers more pixels, which the comparison below checks.
    EXPECT_EQ(host.CountLike(0x00C000, RECT{0, 30, 300, 60}), 0);
    // Without "showhtml" the tags are text.
    EXPECT_GT(host.CountNot(kWhite, RECT{150, 30, 300, 60}) +
                  host.CountNot(kWhite, RECT{60, 30, 150, 60}),
              host.CountNot(kWhite, RECT{60, 0, 300, 30}));
}

TEST(ControlPaintTest, OnlyTheInvalidatedAreaIsRepaintedAndShowDirtyOutlinesIt) {
    SkinHost host(Window(u"<Control name=\"a\" height=\"30\" bkcolor=\"#FF101010\"/>"
                         u"<Control name=\"b\" height=\"30\" bkcolor=\"#FF202020\"/>",
                         u"showdirty=\"TRUE\""),
                  100, 100);
    host.Paint();
    EXPECT_EQ(host.Rgb(0, 0), 0xFF0000u); // the first paint covers the whole window
    // Setting the colour is enough to have the control repainted; the test does not invalidate it
    // itself.
    host.Find(u"b")->SetBkColor(0xFF303030);
    host.Paint();
    const RECT b = host.Rect(u"b");
    // The outline runs along the edge of the repainted area, so row 0 of the control is red and
    // its new colour is read ten rows further down.
    EXPECT_EQ(host.Rgb(50, b.top), 0xFF0000u);
    EXPECT_EQ(host.Rgb(50, b.top + 10), 0x303030u);
    EXPECT_EQ(host.Rgb(50, b.top - 1), 0x101010u); // painted once, before
    EXPECT_EQ(host.Rgb(50, 99), 0xFF0000u);        // the old outline of the whole window stays
}

TEST(ControlPaintTest, BrokenValuesPaintAsFarAsTheyAreWellFormed) {
    SkinFolder skin;
    skin.AddImage("ok.png", 4, 4, 0xFF00FF00);
    SkinHost host({}, 100, 100);
    skin.Use();
    // Bad hex digits, a width that is no number, an unclosed quote, an unknown font and negative
    // padding: loading and painting must get through all of them.
    host.Load(Window(u"<Control name=\"a\" height=\"20\" bkcolor=\"#FF0000zz\" "
                     u"bordersize=\"x\" bkimage=\"file='ok.png'  dest='0,0,1,1'\"/>"
                     u"<Control height=\"20\" bkimage=\"file='nothing\"/>"
                     u"<Label height=\"20\" font=\"99\" text=\"x\" textpadding=\"-5,-5\"/>"));
    host.Paint();
    // Two blanks end the descriptor: the whole control gets the image.
    EXPECT_EQ(host.Rgb(50, 10), 0x00FF00u);
}

TEST(ButtonImagesTest, EachStateDrawsItsImageAndFallsBackToTheNormalOne) {
    SkinFolder skin;
    // Each state has its own colour, so one pixel at the centre tells which image was drawn.
    skin.AddImage("n.png", 4, 4, 0xFFFF0000);
    skin.AddImage("h.png", 4, 4, 0xFF00FF00);
    skin.AddImage("p.png", 4, 4, 0xFF0000FF);
    skin.AddImage("fore.png", 2, 2, 0xFF000000);
    SkinHost host({}, 100, 100);
    skin.Use();
    host.Load(u"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\"><Button name=\"b\" height=\"40\" "
              u"normalimage=\"n.png\" hotimage=\"h.png\" pushedimage=\"p.png\" "
              u"foreimage=\"file='fore.png' dest='0,0,2,2'\"/><Button name=\"c\" height=\"40\" "
              u"normalimage=\"n.png\" hotimage=\"missing.png\"/></VerticalLayout></Window>");
    const win32::POINT b = host.Centre(u"b");
    host.Paint();
    EXPECT_EQ(host.Rgb(b.x, b.y), 0xFF0000u);
    // The fore image covers two by two pixels in the corner, so the corner shows it while the
    // centre shows the state image beneath.
    EXPECT_EQ(host.Rgb(0, 0), 0u); // the fore image over the state image
    host.MoveTo(b);
    host.Paint();
    EXPECT_EQ(host.Rgb(b.x, b.y), 0x00FF00u);
    host.desk.MouseDown(SkinHost::Screen(b));
    host.Paint();
    EXPECT_EQ(host.Rgb(b.x, b.y), 0x0000FFu);
    host.desk.MouseUp(SkinHost::Screen(b));
    // A hot image that does not load leaves the normal one.
    const win32::POINT c = host.Centre(u"c");
    // This button's hot image names a file that the skin does not have.
    host.MoveTo(c);
    host.Paint();
    EXPECT_EQ(host.Rgb(c.x, c.y), 0xFF0000u);
}

TEST(FloatImageTest, AFloatingControlWithoutASizeTakesItsBackgroundImagesSize) {
    SkinFolder skin;
    skin.AddImage("pic.png", 12, 7, 0xFF00FF00);
    SkinHost host({}, 100, 100);
    skin.Use();
    host.Load(u"<Window><VerticalLayout><Control name=\"f\" float=\"true\" pos=\"5,6,0,0\" "
              u"bkimage=\"pic.png\"/></VerticalLayout></Window>");
    const win32::RECT r = host.Rect(u"f");
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    // The zero right and bottom of "pos" are filled in from the image of 12 by 7 pixels: 5 + 12 =
    // 17 and 6 + 7 = 13.
    EXPECT_EQ(r.right, 17);
    EXPECT_EQ(r.bottom, 13);
}

TEST(EditPaintTest, PlaceholderPasswordAndCaret) {
    SkinHost host(u"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\"><Edit name=\"e\" height=\"30\" "
                  u"placeholder=\"type here\" placeholdercolor=\"#FFFF0000\"/><Edit name=\"p\" "
                  u"height=\"30\" password=\"true\" text=\"secret\" textcolor=\"#FF0000FF\"/>"
                  u"</VerticalLayout></Window>",
                  200, 100);
    host.Paint();
    const win32::RECT e = host.Rect(u"e");
    // The placeholder has a colour of its own, so counting red pixels tells whether it is shown.
    EXPECT_GT(host.CountLike(0xFF0000, e), 10);
    // Focused and empty: no placeholder, only the caret at the left.
    host.Find(u"e")->SetFocus();
    host.Paint();
    EXPECT_EQ(host.CountLike(0xFF0000, e), 0);
    // The caret must be more than 8 pixels in the first two columns, and the rest of the field
    // must be blank, which also shows that the placeholder left nothing behind.
    EXPECT_GT(host.CountNot(0xFFFFFF, win32::RECT{0, e.top, 2, e.bottom}), 8);
    EXPECT_EQ(host.CountNot(0xFFFFFF, win32::RECT{2, e.top, 200, e.bottom}), 0);
    // The password shows as many stars as it has characters, not the text.
    EXPECT_EQ(host.Find(u"p")->GetText(), u"secret");
    // The number of blue pixels stands for the shape of the stars. It is compared below with the
    // same field drawn as plain text, so the count itself does not matter.
    const int stars = host.CountLike(0x0000FF, host.Rect(u"p"));
    static_cast<CEditUI*>(host.Find(u"p"))->SetAttribute(u"password", u"false");
    // Makes sure that the next paint covers the field, so the second count is not taken from the
    // old picture.
    host.Find(u"p")->Invalidate();
    host.Paint();
    EXPECT_NE(host.CountLike(0x0000FF, host.Rect(u"p")), stars);
}

// Ctrl+A selects the whole field, shown highlighted; what is typed then replaces it.
TEST(EditPaintTest, CtrlASelectsAllShownHighlightedAndTypingReplacesIt) {
    SkinHost host(u"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\"><Edit name=\"e\" "
                  u"height=\"30\" text=\"name-2026\"/></VerticalLayout></Window>",
                  200, 100);
    host.Find(u"e")->SetFocus();
    host.Paint();
    const win32::RECT e = host.Rect(u"e");
    constexpr std::uint32_t kHighlight = 0x3399FF;
    // Getting the focus alone selects nothing.
    EXPECT_EQ(host.CountLike(kHighlight, e), 0);
    host.desk.Press('A'); // without Ctrl: only a character would be typed
    // Control must be held down before the letter is pressed; the press without it above must not
    // select anything.
    host.desk.KeyDown(VK_CONTROL);
    host.desk.Press('A');
    host.desk.KeyUp(VK_CONTROL);
    host.Paint();
    EXPECT_GT(host.CountLike(kHighlight, e), 100);
    host.desk.Type(u"x");
    // The typed letter takes the place of all nine characters; without a selection it would have
    // been added to them.
    EXPECT_EQ(host.Find(u"e")->GetText(), u"x");
    host.Paint();
    // Replacing the selected text ends the selection, so the highlight must be gone.
    EXPECT_EQ(host.CountLike(kHighlight, e), 0);
}

// Of the kinds that keep the state images, the rich edit draws them.
TEST(StateImagesTest, RichEditDrawsDisabledThenHotThenFocusedElseTheNormalImage) {
    SkinFolder skin;
    skin.AddImage("n.png", 2, 2, 0xFFFF0000);
    skin.AddImage("h.png", 2, 2, 0xFF00FF00);
    skin.AddImage("f.png", 2, 2, 0xFF0000FF);
    skin.AddImage("d.png", 2, 2, 0xFF000000);
    SkinHost host({}, 100, 100);
    skin.Use();
    // The second form has no "color" key: the whole text still names the file.
    host.Load(Window(u"<RichEdit name=\"c\" normalimage=\"file='n.png' color='1'\" "
                     u"hotimage=\"h.png\" focusedimage=\"f.png\"/>"));
    CControlUI* control = host.Find(u"c");
    ASSERT_EQ(control->GetClass(), u"CRichEditUI");
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 50), 0xFF0000u);
    // The states are stacked in this test: focus first, then the mouse on top of it, then
    // disabling. Each paint thus shows which of the states in force wins.
    control->SetFocus();
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 50), 0x0000FFu);
    // The field keeps the focus while the mouse is over it, so green shows that hot goes before
    // focused.
    host.MoveTo(POINT{50, 50});
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 50), 0x00FF00u);
    // Disabled without a disabled image: the normal one.
    control->SetEnabled(false);
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 50), 0xFF0000u);
    // Once the field has an image for the disabled state, that one replaces the normal image.
    control->SetAttribute(u"disabledimage", u"d.png");
    host.Paint();
    EXPECT_EQ(host.Rgb(50, 50), 0u);
}

TEST(ControlPaintTest, AnOpaqueRichEditCoversTheBackgroundInsideItsInset) {
    struct Case {
        // The value of the "transparent" attribute; when it is empty, the test leaves the
        // attribute out.
        std::u16string_view transparent;
        // The colour expected in the middle of the field, where its text area lies.
        std::uint32_t inside;
    };
    // Leaving the attribute out gives the same result as "true", so a rich edit is transparent by
    // default.
    const Case cases[] = {{u"true", 0xFF0000u}, {u"false", kWhite}, {u"", 0xFF0000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.transparent));
        const std::u16string attribute =
            c.transparent.empty() ? u""
                                  : u" transparent=\"" + std::u16string(c.transparent) + u"\"";
        SkinHost host(Window(u"<RichEdit name=\"r\" bkcolor=\"#FFFF0000\" inset=\"5,5,5,5\"" +
                             attribute + u"/>"),
                      100, 100);
        host.Paint();
        // Column 2 lies within the inset of 5 pixels and must be red in all three cases; just the
        // middle may turn white.
        EXPECT_EQ(host.Rgb(2, 50), 0xFF0000u); // the inset shows the control's background
        EXPECT_EQ(host.Rgb(50, 50), c.inside);
    }
}

// The scroll bar style reaches the rich edit's own bar as it reaches a layout's.
TEST(ControlPaintTest, RichEditScrollBarsFollowTheirAttributes) {
    SkinFolder skin;
    skin.AddImage("track.png", 2, 2, 0xFF00FF00);
    SkinHost host({}, 200, 200);
    skin.Use();
    // The style is a list of attributes inside one attribute value, so its inner quotes are
    // written as entities.
    const std::u16string style =
        u"vscrollbarstyle=\"width=&quot;20&quot; bknormalimage=&quot;track.png&quot;\"";
    host.Load(u"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\">"
              u"<RichEdit name=\"r\" height=\"60\" vscrollbar=\"true\" " +
              style + u"/><VerticalLayout name=\"l\" height=\"60\" vscrollbar=\"true\" " + style +
              u"><Control height=\"200\"/></VerticalLayout>"
              u"<RichEdit name=\"h\" height=\"60\" hscrollbar=\"true\"/>"
              u"</VerticalLayout></Window>");
    host.Paint();
    // The rich edit and the layout have the same height and the same style, so one set of checks
    // serves both.
    for (const std::u16string_view name : {u"r", u"l"}) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        const RECT r = host.Rect(name);
        // The styled track, 20 pixels wide, shows even with nothing to scroll.
        EXPECT_EQ(host.Rgb(r.right - 19, r.top + 30), 0x00FF00u);
        // 19 pixels from the right edge is inside the track and 21 is outside, which brackets its
        // styled width of 20.
        EXPECT_EQ(host.Rgb(r.right - 21, r.top + 30), kWhite);
    }
    // A horizontal bar along the bottom: its track is drawn grey.
    const RECT h = host.Rect(u"h");
    EXPECT_NE(host.Rgb(50, h.bottom - 2), kWhite);
    // Twelve pixels above the bottom edge is already clear of the bar, so the unstyled bar is
    // lower than that.
    EXPECT_EQ(host.Rgb(50, h.bottom - 12), kWhite);
    auto* field = static_cast<CContainerUI*>(host.Find(u"h"));
    ASSERT_NE(field->GetHorizontalScrollBar(), nullptr);
    // Its lines do not wrap: a long one reaches past the view, and the bar scrolls it.
    field->SetText(std::u16string(200, u'w'));
    host.Paint();
    // The range is read after a paint that follows the new text, so that it reflects the 200
    // letters and not the empty field.
    EXPECT_GT(field->GetHorizontalScrollBar()->GetScrollRange(), 0);
}

// A wheel over a field with nothing to scroll that way scrolls the layout around it.
TEST(ControlPaintTest, RichEditPassesTheWheelOnWhenItHasNothingToScroll) {
    // The two children need 60 + 400 = 460 pixels in a view of 200, so the outer layout has
    // something to scroll.
    SkinHost host(u"<Window><VerticalLayout name=\"outer\" vscrollbar=\"true\">"
                  u"<RichEdit name=\"r\" height=\"60\"/><Control height=\"400\"/>"
                  u"</VerticalLayout></Window>",
                  200, 200);
    host.Paint();
    auto* outer = static_cast<CContainerUI*>(host.Find(u"outer"));
    auto* field = static_cast<CRichEditUI*>(host.Find(u"r"));
    ASSERT_GT(outer->GetScrollRange().cy, 0);
    // A negative delta turns the wheel down. The field is empty, so the movement must reach the
    // layout around it.
    host.desk.Wheel(SkinHost::Screen(host.Centre(u"r")), -WHEEL_DELTA);
    EXPECT_GT(outer->GetScrollPos().cy, 0);

    // With lines to scroll the field takes the wheel, and past its end passes it on.
    outer->SetScrollPos(SIZE{0, 0});
    std::u16string lines;
    for (int i = 0; i < 20; ++i)
        lines += u"line\r";
    field->SetText(lines);
    // Puts the caret at the start, so that the wheel begins from the first line.
    field->SetSel(0, 0);
    host.Paint();
    host.desk.Wheel(SkinHost::Screen(host.Centre(u"r")), -WHEEL_DELTA);
    EXPECT_GT(field->GetScrollPos(), 0);
    // The field moved and the layout did not: one turn of the wheel is not used twice.
    EXPECT_EQ(outer->GetScrollPos().cy, 0);
    // Four notches up are more than the one notch down, so the field stops at 0. The layout is
    // already at its top and stays there.
    host.desk.Wheel(SkinHost::Screen(host.Centre(u"r")), WHEEL_DELTA * 4);
    EXPECT_EQ(field->GetScrollPos(), 0);
    EXPECT_EQ(outer->GetScrollPos().cy, 0);
}

TEST(ControlPaintTest, RichEditCaretBlinksAtTheSystemRateAndStopsShownWhenIdle) {
    SkinHost host(Window(u"<RichEdit name=\"r\" height=\"40\" textpadding=\"4,4,4,4\"/>"), 100,
                  100);
    auto* field = static_cast<CRichEditUI*>(host.Find(u"r"));
    // Taken from the system and not written as a number, so the steps below match the rate
    // whatever it is set to.
    const std::chrono::milliseconds blink(GetCaretBlinkTime());
    // Paints first, then looks at a narrow strip around x 4, where the padding puts the start of
    // the text. The field is empty, so the caret is all that can show there.
    const auto caretShows = [&] {
        host.Paint();
        return host.CountNot(kWhite, RECT{3, 4, 7, 20}) > 0;
    };
    EXPECT_FALSE(caretShows()); // no caret without the focus
    field->SetFocus();
    EXPECT_TRUE(caretShows());
    // Moves the simulated desktop's clock on by one blink time, which flips the caret between
    // shown and hidden.
    host.desk.Advance(blink);
    EXPECT_FALSE(caretShows());
    host.desk.Advance(blink);
    EXPECT_TRUE(caretShows());
    // A caret move shows it at once and blinks on from there.
    host.desk.Advance(blink);
    // The caret was hidden and its position does not change, yet setting the selection shows it
    // again. The blink time starts anew, so it is hidden one full blink later.
    field->SetSel(0, 0);
    EXPECT_TRUE(caretShows());
    host.desk.Advance(blink);
    EXPECT_FALSE(caretShows());
    // Left idle, it stops blinking, shown.
    host.desk.Advance(std::chrono::seconds(12));
    EXPECT_TRUE(caretShows());
    // One more blink time tells a stopped caret from one that happened to be in its shown half: if
    // it still blinked, one of these two checks would find it hidden.
    host.desk.Advance(blink);
    EXPECT_TRUE(caretShows());
}

} // namespace
} // namespace DuiLib
