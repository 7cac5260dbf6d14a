// What assistive technology reads of a window's controls, the changes they announce, and the
// actions it asks for, on the headless desktop with a listener that records the changes.
#include "../paint/SkinHost.h"

#include "toolkit/accessibility/ControlAccessible.h"
#include "toolkit/controls/ContainerUI.h"
#include "toolkit/controls/RichEditUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <utility>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinHost;
using Entries = std::vector<std::string>;

// The tests drive the controls of a headless window through their accessible objects and check two
// things: what those objects answer, and which changes a listener hears. The recorder makes itself
// that listener for its lifetime and writes most changes as short text entries, which the tests
// filter by their first word. Tests that act in several steps clear the recorder's entries or the
// host's log first, so that setup does not count as a result.
class Recorder : public AccessibilityListener {
public:
    Recorder() { SetAccessibilityListener(this); }
    ~Recorder() { SetAccessibilityListener(nullptr); }
    // The destructor clears the listener, so a copy going out of scope would silence the original.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // A destroyed object is kept as a bare pointer and not asked for its name. Other changes
    // become kind and name, followed by position and text when there is text: "focus 名称", but
    // "inserted 名称 4 2".
    void Changed(const AccessibleChange& change) override {
        if (change.event == AccessibleEvent::Destroyed) {
            destroyed.push_back(change.object);
            return;
        }
        static constexpr std::pair<AccessibleEvent, const char*> kNames[] = {
            {AccessibleEvent::Focus, "focus"},
            {AccessibleEvent::TextInserted, "inserted"},
            {AccessibleEvent::TextRemoved, "removed"},
            {AccessibleEvent::CaretMoved, "caret"},
            {AccessibleEvent::StateChanged, "state"},
            {AccessibleEvent::DescriptionChanged, "description"},
            {AccessibleEvent::Shown, "shown"},
            {AccessibleEvent::Hidden, "hidden"},
        };
        // An event without a row in the table leaves no entry.
        for (const auto& [event, name] : kNames)
            if (event == change.event)
                entries.push_back(std::string(name) + " " + Utf16ToUtf8(change.object->Name()) +
                                  (change.text.empty() ? ""
                                                       : " " + std::to_string(change.position) +
                                                             " " + Utf16ToUtf8(change.text)));
    }
    // Matches by prefix and keeps the order of arrival.
    Entries Of(std::string_view kind) const {
        Entries kept;
        for (const std::string& entry : entries)
            if (entry.compare(0, kind.size(), kind) == 0)
                kept.push_back(entry);
        return kept;
    }

    Entries entries;
    // Addresses to compare with, not to dereference, since the objects are going away.
    std::vector<AccessibleObject*> destroyed;
};

// Each control tests one source of a name: the field and the picture have no text and follow a
// label, "close" has just a tooltip, and the link's name comes from inside its markup. One button
// is invisible, and the nested layouts should not show up themselves.
constexpr std::u16string_view kForm =
    u"<Window><VerticalLayout>"
    u"<HorizontalLayout height=\"40\"><Label text=\"名称\" width=\"60\"/>"
    u"<RichEdit name=\"field\" multiline=\"false\"/></HorizontalLayout>"
    u"<Button name=\"ok\" text=\"确定\" height=\"30\"/>"
    u"<Button name=\"close\" tooltip=\"关闭\" height=\"30\"/>"
    u"<Button name=\"hidden\" text=\"隐藏\" visible=\"false\" height=\"30\"/>"
    u"<VerticalLayout height=\"60\"><Label text=\"图片\" height=\"20\"/>"
    u"<Label name=\"picture\" height=\"40\"/></VerticalLayout>"
    u"<Text name=\"link\" showhtml=\"true\" text=\"见{a https://example.org}说明{/a}\" "
    u"height=\"20\"/>"
    u"</VerticalLayout></Window>";

// Lists direct children without descending, so a layout that appeared as a node would change the
// result.
std::vector<std::pair<AccessibleRole, std::string>> Children(const AccessibleObject& object) {
    std::vector<std::pair<AccessibleRole, std::string>> children;
    for (int i = 0; i < object.ChildCount(); ++i)
        children.emplace_back(object.Child(i)->Role(), Utf16ToUtf8(object.Child(i)->Name()));
    return children;
}

class ControlAccessibleTest : public ::testing::Test {
protected:
    // The cast is unchecked: the form must keep a RichEdit under this name.
    CRichEditUI& Field() { return static_cast<CRichEditUI&>(*host.Find(u"field")); }

    // Declared before the host, so it listens while the window is built and is still alive when
    // the host is destroyed.
    Recorder recorder;
    SkinHost host{kForm, 300, 260};
};

TEST_F(ControlAccessibleTest, TheWindowAnswersWithAFrameOfItsShownControlsWithoutLayouts) {
    AccessibleObject* window = AccessibleObjectOf(host.hwnd);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Role(), AccessibleRole::Frame);
    EXPECT_EQ(window->Name(), u"host");
    using R = AccessibleRole;
    EXPECT_EQ(Children(*window), (std::vector<std::pair<AccessibleRole, std::string>>{
                                     {R::Label, "名称"},
                                     {R::Text, "名称"},
                                     {R::PushButton, "确定"},
                                     {R::PushButton, "关闭"},
                                     {R::Label, "图片"},
                                     {R::Image, "图片"},
                                     {R::Link, "说明"},
                                 }));
    // Controls inside nested layouts name the window as parent too, matching the flat child list.
    for (int i = 0; i < window->ChildCount(); ++i)
        EXPECT_EQ(window->Child(i)->Parent(), window);
    // The name is the linked part alone; the description is the whole sentence with the markup
    // removed.
    EXPECT_EQ(window->Child(6)->Description(), u"见说明");
    EXPECT_EQ(window->Child(2)->ActionName(0), u"click");
    EXPECT_EQ(window->Child(4)->ActionCount(), 0);
}

