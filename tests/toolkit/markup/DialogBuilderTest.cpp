// The markup builder: the control step, styles in order, includes, covers and window attributes.
#include "toolkit/markup/DialogBuilder.h"

#include "toolkit/controls/ButtonUI.h"
#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/ControlFactory.h"
#include "toolkit/controls/LabelUI.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/paint/PaintManagerUI.h"

#include "../paint/SkinHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace DuiLib {
namespace {

std::string Narrow(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

// A tree as text: class:name(children)^cover, classes without their C and UI.
std::string Describe(const CControlUI* control) {
    // A null pointer prints as "null" instead of crashing, so a failed build shows up in the test
    // output as a plain text mismatch.
    if (control == nullptr)
        return "null";
    std::u16string_view cls = control->GetClass();
    // The two cuts turn "CLabelUI" into "Label". They need a class name of at least three
    // characters, because removing more than a view holds is undefined behaviour.
    cls.remove_prefix(1);
    cls.remove_suffix(2);
    std::string text = Narrow(cls);
    if (!control->GetName().empty())
        text += ":" + Narrow(control->GetName());
    // The brackets depend on the type and not on the number of children: an empty tree node prints
    // as "TreeNode:b()", while a label prints with no brackets. This lets the expected strings
    // tell an empty container from a leaf.
    if (const auto* container = dynamic_cast<const CContainerUI*>(control)) {
        text += "(";
        for (int i = 0; i < container->GetCount(); ++i)
            text += (i > 0 ? "," : "") + Describe(container->GetItemAt(i));
        text += ")";
    }
    // A cover is reached through its own getter and is printed after the children. The cover case
    // below therefore also shows that the cover is not counted among the items of its parent.
    if (control->GetCover() != nullptr)
        text += "^" + Describe(control->GetCover());
    return text;
}

// Runs one document through a fresh builder and hands the caller ownership of the tree. The text
// may be markup or the name of a skin file, and the tests pass both u"<Window>..." and
// u"main.xml". Without a manager or callback the builder gets null for it.
std::unique_ptr<CControlUI> Build(std::u16string_view markup, CPaintManagerUI* manager = nullptr,
                                  IDialogBuilderCallback* callback = nullptr) {
    // The builder is gone when this function returns, so the tests examine a tree that has
    // outlived its builder.
    CDialogBuilder builder;
    return builder.Create(CDialogBuilder::Source::Markup(markup), callback, manager);
}

// Reads one custom attribute as text. The two bracketed answers keep a failed build apart from an
// attribute that was not set, and neither case dereferences null.
std::string Custom(const CControlUI* control, std::u16string_view name) {
    if (control == nullptr)
        return "<no control>";
    const std::u16string* value = control->GetCustomAttribute(name);
    return value != nullptr ? Narrow(*value) : "<none>";
}

// Compares whole trees as strings, so a missing, extra, misplaced or reordered control fails its
// row. No manager is passed, which keeps styles and fonts out of the result.
TEST(DialogBuilderTest, BuildsTheControlTreeByTheControlStep) {
    struct Case {
        const char* what;
        std::u16string_view markup;
        std::string tree;
    };
    // In the row with a control inside a label, neither b nor c appears, yet d does: the failure
    // ends the level inside the label and the level around it goes on. The include rows carry an
    // escaped document in the source attribute, so once the entities are replaced the source is
    // itself markup and no file is needed.
    const Case cases[] = {
        {"nested layouts",
         u"<Window><VerticalLayout name=\"v\"><HBox><Label name=\"a\"/>"
         u"<Button name=\"b\"/></HBox></VerticalLayout></Window>",
         "VerticalLayout:v(HorizontalLayout(Label:a,Button:b))"},
        {"the first control at the top is the result",
         u"<Window><Label name=\"first\"/><Label name=\"second\"/></Window>", "Label:first"},
        {"resource elements are not controls",
         u"<Window><Font id=\"1\" name=\"x\"/><Style name=\"s\" value=\"\"/><Label/></Window>",
         "Label"},
        {"an unknown element is skipped with what it holds",
         u"<Window><VBox><Bogus><Label name=\"in\"/></Bogus><Label name=\"after\"/></VBox>"
         u"</Window>",
         "VerticalLayout(Label:after)"},
        {"a control inside a non-container ends that level",
         u"<Window><VBox><Label name=\"a\"><Button name=\"b\"/><Button name=\"c\"/></Label>"
         u"<Label name=\"d\"/></VBox></Window>",
         "VerticalLayout(Label:a,Label:d)"},
        {"a non-container ends the level of the container it sits in",
         u"<Window><VBox><Label name=\"a\"/><Button name=\"b\"/></VBox></Window>",
         "VerticalLayout(Label:a,Button:b)"},
        {"cover=true makes the parent's cover",
         u"<Window><VBox><Label name=\"c\" cover=\"true\"/><Label name=\"n\"/></VBox></Window>",
         "VerticalLayout(Label:n)^Label:c"},
        {"cover compares its value with case",
         u"<Window><VBox><Label name=\"c\" cover=\"TRUE\"/></VBox></Window>",
         "VerticalLayout(Label:c)"},
        {"include builds its source count times into the parent",
         u"<Window><VBox><Include count=\"3\" source=\"&lt;Window&gt;&lt;Label name=&quot;i&quot;"
         u"/&gt;&lt;/Window&gt;\"/><Label name=\"end\"/></VBox></Window>",
         "VerticalLayout(Label:i,Label:i,Label:i,Label:end)"},
        {"include without count builds once",
         u"<Window><VBox><INCLUDE source=\"&lt;Window&gt;&lt;Button/&gt;&lt;/Window&gt;\"/>"
         u"</VBox></Window>",
         "VerticalLayout(Button)"},
        {"element names without case", u"<Window><vbox><LABEL/><button/></vbox></Window>",
         "VerticalLayout(Label,Button)"},
        {"GifAnim only as written",
         u"<Window><VBox><gifanim/><GIFANIM/><GifAnim name=\"g\"/></VBox></Window>",
         "VerticalLayout(GifAnim:g)"},
        {"TreeNode inside tree nodes and tree views",
         u"<Window><TreeView><TreeNode name=\"a\"><TreeNode name=\"b\"/></TreeNode></TreeView>"
         u"</Window>",
         "TreeView(TreeNode:a(TreeNode:b()))"},
    };
    for (const Case& c : cases) {
        const auto root = Build(c.markup);
        // Describe accepts null, so a row that builds nothing is reported under its own
        // description and the loop carries on.
        EXPECT_EQ(Describe(root.get()), c.tree) << c.what;
    }
}

// Maps element names to class names one at a time. Some classes have two names, such as "VBox" and
// "VerticalLayout", "Combo" and "ComboBox", or "Tree" and "TreeView", and both spellings must lead
// to the same class.
TEST(DialogBuilderTest, EveryElementNameMakesItsClass) {
    struct Case {
        std::u16string_view element;
        std::u16string_view cls;
    };
    const Case cases[] = {
        {u"Control", u"CControlUI"},
        {u"Container", u"CContainerUI"},
        {u"Label", u"CLabelUI"},
        {u"Text", u"CTextUI"},
        {u"Button", u"CButtonUI"},
        {u"Option", u"COptionUI"},
        {u"CheckBox", u"CCheckBoxUI"},
        {u"Edit", u"CEditUI"},
        {u"RichEdit", u"CRichEditUI"},
        {u"Combo", u"CComboUI"},
        {u"ComboBox", u"CComboUI"},
        {u"Slider", u"CSliderUI"},
        {u"Progress", u"CProgressUI"},
        {u"DateTime", u"CDateTimeUI"},
        {u"ScrollBar", u"CScrollBarUI"},
        {u"ActiveX", u"CActiveXUI"},
        {u"WebBrowser", u"CWebBrowserUI"},
        {u"GifAnim", u"CGifAnimUI"},
        {u"GroupBox", u"CGroupBoxUI"},
        {u"VerticalLayout", u"CVerticalLayoutUI"},
        {u"VBox", u"CVerticalLayoutUI"},
        {u"HorizontalLayout", u"CHorizontalLayoutUI"},
        {u"HBox", u"CHorizontalLayoutUI"},
        {u"TabLayout", u"CTabLayoutUI"},
        {u"TileLayout", u"CTileLayoutUI"},
        {u"ChildLayout", u"CChildLayoutUI"},
        {u"List", u"CListUI"},
        {u"ListHeader", u"CListHeaderUI"},
        {u"ListHeaderItem", u"CListHeaderItemUI"},
        {u"ListTextElement", u"CListTextElementUI"},
        {u"ListLabelElement", u"CListLabelElementUI"},
        {u"ListHBoxElement", u"CListHBoxElementUI"},
        {u"ListContainerElement", u"CListContainerElementUI"},
        {u"TreeView", u"CTreeViewUI"},
        {u"Tree", u"CTreeViewUI"},
        {u"TreeNode", u"CTreeNodeUI"},
    };
    for (const Case& c : cases) {
        // The element sits directly under Window, so it becomes the root that is returned. The
        // name attribute is there to show that attributes reach the new control as well.
        const std::u16string markup =
            u"<Window><" + std::u16string(c.element) + u" name=\"x\"/></Window>";
        const auto root = Build(markup);
        // This has to be an ASSERT because the next lines dereference the root. It ends the whole
        // test, so rows after the first element that fails to build are not tried.
        ASSERT_NE(root, nullptr) << Narrow(c.element);
        EXPECT_EQ(root->GetClass(), c.cls) << Narrow(c.element);
        EXPECT_EQ(root->GetName(), u"x") << Narrow(c.element);
    }
    // Menus are made only by the popup menu's own builder hook.
    EXPECT_EQ(Build(u"<Window><Menu/></Window>"), nullptr);
    EXPECT_EQ(Build(u"<Window><MenuElement/></Window>"), nullptr);
}

// Writes a0 to a69, each with its own number as value, so a kept value also proves that it belongs
// to its name. The first 64, a0 to a63, survive and a64 is dropped without failing the build.
// MarkupTest checks the same bound on the reader itself.
TEST(DialogBuilderTest, UnknownAttributesAreKeptAsCustomValuesUpToSixtyFour) {
    std::u16string markup = u"<Window><Label";
    for (int i = 0; i < 70; ++i) {
        // The pair holds only ASCII characters, so widening it char by char on the next line gives
        // correct UTF-16.
        const std::string pair = " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        markup += std::u16string(pair.begin(), pair.end());
    }
    markup += u"/></Window>";
    const auto root = Build(markup);
    EXPECT_EQ(Custom(root.get(), u"a0"), "0");
    EXPECT_EQ(Custom(root.get(), u"a63"), "63");
    EXPECT_EQ(Custom(root.get(), u"a64"), "<none>");
}

// The three attributes show the layers. The list named "Button" sets p, q and r, s1 sets q and r,
// and s2 sets only r. For style="s1 s2" that leaves p from "Button", q from s1 and r from s2.
TEST(DialogBuilderTest, ElementListThenStyleListsThenAttributesInDocumentOrder) {
    struct Case {
        const char* what;
        std::u16string_view element;
        std::string p, q, r;
    };
    // Swapping to "s2 s1" lets s1 write r last, so r becomes "s1". The same order rule covers
    // plain attributes: q="own" after the style stays, while r="own" before it is overwritten by
    // s2. The last row writes "button" in lower case, which still makes a button but finds no list
    // under that name.
    const Case cases[] = {
        {"the element's list under everything", u"<Button style=\"s1 s2\"/>", "Button", "s1", "s2"},
        {"an attribute after style overrides it", u"<Button style=\"s1 s2\" q=\"own\"/>", "Button",
         "own", "s2"},
        {"an attribute before style is overridden", u"<Button r=\"own\" style=\"s1 s2\"/>",
         "Button", "s1", "s2"},
        {"the later style wins", u"<Button style=\"s2 s1\"/>", "Button", "s1", "s1"},
        {"unknown style names are ignored", u"<Button style=\"nope s1\"/>", "Button", "s1", "s1"},
        {"style names are exact", u"<Button style=\"S1\"/>", "Button", "Button", "Button"},
        {"the element's list goes by its name as written", u"<button/>", "<none>", "<none>",
         "<none>"},
    };
    for (const Case& c : cases) {
        // A new manager for each row keeps the registered styles apart. It is declared before the
        // root, so it is destroyed after the tree that was built with it.
        CPaintManagerUI manager;
        // The lists sit inside a quoted attribute, so their own quotes are written as entities
        // that the reader turns back. s2 is registered through a Default element and the others
        // through Style, and the style attribute finds both kinds.
        const std::u16string markup =
            u"<Window><Style name=\"Button\" value=\"p=&quot;Button&quot; q=&quot;Button&quot; "
            u"r=&quot;Button&quot;\"/><Style name=\"s1\" value=\"q=&quot;s1&quot; "
            u"r=&quot;s1&quot;\"/><Default name=\"s2\" value=\"r=&quot;s2&quot;\"/>" +
            std::u16string(c.element) + u"</Window>";
        const auto root = Build(markup, &manager);
        EXPECT_EQ(Custom(root.get(), u"p"), c.p) << c.what;
        EXPECT_EQ(Custom(root.get(), u"q"), c.q) << c.what;
        EXPECT_EQ(Custom(root.get(), u"r"), c.r) << c.what;
    }
}

// Repeats an id or a name on purpose to show that the later entry replaces the earlier one: font 1
// ends as "Second" in size 14, and style x ends as "second", although that one came from a Default
// element.
TEST(DialogBuilderTest, ResourceElementsRegisterWithTheManager) {
    CPaintManagerUI manager;
    const auto root = Build(u"<Window>"
                            u"<Font id=\"1\" name=\"First\" size=\"10\"/>"
                            u"<Font id=\"1\" name=\"Second\" size=\"14\" bold=\"TRUE\"/>"
                            u"<Font id=\"2\" name=\"Default\" default=\"true\"/>"
                            u"<Font name=\"no id\"/><Font id=\"3\"/>"
                            u"<Style name=\"x\" value=\"first\"/>"
                            u"<Default name=\"x\" value=\"second\"/>"
                            u"<MultiLanguage id=\"7\" value=\"seven\"/>"
                            u"<Control/></Window>",
                            &manager);
    // The Control at the end of the markup is needed for this check, since a document without any
    // control gives no root.
    ASSERT_NE(root, nullptr);
    ASSERT_NE(manager.GetFont(1), nullptr);
    EXPECT_EQ(manager.GetFont(1)->face, u"Second");
    EXPECT_EQ(manager.GetFont(1)->size, 14);
    // A weight of 400 is normal, so anything above it shows that bold="TRUE" took effect. Unlike
    // the cover attribute, this value is accepted in capitals.
    EXPECT_GT(manager.GetFont(1)->weight, 400);
    // Font 3 has an id but no name, and such an entry is not registered.
    EXPECT_EQ(manager.GetFont(3), nullptr);
    EXPECT_EQ(manager.GetDefaultFont().face, u"Default");
    ASSERT_NE(manager.GetStyle(u"x"), nullptr);
    EXPECT_EQ(*manager.GetStyle(u"x"), u"second");
    // Id 7 was registered and is replaced, while the token for the unknown id 8 stays in the text
    // as written.
    EXPECT_EQ(CPaintManagerUI::ProcessMultiLanguageTokens(u"a %{7} b %{8}"), u"a seven b %{8}");
    // The strings are reached through static functions and not through this manager, so they do
    // not go away with it. Without this call later tests could still see id 7.
    CPaintManagerUI::RemoveAllMultiLanguageStrings();
}

// The style is named after the element, so with a manager it would apply to the label by itself.
// With a null manager the build still succeeds, but p never reaches the label.
TEST(DialogBuilderTest, WithoutAManagerNothingIsRegistered) {
    const auto root =
        Build(u"<Window><Style name=\"Label\" value=\"p=&quot;x&quot;\"/><Label/></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Custom(root.get(), u"p"), "<none>");
}

// A hook that records the names it is asked for, in order and each ended by ";". It makes a button
// for "Fancy" and refuses other names by returning null.
class CustomControls : public IDialogBuilderCallback {
public:
    std::unique_ptr<CControlUI> CreateCustomControl(std::u16string_view className) override {
        // The name is recorded before the decision, so refused names show up too.
        asked += Narrow(className) + ";";
        if (className == u"Fancy")
            return std::make_unique<CButtonUI>();
        return nullptr;
    }
    std::string asked;
};

// Traces three names. "Label" is built in and "Plain" is taken by the plugin, so neither reaches
// the hook. "Fancy" is refused by the plugin and is the only name the hook sees. The hook's button
// still gets its name attribute, hence "Button:f".
TEST(DialogBuilderTest, UnknownNamesGoToThePluginsThenTheBuilderHook) {
    AddControlPlugin([](std::u16string_view name) -> std::unique_ptr<CControlUI> {
        if (name == u"Plain")
            return std::make_unique<CLabelUI>();
        // Null means that the plugin does not know the name, which lets the search go on to the
        // hook.
        return nullptr;
    });
    // The builder receives only a plain pointer, so the hook has to live at least until Build
    // returns.
    CustomControls hook;
    const auto root =
        Build(u"<Window><VBox><Fancy name=\"f\"/><Plain/><Label/></VBox></Window>", nullptr, &hook);
    EXPECT_EQ(Describe(root.get()), "VerticalLayout(Button:f,Label,Label)");
    EXPECT_EQ(hook.asked, "Fancy;");
}

TEST(DialogBuilderTest, UnreadableDocumentsGiveNoRoot) {
    // Resets the shared skin file state, so that the lookup of the missing file does not depend on
    // a path or package left by an earlier test.
    ResetForTests();
    const std::u16string_view cases[] = {
        u"<Window><Label></Button></Window>", // not well-formed
        u"<Window></Window>",                 // no control
        u"missing-file.xml",
    };
    for (const auto markup : cases)
        EXPECT_EQ(Build(markup), nullptr) << Narrow(markup);
}

// Gives each test a folder of its own on disk and makes it the resource path, so a bare name such
// as "part.xml" in Build or in an Include is read from there.
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the path is set. A package still in use from an earlier test
        // would be read in place of the folder.
        ResetForTests();
        // The test name keeps the folders of one run apart, and the seed helps to separate runs.
        m_folder = std::filesystem::temp_directory_path() /
                   ("builder-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        const std::string path = m_folder.string();
        SetResourcePath(std::u16string(path.begin(), path.end()));
    }
    void TearDown() override {
        // Resetting first means the shared state no longer refers to the folder when it is
        // deleted.
        ResetForTests();
        std::filesystem::remove_all(m_folder);
    }
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // file is complete before a following Build reads it. Binary mode keeps the bytes as given.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }

    std::filesystem::path m_folder;
};

// The style s is defined only in the included file, so finding k on a label shows that the
// included document's own resources were registered. The second copy is the one examined, which
// shows that repeating the include keeps its styling.
TEST_F(SkinFolder, IncludeReadsSkinFilesWithTheirOwnResources) {
    Write("part.xml", "<Window><Style name=\"s\" value=\"k=&quot;v&quot;\"/>"
                      "<Label name=\"part\" style=\"s\"/></Window>");
    Write("main.xml", "<Window><VBox><Include source=\"part.xml\" count=\"2\"/></VBox></Window>");
    // A manager is required here, because styles are neither registered nor applied without one.
    CPaintManagerUI manager;
    const auto root = Build(u"main.xml", &manager);
    EXPECT_EQ(Describe(root.get()), "VerticalLayout(Label:part,Label:part)");
    ASSERT_NE(root, nullptr);
    const auto* layout = dynamic_cast<CContainerUI*>(root.get());
    EXPECT_EQ(Custom(layout->GetItemAt(1), u"k"), "v");
}

TEST_F(SkinFolder, ADocumentThatIncludesItselfEnds) {
    Write("self.xml", "<Window><VBox><Label/><Include source=\"self.xml\"/></VBox></Window>");
    const auto root = Build(u"self.xml");
    ASSERT_NE(root, nullptr);
    // Each level holds a label and the next level; the nesting stops at the limit.
    int depth = 0;
    // Item 0 of each level is the label and item 1 is the next level. The loop ends at the
    // innermost level, where only the label exists and GetItemAt(1) has to answer null.
    for (const CControlUI* level = root.get(); level != nullptr; ++depth) {
        const auto* layout = dynamic_cast<const CContainerUI*>(level);
        level = layout != nullptr ? layout->GetItemAt(1) : nullptr;
    }
    // More than one level proves that the include was followed at all. The upper bound proves that
    // it stopped, without tying the test to the exact limit.
    EXPECT_GT(depth, 1);
    EXPECT_LT(depth, 100);
}

// `inner` inside `count` elements of that name, all inside a Window.
std::u16string Nest(int count, std::u16string_view name, std::u16string_view inner) {
    // With count 2, name "VBox" and inner "x" the result is
    // <Window><VBox><VBox>x</VBox></VBox></Window>. With count 0 the inner text stands directly in
    // Window.
    std::u16string markup = u"<Window>";
    for (int i = 0; i < count; ++i)
        markup += u"<" + std::u16string(name) + u">";
    markup += inner;
    for (int i = 0; i < count; ++i)
        markup += u"</" + std::u16string(name) + u">";
    return markup + u"</Window>";
}

// The limit is exact: kMaxNesting levels build and one more makes the whole load fail, not just
// the innermost part. The depth of 40000 checks that markup far past the limit is refused in the
// same orderly way.
TEST(DialogBuilderTest, NestingUpToTheLimitBuildsLaysOutAndPaintsDeeperFailsToBuild) {
    struct Case {
        int controls; // counted from the top of the tree, the label included
        bool builds;
    };
    for (const Case c : {Case{CDialogBuilder::kMaxNesting, true},
                         Case{CDialogBuilder::kMaxNesting + 1, false}, Case{40000, false}}) {
        // The window is 40 by 30, so the pixel read below at (20, 15) lies in its middle.
        testing::SkinHost host({}, 40, 30);
        ASSERT_EQ(
            host.Load(Nest(c.controls - 1, u"VerticalLayout", u"<Label bkcolor=\"#FFFF0000\"/>")),
            c.builds)
            << c.controls;
        if (c.builds) {
            // The mask removes the alpha byte, leaving FF0000 of the label's #FFFF0000. Seeing
            // that colour means layout and painting both reached the label under all the boxes.
            EXPECT_EQ(host.Repaint().Pixel(20, 15) & 0xFFFFFFu, 0xFF0000u);
        }
    }
}

// The levels add up across documents. With kMaxNesting - 11 boxes outside, the 11 included levels
// end exactly at the limit. With one box more, the deepest label would be one level past it and
// "deep" is missing from the tree.
TEST_F(SkinFolder, IncludedDocumentsAddTheirDepthWhereTheyAreIncluded) {
    // The included document holds 11 levels of controls: ten boxes around a label.
    Write("part.xml", Narrow(Nest(10, u"VBox", u"<Label name=\"deep\"/>")));
    using Names = std::vector<std::u16string>;
    // Included under `around` boxes: it ends at the limit, or one level past it.
    for (const auto& [around, expected] :
         {std::pair{CDialogBuilder::kMaxNesting - 11, Names{u"deep", u"kept"}},
          std::pair{CDialogBuilder::kMaxNesting - 10, Names{u"kept"}}}) {
        // The label "kept" follows the include at the same level, so finding it in both rows shows
        // that a refused include does not take its neighbours or the root with it.
        const auto root =
            Build(Nest(around, u"VBox", u"<Include source=\"part.xml\"/><Label name=\"kept\"/>"));
        ASSERT_NE(root, nullptr);
        Names names;
        // The boxes have no names, so only the two labels are collected. Their order also shows
        // that the included content stands where the Include was.
        root->ForEach([&names](CControlUI& c) {
            if (!c.GetName().empty())
                names.push_back(c.GetName());
        });
        EXPECT_EQ(names, expected) << around;
    }
}

// Covers two separate bounds: one on the count of a single include, which only skips that include,
// and one on repeated self-inclusion, which fails the whole build.
TEST_F(SkinFolder, IncludeCountsBeyondTheBoundAreSkippedAndEndlessInclusionFails) {
    Write("label.xml", "<Window><Label name=\"one\"/></Window>");
    const auto labels = [](const CControlUI* root) {
        const auto* layout = dynamic_cast<const CContainerUI*>(root);
        // The answer -1 marks a missing root or one that is not a container, so an expected 0 can
        // only mean a layout that was built and is empty.
        return layout != nullptr ? layout->GetCount() : -1;
    };
    // A count of 1001 gives no labels at all, so counts past 1000 are not cut down to it. Only the
    // first entry spells out its pair type, and the other braces are converted to it.
    for (const auto& [count, expected] :
         {std::pair{u"1000", 1000}, {u"1001", 0}, {u"2147483647", 0}, {u"-5", 0}}) {
        const auto root = Build(u"<Window><VBox><Include source=\"label.xml\" count=\"" +
                                std::u16string(count) + u"\"/></VBox></Window>");
        EXPECT_EQ(labels(root.get()), expected) << Narrow(count);
    }
    // Each level includes itself a thousand times: far more than any skin makes.
    Write("self.xml",
          "<Window><VBox><Include source=\"self.xml\" count=\"1000\"/></VBox></Window>");
    // The earlier self-including document had one include per level and simply ended at the
    // nesting limit. Here three levels alone would already mean 1000 * 1000 * 1000 inclusions, so
    // the depth limit is not enough and the build has to give up with no root.
    EXPECT_EQ(Build(u"self.xml"), nullptr);
}

} // namespace
} // namespace DuiLib
