// The keyboard without the mouse: hotkeys that click a control and leave the focus where it
// was, Ctrl+Tab out of a field that takes Tab, links followed by Enter, the focus ring, the
// keys named in tooltips, and the observer told where the keyboard is.
#include "SkinHost.h"

#include "toolkit/core/Hotkey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinHost;
using Log = std::vector<std::string>;

constexpr std::u16string_view kForm =
    u"<Window><VerticalLayout>"
    u"<RichEdit name=\"field\" height=\"60\" wanttab=\"true\" rich=\"false\"/>"
    u"<HorizontalLayout height=\"40\">"
    u"<Button name=\"save\" text=\"保存\" tooltip=\"保存图片\" hotkey=\"ctrl+s\" "
    u"bkcolor=\"#FFFFFFFF\"/>"
    u"<Button name=\"copy\" text=\"复制\" hotkey=\"Ctrl+Shift+C\" bkcolor=\"#FF1AAD19\"/>"
    u"<Button name=\"off\" hotkey=\"f5\" enabled=\"false\"/>"
    u"<Button name=\"imaged\" focusedimage=\"file='nothing.png'\" bkcolor=\"#FFFFFFFF\"/>"
    u"</HorizontalLayout>"
    u"<Text name=\"link\" height=\"30\" showhtml=\"true\" text=\"see {a https://a.example/}one{/a}"
    u" and {a https://b.example/}two{/a}\"/>"
    u"</VerticalLayout></Window>";

class KeyboardFocus : public ::testing::Test {
protected:
    void Chord(std::initializer_list<WPARAM> keys) { host.desk.Chord(keys); }
    std::string FocusName() const {
        const CControlUI* focus = host.manager.GetFocus();
        return focus != nullptr ? Utf16ToUtf8(focus->GetName()) : "(none)";
    }
    // The pixels of a control's rectangle in the last frame.
    std::vector<std::uint32_t> Pixels(std::u16string_view name) const {
        const RECT r = host.Rect(name);
        std::vector<std::uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(host.Rgb(x, y));
        return pixels;
    }

    SkinHost host{kForm, 400, 200};
};

TEST_F(KeyboardFocus, HotkeyClicksItsControlOnceAndTheFocusComesBack) {
    host.Find(u"field")->SetFocus();
    host.log.entries.clear();
    Chord({VK_CONTROL, 'S'});
    // As a click: the field is left first, so that what depends on it is up to date.
    EXPECT_EQ(host.log.Of({"setfocus", "killfocus", "click"}),
              (Log{"killfocus:field", "setfocus:save", "click:save", "killfocus:save",
                   "setfocus:field"}));
    EXPECT_EQ(FocusName(), "field");
    EXPECT_EQ(host.Find(u"field")->GetText(), u""); // Ctrl+S types nothing

    host.log.entries.clear();
    host.desk.KeyDown(VK_CONTROL);
    host.desk.KeyDown('S');
    host.desk.KeyDown('S'); // held: the key repeats
    host.desk.KeyUp('S');
    host.desk.KeyUp(VK_CONTROL);
    EXPECT_EQ(host.log.Of({"click"}), (Log{"click:save"}));
}

TEST_F(KeyboardFocus, ModifiersMustMatchAndDisabledControlsTakeNoHotkey) {
    host.Find(u"field")->SetText(u"abc");
    host.Find(u"field")->SetFocus();
    host.log.entries.clear();
    Chord({VK_CONTROL, VK_SHIFT, 'S'});
    Chord({VK_F1 + 4});
    EXPECT_TRUE(host.log.Of({"click"}).empty());
    Chord({VK_CONTROL, VK_SHIFT, 'C'});
    EXPECT_EQ(host.log.Of({"click"}), (Log{"click:copy"}));
}

