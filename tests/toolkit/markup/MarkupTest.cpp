// The skin markup reader: syntax, tree, limits and error messages.
#include "toolkit/markup/Markup.h"

#include <gtest/gtest.h>

#include <string>

namespace DuiLib {
namespace {

std::string Narrow(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

// Checks the message together with the place where reading stopped, so a change that reports the
// right error from the wrong position fails as well.
TEST(MarkupTest, EachSyntaxErrorHasItsMessage) {
    struct Case {
        std::u16string_view text;
        std::u16string_view message;
        // The unread rest of the text at the point of failure, empty when the text ran out.
        std::u16string_view location;
    };
    // The location shows how much was consumed. For size=250 the name and the "=" are gone and
    // "250>" remains, while for an unclosed value the opening quote is gone too. A wrong closing
    // name is read in full first, which leaves "></Window>". The "Buttons" row makes sure that
    // names are compared whole and not by their beginning.
    const Case cases[] = {
        {u"", u"Expected start tag", u""},
        {u"   ", u"Expected start tag", u""},
        {u"x<Window/>", u"Expected start tag", u"x<Window/>"},
        {u"<Window/> trailing", u"Expected start tag", u"trailing"},
        {u"<Window", u"Error parsing element name", u""},
        {u"<", u"Error parsing element name", u""},
        {u"< Window/>", u"Error parsing element name", u" Window/>"},
        {u"<Window size>", u"Error while parsing attributes", u">"},
        {u"<Window \"1\">", u"Error while parsing attributes", u"\"1\">"},
        {u"<Window size=250>", u"Expected attribute value", u"250>"},
        {u"<Window size='250'/>", u"Expected attribute value", u"'250'/>"},
        {u"<Window size=\"250/>", u"Error while parsing attribute string", u"250/>"},
        {u"<Window size=\"250\" /x>", u"Expected start-tag closing", u"/x>"},
        {u"<Window size=\"250\"", u"Expected start-tag closing", u""},
        {u"<Window><A><B><C>", u"Expected end-tag start", u""},
        {u"<Window><A><B>text", u"Expected end-tag start", u""},
        {u"<Window><Button></Label></Window>", u"Unmatched closing tag", u"></Window>"},
        {u"<Window><Button></Buttons></Window>", u"Unmatched closing tag", u"></Window>"},
        {u"<Window></Window x>", u"Unmatched closing tag", u"x>"},
        {u"<Window></Window", u"Unmatched closing tag", u""},
        {u"</Window>", u"Unmatched closing tag", u">"},
        {u"<A/></A>", u"Unmatched closing tag", u">"},
    };
    for (const Case& c : cases) {
        CMarkup markup;
        EXPECT_FALSE(markup.Load(c.text)) << Narrow(c.text);
        EXPECT_EQ(markup.LastErrorMessage(), c.message) << Narrow(c.text);
        EXPECT_EQ(markup.LastErrorLocation(), c.location) << Narrow(c.text);
        // After an error no root is available, even when several elements had been read before it.
        EXPECT_FALSE(markup.GetRoot().IsValid()) << Narrow(c.text);
    }
}

TEST(MarkupTest, ErrorLocationHoldsAtMost49Characters) {
    CMarkup markup;
    // The value lacks its opening quote, so the location starts at the first z. Of the 100
    // characters left only 49 are reported.
    const UiString rest(100, u'z');
    EXPECT_FALSE(markup.Load(u"<a b=" + rest));
    EXPECT_EQ(markup.LastErrorLocation(), rest.substr(0, 49));
}

// The line breaks, the indentation and "text between" make no nodes: the sibling of Font is the
// layout, and the sibling of the label is the button.
TEST(MarkupTest, BuildsTheTreeInDocumentOrder) {
    CMarkup markup;
    ASSERT_TRUE(markup.Load(uR"(<Window size="250,150">
        <Font id="1" name="x"/>
        <VerticalLayout><Label name="a"/>text between<Button name="b"></Button></VerticalLayout>
    </Window>)"));
    EXPECT_TRUE(markup.LastErrorMessage().empty());
    const CMarkupNode root = markup.GetRoot();
    EXPECT_EQ(root.GetName(), u"Window");
    EXPECT_EQ(root.GetAttributeValue(u"size"), u"250,150");
    // A handle that refers to nothing converts to false, which is how a missing parent or sibling
    // is recognised.
    EXPECT_FALSE(root.GetParent());
    EXPECT_FALSE(root.GetSibling());

    const CMarkupNode font = root.GetChild();
    EXPECT_EQ(font.GetName(), u"Font");
    EXPECT_FALSE(font.HasChildren());
    const CMarkupNode layout = font.GetSibling();
    EXPECT_EQ(layout.GetName(), u"VerticalLayout");
    EXPECT_FALSE(layout.GetSibling());
    EXPECT_EQ(layout.GetParent().GetName(), u"Window");

    const CMarkupNode label = layout.GetChild();
    EXPECT_EQ(label.GetAttributeValue(u"name"), u"a");
    EXPECT_EQ(label.GetSibling().GetName(), u"Button");
    // An attribute can be read by position as well as by name, and position 0 is the first one
    // written in the tag.
    EXPECT_EQ(layout.GetChild(u"Button").GetAttributeValue(0), u"b");
    EXPECT_FALSE(layout.GetChild(u"button")); // names are exact
    EXPECT_EQ(root.GetChild(u"VerticalLayout").GetChild().GetName(), u"Label");
}

// Calls can be chained, as in layout.GetParent().GetName(), without testing each step, because an
// empty handle answers with empty results.
TEST(MarkupTest, EmptyHandlesAnswerEmpty) {
    const CMarkupNode none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.GetParent());
    EXPECT_FALSE(none.GetChild());
    EXPECT_FALSE(none.GetChild(u"A"));
    EXPECT_FALSE(none.GetSibling());
    EXPECT_FALSE(none.HasChildren());
    EXPECT_EQ(none.GetName(), u"");
    EXPECT_EQ(none.GetAttributeCount(), 0);
    EXPECT_EQ(none.GetAttributeName(0), u"");
    EXPECT_EQ(none.GetAttributeValue(0), u"");
    // Lookup by name returns nullopt for a missing attribute. Lookup by index returns an empty
    // string, so it can't tell a missing attribute from an empty one.
    EXPECT_EQ(none.GetAttributeValue(u"a"), std::nullopt);

    // A valid node treats an index past its last attribute, or a negative one, in the same way as
    // an empty handle does.
    CMarkup markup;
    ASSERT_TRUE(markup.Load(u"<a b=\"1\"/>"));
    EXPECT_EQ(markup.GetRoot().GetAttributeName(1), u"");
    EXPECT_EQ(markup.GetRoot().GetAttributeValue(-1), u"");
}

// An ampersand that doesn't start one of the five entities is ordinary text. That covers "&amp"
// without its semicolon and numeric references such as "&#65;". Runs of spaces inside a value are
// kept and not trimmed.
TEST(MarkupTest, ReplacesTheFiveEntitiesAndKeepsOtherAmpersands) {
    CMarkup markup;
    ASSERT_TRUE(markup.Load(
        uR"(<a v="&amp;&lt;&gt;&quot;&apos; &nbsp; & &amp &#65;" w="  two  spaces  "/>)"));
    EXPECT_EQ(markup.GetRoot().GetAttributeValue(u"v"), u"&<>\"' &nbsp; & &amp &#65;");
    EXPECT_EQ(markup.GetRoot().GetAttributeValue(u"w"), u"  two  spaces  ");
}

// This is the form in which a style holds its attribute list: the inner quotes are written as
// entities and come back as real quotes, so the value can be read as a list later.
TEST(MarkupTest, QuotedAttributeListSurvivesAsText) {
    CMarkup markup;
    ASSERT_TRUE(
        markup.Load(uR"(<Style name="s" value="width=&quot;60&quot; text=&quot;OK&quot;"/>)"));
    EXPECT_EQ(markup.GetRoot().GetAttributeValue(u"value"), uR"(width="60" text="OK")");
}

// Surplus attributes are read and dropped without an error, so a63 is the last one kept. The child
// element checks that reading resumes at the right place and that the surplus is not credited to
// the next node.
TEST(MarkupTest, KeepsAtMost64Attributes) {
    UiString text = u"<Label";
    for (int i = 0; i < 70; ++i)
        text += u" a" + Utf8ToUtf16(std::to_string(i)) + u"=\"" + Utf8ToUtf16(std::to_string(i)) +
                u"\"";
    text += u"><Child/></Label>";
    CMarkup markup;
    ASSERT_TRUE(markup.Load(text));
    const CMarkupNode label = markup.GetRoot();
    EXPECT_EQ(label.GetAttributeCount(), 64);
    EXPECT_EQ(label.GetAttributeName(63), u"a63");
    EXPECT_EQ(label.GetAttributeValue(u"a64"), std::nullopt);
    EXPECT_EQ(label.GetChild().GetName(), u"Child");
    EXPECT_EQ(label.GetChild().GetAttributeCount(), 0);
}

// The skipped parts hold tags, quotes and an unclosed "<Broken", none of which may open an
// element. Skipping works before the root as well as inside it, so A remains the only child.
TEST(MarkupTest, SkipsDeclarationsAndComments) {
    CMarkup markup;
    ASSERT_TRUE(markup.Load(uR"(<?xml version="1.0" encoding="utf-8" standalone="yes" ?>
<!-- a comment with <Tags> and "quotes" -->
<Window><!-- <Broken --><!DOCTYPE x -><A/></Window>)"));
    const CMarkupNode root = markup.GetRoot();
    EXPECT_EQ(root.GetName(), u"Window");
    EXPECT_EQ(root.GetChild().GetName(), u"A");
    EXPECT_FALSE(root.GetChild().GetSibling());
}

// Two open levels are tolerated at the end of the text. With <Window><A><B></B> only A and the
// root are still open, which passes, whereas <Window><A><B><C> in the error table leaves deeper
// elements open and fails.
TEST(MarkupTest, RootAndItsChildrenMayStayOpenAtTheEnd) {
    const std::u16string_view texts[] = {
        u"<Window>",           u"<Window><Label>",           u"<Window><A/><B>  text",
        u"<Window><A><B></B>", u"<Window><!-- unterminated",
    };
    for (std::u16string_view text : texts) {
        CMarkup markup;
        EXPECT_TRUE(markup.Load(text)) << Narrow(text);
        EXPECT_EQ(markup.GetRoot().GetName(), u"Window") << Narrow(text);
    }
}

TEST(MarkupTest, WhitespaceIsAnyCodeUpTo32) {
    CMarkup markup;
    // The literal is split after \x1F because a hex escape takes in every hex digit that follows.
    // Without the split the "b" would become part of the character code.
    ASSERT_TRUE(markup.Load(u"\x01<a\x1F"
                            u"b\x02=\x7 \"1\"\x10></a\x03>\x04"));
    EXPECT_EQ(markup.GetRoot().GetAttributeValue(u"b"), u"1");
}

TEST(MarkupTest, NamesTakeLettersDigitsUnderscoreAndColon) {
    CMarkup markup;
    ASSERT_TRUE(markup.Load(u"<ns:Item_2 x:y_1=\"v\"/>"));
    EXPECT_EQ(markup.GetRoot().GetName(), u"ns:Item_2");
    EXPECT_EQ(markup.GetRoot().GetAttributeName(0), u"x:y_1");

    // The name ends at the dash, so "Item" is accepted as the element and the failure comes while
    // "-2" is read as an attribute.
    EXPECT_FALSE(markup.Load(u"<Item-2/>"));
    EXPECT_EQ(markup.LastErrorMessage(), u"Error while parsing attributes");
}

// A second element at the top is kept as a sibling of the root, while loose text in the same place
// is an error, as the "trailing" row above shows.
TEST(MarkupTest, FurtherTopLevelElementsFollowTheRoot) {
    CMarkup markup;
    ASSERT_TRUE(markup.Load(u"<A/><B/>"));
    EXPECT_EQ(markup.GetRoot().GetName(), u"A");
    EXPECT_EQ(markup.GetRoot().GetSibling().GetName(), u"B");
}

TEST(MarkupTest, LoadingAgainReplacesTheDocument) {
    CMarkup markup;
    ASSERT_TRUE(markup.Load(u"<A/>"));
    // A failed load drops the earlier document too, so no stale root from <A/> remains.
    EXPECT_FALSE(markup.Load(u"<B"));
    EXPECT_FALSE(markup.GetRoot());
    ASSERT_TRUE(markup.Load(u"<C/>"));
    EXPECT_EQ(markup.GetRoot().GetName(), u"C");
    // Success clears the message and the location left by the failed load before it.
    EXPECT_TRUE(markup.LastErrorMessage().empty());
    EXPECT_TRUE(markup.LastErrorLocation().empty());
}

// If the three leading bytes were not skipped, the text would not begin with "<" and would be
// refused. The byte FF can't occur in valid UTF-8 and becomes U+FFFD, without failing the load.
TEST(MarkupTest, DecodesUtf8AndSkipsTheByteOrderMark) {
    const std::string bytes = "\xEF\xBB\xBF<Label text=\"图片\xFF\"/>";
    CMarkup markup;
    ASSERT_TRUE(markup.LoadFromBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    EXPECT_EQ(markup.GetRoot().GetAttributeValue(u"text"), u"图片\uFFFD");

    // An empty span is handled like empty text and gives the same message.
    EXPECT_FALSE(markup.LoadFromBytes({}));
    EXPECT_EQ(markup.LastErrorMessage(), u"Expected start tag");
}

// Makes 10000 elements below the root and follows the sibling chain through half of them. The
// count shows that none was lost or linked twice, and the label in each proves that the child
// links hold as well.
TEST(MarkupTest, HoldsManyElements) {
    UiString text = u"<Window>";
    for (int i = 0; i < 5000; ++i)
        text += u"<Control><Label a=\"1\"/></Control>";
    text += u"</Window>";
    CMarkup markup;
    ASSERT_TRUE(markup.Load(text));
    int count = 0;
    for (CMarkupNode node = markup.GetRoot().GetChild(); node; node = node.GetSibling()) {
        ++count;
        EXPECT_EQ(node.GetChild().GetAttributeValue(u"a"), u"1");
    }
    EXPECT_EQ(count, 5000);
}

// None of the 200000 elements is closed, so the right answer is the ordinary end-tag error. A
// reader that used one stack frame per level could crash here instead.
TEST(MarkupTest, DeepNestingNeitherOverflowsNorPasses) {
    UiString text;
    for (int i = 0; i < 200000; ++i)
        text += u"<a>";
    CMarkup markup;
    EXPECT_FALSE(markup.Load(text));
    EXPECT_EQ(markup.LastErrorMessage(), u"Expected end-tag start");
}

} // namespace
} // namespace DuiLib