TEST_F(ControlAccessibleTest, TheFieldsTextIsReadAndWrittenWithOneUnitPerLineBreak) {
    AccessibleText* text = Field().GetAccessible().Text();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->SetContent(u"abc"));
    EXPECT_TRUE(text->Insert(1, u"XY"));
    EXPECT_EQ(text->Content(), u"aXYbc");
    // The caret ends behind the inserted text: position 1 plus two units.
    EXPECT_EQ(text->Caret(), 3);
    EXPECT_TRUE(text->Delete(0, 2));
    EXPECT_EQ(text->Content(), u"Ybc");
    // An end beyond the text is cut to its length, here 3.
    EXPECT_TRUE(text->SetSelection(1, 99));
    int start = 0;
    int end = 0;
    text->Selection(start, end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 3));
    EXPECT_EQ(host.Find(u"ok")->GetAccessible().Text(), nullptr);
}

TEST_F(ControlAccessibleTest, TextChangesAreAnnouncedAsWhatWasRemovedAndWhatWasInserted) {
    struct Case {
        std::u16string before;
        long from;
        long to; // the selection when the user acts
        std::function<void(headless::Desktop&)> act;
        Entries announced;
    };
    // Typing announces each character by itself, backspace at 2 removes the unit at 1, and typing
    // over a selection (0 to -1 is everything) announces the removal before the insertion. Moving
    // the caret announces no text change.
    const std::vector<Case> cases = {
        {u"", 0, 0, [](auto& desk) { desk.Type(u"ab"); }, {"inserted 0 a", "inserted 1 b"}},
        {u"hello", 2, 2, [](auto& desk) { desk.Type(u"\b"); }, {"removed 1 e"}},
        {u"abc", 0, -1, [](auto& desk) { desk.Type(u"X"); }, {"removed 0 abc", "inserted 0 X"}},
        {u"abc", 1, 1, [](auto& desk) { desk.Press(VK_LEFT); }, {}},
    };
    Field().GetAccessible(); // a screen reader has read the field
    Field().SetFocus();
    for (const Case& c : cases) {
        Field().SetText(c.before);
        Field().SetSel(c.from, c.to);
        // Setting the text announces changes as well, so they are dropped before the user's
        // action.
        recorder.entries.clear();
        c.act(host.desk);
        Entries changes;
        // Cuts the control's name out, so "inserted 名称 0 a" becomes "inserted 0 a". This relies on
        // the name having no space.
        for (const std::string& entry : recorder.entries)
            if (entry.starts_with("inserted") || entry.starts_with("removed"))
                changes.push_back(entry.substr(0, entry.find(' ')) +
                                  entry.substr(entry.find(' ', entry.find(' ') + 1)));
        EXPECT_EQ(changes, c.announced) << Utf16ToUtf8(c.before);
    }
    // A replacement: the differing middle goes and the new one comes, at its position.
    Field().SetText(u"one two three");
    recorder.entries.clear();
    Field().SetText(u"one 2 three");
    // "one " and " three" are common to both texts, so the difference starts at 4.
    EXPECT_EQ(recorder.Of("removed"), Entries{"removed 名称 4 two"});
    EXPECT_EQ(recorder.Of("inserted"), Entries{"inserted 名称 4 2"});
    EXPECT_FALSE(recorder.Of("caret").empty());
}

TEST_F(ControlAccessibleTest, AnActionRunsOnceTheLoopComesBackAndNotForAControlThatWentAway) {
    AccessibleObject& ok = host.Find(u"ok")->GetAccessible();
    host.desk.Run([&ok] { EXPECT_TRUE(ok.DoAction(0)); });
    EXPECT_EQ(host.log.Of({"click"}), (Entries{"click:ok"}));

    host.log.entries.clear();
    auto* root = static_cast<CContainerUI*>(host.manager.GetRoot());
    AccessibleObject* gone = &host.Find(u"close")->GetAccessible();
    // The request and the removal share one callback, so the button is gone before the loop can
    // run the accepted action. DoAction returning true therefore promises no click.
    host.desk.Run([&] {
        EXPECT_TRUE(gone->DoAction(0));
        root->Remove(host.Find(u"close"));
    });
    EXPECT_TRUE(host.log.Of({"click"}).empty());
    // The pointer is compared by address, and the destruction must be announced exactly once.
    EXPECT_EQ(std::count(recorder.destroyed.begin(), recorder.destroyed.end(), gone), 1);
}

TEST_F(ControlAccessibleTest, FocusChangesAndPressedStatesAreAnnounced) {
    host.Click(u"field");
    EXPECT_EQ(recorder.Of("focus"), (Entries{"focus 名称"}));
    EXPECT_TRUE((Field().GetAccessible().States() & kAccessibleFocused) != 0);
    ControlAccessible& close = host.Find(u"close")->GetAccessible();
    close.SetPressed(true);
    // Repeating the same state must add no second entry.
    close.SetPressed(true);
    EXPECT_EQ(recorder.Of("state"), (Entries{"state 关闭"}));
    EXPECT_TRUE((close.States() & kAccessiblePressed) != 0);
}

} // namespace
} // namespace DuiLib