TEST_F(KeyboardFocus, AFieldThatTakesTabKeepsItAndCtrlTabMovesOn) {
    // The Tab key as a keyboard gives it: the key, then its character.
    const auto tab = [this](std::initializer_list<WPARAM> modifiers) {
        for (WPARAM key : modifiers)
            host.desk.KeyDown(key);
        host.desk.KeyDown(VK_TAB);
        host.desk.Type(u"\t");
        host.desk.KeyUp(VK_TAB);
        for (WPARAM key : modifiers)
            host.desk.KeyUp(key);
    };
    host.Find(u"field")->SetFocus();
    tab({});
    EXPECT_EQ(FocusName(), "field");
    EXPECT_EQ(host.Find(u"field")->GetText(), u"\t");
    tab({VK_CONTROL});
    EXPECT_EQ(FocusName(), "save");
    tab({VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(FocusName(), "field");
    EXPECT_EQ(host.Find(u"field")->GetText(), u"\t");
}

TEST_F(KeyboardFocus, EnterOrSpaceOnAFocusedLinkFollowsItsFirstLink) {
    host.Paint();
    host.Find(u"link")->SetFocus();
    host.desk.Press(VK_RETURN);
    host.desk.Press(VK_SPACE);
    EXPECT_EQ(host.log.Of({"link"}), (Log{"link:link", "link:link"}));
    EXPECT_EQ(host.log.params.back(), 0u);
}

TEST_F(KeyboardFocus, TheKeyboardFocusIsRingedAndAClickHidesTheRing) {
    // Controls without a focus image of their own, on light and on coloured ground.
    for (const char16_t* name : {u"save", u"copy", u"link"}) {
        SCOPED_TRACE(Utf16ToUtf8(name));
        host.Find(u"field")->SetFocus();
        host.Repaint();
        const auto unfocused = Pixels(name);
        // Tab to the control, as a user would.
        while (host.manager.GetFocus() != host.Find(name))
            Chord({VK_CONTROL, VK_TAB});
        host.Repaint();
        EXPECT_NE(Pixels(name), unfocused);
    }
    // The mouse moves the focus without the ring; the keyboard brings it back.
    host.Click(u"save");
    host.Repaint();
    const auto clicked = Pixels(u"save");
    host.Find(u"field")->SetFocus();
    host.Repaint();
    EXPECT_EQ(Pixels(u"save"), clicked);
}

TEST_F(KeyboardFocus, AButtonWithAFocusedImageShowsThatInsteadOfTheRing) {
    host.Find(u"imaged")->SetFocus();
    host.manager.SetFocusCues(true);
    host.Repaint();
    const auto focused = Pixels(u"imaged");
    host.Find(u"field")->SetFocus();
    host.Repaint();
    EXPECT_EQ(Pixels(u"imaged"), focused);
}

TEST_F(KeyboardFocus, TooltipsNameTheKeysThatReachTheControl) {
    const struct {
        const char16_t* markup;
        const char16_t* shown;
    } cases[] = {
        {u"<Button tooltip=\"保存图片\" hotkey=\"ctrl+s\"/>", u"保存图片 (Ctrl+S)"},
        {u"<Button tooltip=\"复制\" hotkey=\"ctrl+shift+c\" shortcut=\"p\"/>",
         u"复制 (Ctrl+Shift+C, Alt+P)"},
        {u"<Button hotkey=\"f12\"/>", u"F12"},
        {u"<Button tooltip=\"关闭\"/>", u"关闭"},
        {u"<Button tooltip=\"关闭\" hotkey=\"q\"/>", u"关闭"}, // a plain letter is typing
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(host.Load(u"<Window>" + std::u16string(c.markup) + u"</Window>"));
        EXPECT_EQ(CPaintManagerUI::ToolTipText(*host.manager.GetRoot()), c.shown);
    }
}

TEST(Hotkey, ReadsModifiersAndOneKeyWithoutCase) {
    const struct {
        const char16_t* text;
        Hotkey hotkey;
    } cases[] = {
        {u"ctrl+s", {'S', true, false, false}},
        {u"CTRL+Shift+c", {'C', true, true, false}},
        {u"alt+1", {'1', false, false, true}},
        {u"f5", {VK_F1 + 4, false, false, false}},
        {u"shift+F10", {VK_F10, false, true, false}},
        {u"s", {}},
        {u"shift+s", {}},
        {u"ctrl+", {}},
        {u"ctrl+f13", {}},
        {u"ctrl+f0", {}},
        {u"meta+s", {}},
        {u"ctrl+ss", {}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHotkey(c.text), c.hotkey) << Utf16ToUtf8(c.text);
}

TEST_F(KeyboardFocus, TheObserverHearsEveryFocusMoveAndTheWindowLosingTheKeyboard) {
    std::vector<std::string> heard;
    CPaintManagerUI::SetFocusObserver([&heard](CPaintManagerUI&, CControlUI* control) {
        heard.push_back(control != nullptr ? Utf16ToUtf8(control->GetName()) : "(none)");
    });
    host.Find(u"field")->SetFocus();
    Chord({VK_CONTROL, VK_TAB});
    win32::SetFocus(nullptr);
    win32::SetFocus(host.hwnd);
    CPaintManagerUI::SetFocusObserver(nullptr);
    EXPECT_EQ(heard, (Log{"field", "save", "(none)", "save"}));
}

} // namespace
} // namespace DuiLib
