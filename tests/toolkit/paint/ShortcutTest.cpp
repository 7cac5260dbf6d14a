// Keyboard shortcuts: Alt and a control's "shortcut" character, in either case, acts on the
// control as a click does for buttons and by focus for edits.
#include "SkinHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinHost;
using Log = std::vector<std::string>;

// Builds a five-control form on the headless desktop and checks what Alt plus a character does to
// it. Each test gets a new SkinHost, and Alt holds the menu key down while it types. The tests
// then read the click log, the focus and the edit's text. Two buttons share the letter g in
// different case, the hidden one first, so the search has to pass over it to reach the visible
// one.
constexpr std::u16string_view kForm =
    u"<Window><VerticalLayout>"
    u"<Button name=\"save\" text=\"保存(S)\" shortcut=\"S\" height=\"30\"/>"
    u"<Button name=\"off\" shortcut=\"d\" enabled=\"false\" height=\"30\"/>"
    u"<Button name=\"gone\" shortcut=\"g\" visible=\"false\" height=\"30\"/>"
    u"<Button name=\"shown\" shortcut=\"G\" height=\"30\"/>"
    u"<Edit name=\"field\" shortcut=\"e\" height=\"30\"/>"
    u"</VerticalLayout></Window>";

class ShortcutTest : public ::testing::Test {
protected:
    void Alt(std::u16string_view keys) {
        host.desk.KeyDown(VK_MENU);
        host.desk.Type(keys);
        // Without the release the menu key would stay down, and later typing in the same test
        // would still count as Alt input.
        host.desk.KeyUp(VK_MENU);
    }

    SkinHost host{kForm, 300, 200};
};

TEST_F(ShortcutTest, AltAndTheCharacterInEitherCaseClicksTheButton) {
    Alt(u"s");
    Alt(u"S");
    EXPECT_EQ(host.log.Of({"click"}), (Log{"click:save", "click:save"}));
    EXPECT_EQ(host.manager.GetFocus(), host.Find(u"save"));
}

TEST_F(ShortcutTest, AnEditIsFocusedAndTakesNoCharacterFromTheShortcut) {
    Alt(u"E");
    EXPECT_EQ(host.manager.GetFocus(), host.Find(u"field"));
    EXPECT_TRUE(host.log.Of({"click"}).empty());
    EXPECT_EQ(host.Find(u"field")->GetText(), u"");
}

TEST_F(ShortcutTest, DisabledAndHiddenControlsAreSkippedAndUnknownKeysDoNothing) {
    // The d belongs to a disabled button, g passes the hidden button and reaches the visible one
    // declared with G, and x belongs to no control, so three keys leave one click.
    Alt(u"dgx");
    EXPECT_EQ(host.log.Of({"click"}), (Log{"click:shown"}));
}

TEST_F(ShortcutTest, WithoutAltTheCharacterIsTypedIntoTheFocusedEdit) {
    host.Find(u"field")->SetFocus();
    host.desk.Type(u"s");
    EXPECT_TRUE(host.log.Of({"click"}).empty());
    EXPECT_EQ(host.Find(u"field")->GetText(), u"s");
}

} // namespace
} // namespace DuiLib
