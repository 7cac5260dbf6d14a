// The rich-edit field in a window and its right-click menu, driven like a user on the headless
// desktop: typing, the six commands, dismissal, and when the menu opens.
#include "framework/MenuWnd.h"
#include "framework/RichEditMenuMarkup.h"
#include "framework/WindowImplBase.h"

#include "toolkit/controls/RichEditUI.h"
#include "toolkit/markup/SkinFiles.h"
#include "toolkit/menu/MenuElementUI.h"

#include "platform/core/GdiInternal.h"
#include "platform/core/Pixels.h"
#include "platform/drivers/headless/Desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace DuiLib {
namespace {

using namespace win32;

// The tests open one window with this markup, a field above a button, and work it through the
// headless desktop's mouse, keys and clock. The fixture clicks the field first; then Choose opens
// the menu, finds an item's place on the screen and clicks it. Results are read from the field,
// the clipboard and the window list. The current menu is kept by CMenuWnd and not by the fixture,
// so the pointer from OpenMenu is good only while that menu is open.
constexpr std::u16string_view kSkin =
    u"<Window size=\"400,300\"><VerticalLayout><RichEdit name=\"field\"/>"
    u"<Button name=\"other\" height=\"40\"/></VerticalLayout></Window>";

// Any window of the program gets the menu: it comes with the window base.
class EditWindow : public WindowImplBase {
public:
    std::u16string WindowClassName() const override { return u"EditWindow"; }
    UiString SkinFolder() const override { return {}; }
    // The markup itself stands in the place of a file name, so the window needs no skin on disk.
    UiString SkinFile() const override { return UiString(kSkin); }
    LRESULT HandleDestroy(UINT, WPARAM, LPARAM, bool&) override { return 0; }

    HWND Open() {
        return OpenNative(nullptr, u"edit", WS_VISIBLE | WS_POPUP, 0, 100, 100, 400, 300);
    }
    CControlUI* Find(std::u16string_view name) { return m_paintManager.FindControl(name); }
};

class RichEditMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForTests();
        ASSERT_NE(window.Open(), nullptr);
        field = dynamic_cast<CRichEditUI*>(window.Find(u"field"));
        ASSERT_NE(field, nullptr);
        // Gives the field the keyboard, since several tests type without clicking first.
        desk.Click(Centre(field, window.GetHWND()));
    }
    void TearDown() override {
        // Destroying a window also destroys those it owns, such as an open menu, so a handle later
        // in this list may be dead by its turn; hence the IsWindow check.
        for (HWND hwnd : desk.Windows())
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        ResetForTests();
    }

    // Control positions are relative to the window, while the desktop's mouse works in screen
    // coordinates. With the window at 100, 100, a field from 0, 0 to 400, 260 has its centre at
    // 200, 130 and is clicked at 300, 230.
    static POINT Centre(const CControlUI* control, HWND hwnd) {
        const RECT& r = control->GetPos();
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(hwnd, &p);
        return p;
    }
    POINT FieldPoint() const { return Centre(field, window.GetHWND()); }

    // Opens the menu with a right click on the field.
    CMenuWnd* OpenMenu(std::optional<POINT> at = {}) {
        desk.RightClick(at.value_or(FieldPoint()));
        // Null when the click opened no menu, which some tests expect.
        return CMenuWnd::GetCurrentMenu();
    }
    POINT ItemPoint(CMenuWnd* menu, std::u16string_view name) {
        CMenuUI* list = menu->GetMenuUI();
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemAt(i)->GetName() == name)
                return Centre(list->GetItemAt(i), menu->GetHWND());
        // The failure does not stop the test; the caller goes on with the point 0, 0.
        ADD_FAILURE() << "no item";
        return {};
    }
    void Choose(std::u16string_view name) {
        CMenuWnd* menu = OpenMenu();
        // Ends this helper only. The calling test runs on, so its own checks still follow.
        ASSERT_NE(menu, nullptr);
        desk.Click(ItemPoint(menu, name));
    }
    // Counts what is on the screen, independently of the current menu: a window left behind shows
    // up here even when GetCurrentMenu is already null.
    int MenuWindows() const {
        int count = 0;
        for (HWND hwnd : desk.Windows()) {
            const auto desc = desk.Describe(hwnd);
            if (desc && desc->className == u"DuiMenuWnd" && IsWindowVisible(hwnd))
                ++count;
        }
        return count;
    }
    void Select(long from, long to) { field->SetSel(from, to); }

    // Declared before the window, so the desktop is there when the window is built and is
    // destroyed after it.
    headless::Desktop desk;
    EditWindow window;
    CRichEditUI* field = nullptr;
};

TEST_F(RichEditMenuTest, TheMenuMarkupIsHeldExactly) {
    // Counted in UTF-16 code units. Together with both ends and the spacing in the middle, the
    // length catches a changed blank that would not alter how the menu looks.
    EXPECT_EQ(kRichEditMenuMarkup.size(), 828u);
    EXPECT_EQ(kRichEditMenuMarkup.substr(0, 38), u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    EXPECT_NE(kRichEditMenuMarkup.find(u"text=\"撤销\"    />        <MenuElement"),
              std::u16string_view::npos);
    EXPECT_EQ(kRichEditMenuMarkup.substr(kRichEditMenuMarkup.size() - 16), u"</Menu></Window>");
}

TEST_F(RichEditMenuTest, TypingChineseEmojiAndLineBreaksGivesCrLfText) {
    desk.Type(u"二维码");
    desk.Type(u"\r");
    desk.Type(u"😀x");
    // Removes the x alone; the emoji before it, two code units, stays whole.
    desk.Type(u"\b");
    desk.Type(u"\r");
    desk.Type(u"末");
    EXPECT_EQ(field->GetText(), u"二维码\r\n😀\r\n末");
    // Ctrl+Enter types LF, which makes a line break too.
    desk.Type(u"\n");
    EXPECT_EQ(field->GetText(), u"二维码\r\n😀\r\n末\r\n");
}

TEST_F(RichEditMenuTest, TheMenuOpensAtTheMouseWithItsSixItems) {
    CMenuWnd* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetTargetField(), field);
    ASSERT_EQ(menu->GetMenuUI()->GetCount(), 6);
    const HWND hwnd = menu->GetHWND();
    // An owned window stays above its owner and is destroyed along with it.
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), window.GetHWND());
    const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    EXPECT_NE(style & WS_POPUP, 0u);
    EXPECT_EQ(exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    RECT r{};
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, FieldPoint().x);
    EXPECT_EQ(r.top, FieldPoint().y);
    // Six items of 30 pixels each, with nothing added for a border.
    EXPECT_EQ(r.bottom - r.top, 6 * 30);
    EXPECT_GT(r.right - r.left, 80);
    EXPECT_EQ(desk.Focus(), hwnd);
}

TEST_F(RichEditMenuTest, TheMenuKeyAndShiftF10OpenTheMenuAtTheCaret) {
    desk.Type(u"abc");
    const auto pressMenuKey = [&] { desk.Press(VK_APPS); };
    const auto pressShiftF10 = [&] {
        desk.KeyDown(VK_SHIFT);
        desk.Press(VK_F10);
        desk.KeyUp(VK_SHIFT);
    };
    for (const auto& open :
         {std::function<void()>(pressMenuKey), std::function<void()>(pressShiftF10)}) {
        desk.MoveMouse({5, 5}); // far from the caret: the mouse plays no part
        open();
        CMenuWnd* menu = CMenuWnd::GetCurrentMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetTargetField(), field);
        EXPECT_EQ(menu->GetMenuUI()->GetCount(), 6);
        RECT r{};
        GetWindowRect(menu->GetHWND(), &r);
        // Just below the caret, after the three letters at the field's top left.
        POINT fieldOrigin{field->GetPos().left, field->GetPos().top};
        ClientToScreen(window.GetHWND(), &fieldOrigin);
        // The caret's exact place depends on the font, so the bounds are loose: wide enough for
        // three letters, yet near the field's top left corner.
        EXPECT_GT(r.left, fieldOrigin.x + 5);
        EXPECT_LT(r.left, fieldOrigin.x + 60);
        EXPECT_GT(r.top, fieldOrigin.y + 5);
        EXPECT_LT(r.top, fieldOrigin.y + 40);
        // Closes the menu so that the second way of opening starts from the same state.
        desk.Press(VK_ESCAPE);
        EXPECT_EQ(MenuWindows(), 0);
    }
    // The menu keys themselves must leave no character in the field.
    EXPECT_EQ(field->GetText(), u"abc");
}

TEST_F(RichEditMenuTest, TheMenuStaysInsideTheWorkArea) {
    // The monitor is 800 high but its work area ends at 420, so a menu held only to the monitor
    // would fail here.
    desk.SetMonitors({{{0, 0, 1280, 800}, {0, 0, 1280, 420}, true}});
    // Near the bottom of the field: the menu's 180 pixels would reach below the work area.
    POINT low{20, field->GetPos().bottom - 10};
    ClientToScreen(window.GetHWND(), &low);
    desk.RightClick(low);
    CMenuWnd* menu = CMenuWnd::GetCurrentMenu();
    ASSERT_NE(menu, nullptr);
    RECT r{};
    GetWindowRect(menu->GetHWND(), &r);
    EXPECT_EQ(r.left, low.x);
    // The menu is moved up just as far as needed. From a click at 350 it would end at 530; it ends
    // at 420 and so starts at 240, above the mouse.
    EXPECT_EQ(r.bottom, 420);
}

TEST_F(RichEditMenuTest, EachCommandActsOnTheField) {
    struct Case {
        std::u16string_view item;
        std::u16string_view text;
        long from, to;
        std::u16string_view textAfter;
        std::u16string_view clipboardAfter;
        CHARRANGE selection;
    };
    // A line break is one position in a selection but two characters in the text. From 2 to 5
    // covers c, the break and d, and selecting all of "abc\r\ndef" ends at 3 + 1 + 3 = 7. Pasting
    // the six characters of "[clip]" at 1 leaves the caret at 7.
    const Case cases[] = {
        {u"richedit_cut", u"abc\r\ndef", 2, 5, u"abef", u"c\r\nd", {2, 2}},
        {u"richedit_copy", u"abc\r\ndef", 2, 5, u"abc\r\ndef", u"c\r\nd", {2, 5}},
        {u"richedit_paste", u"abcdef", 1, 3, u"a[clip]def", u"[clip]", {7, 7}},
        {u"richedit_selall", u"abc\r\ndef", 1, 1, u"abc\r\ndef", u"[clip]", {0, 7}},
        {u"richedit_copyall", u"abc\r\ndef", 1, 1, u"abc\r\ndef", u"abc\r\ndef", {0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item.begin(), c.item.end()));
        // Set anew for each case, so a command that should leave the clipboard alone is not judged
        // by what an earlier copy put there.
        desk.SetForeignClipboardText(u"[clip]");
        field->SetText(c.text);
        Select(c.from, c.to);
        Choose(c.item);
        EXPECT_EQ(field->GetText(), c.textAfter);
        EXPECT_EQ(desk.ClipboardText(), std::u16string(c.clipboardAfter));
        EXPECT_EQ(field->GetSel().cpMin, c.selection.cpMin);
        EXPECT_EQ(field->GetSel().cpMax, c.selection.cpMax);
        EXPECT_EQ(CMenuWnd::GetCurrentMenu(), nullptr);
        EXPECT_EQ(MenuWindows(), 0);
    }
}

TEST_F(RichEditMenuTest, UndoAfterTypingAndAfterPasteRestoresTheText) {
    field->SetText(u"start");
    desk.Type(u" typed words");
    desk.SetForeignClipboardText(u"pasted");
    Choose(u"richedit_paste");
    EXPECT_EQ(field->GetText(), u"start typed wordspasted");
    Choose(u"richedit_undo");
    EXPECT_EQ(field->GetText(), u"start typed words");
    // The typed run goes as one step.
    Choose(u"richedit_undo");
    EXPECT_EQ(field->GetText(), u"start");
    // The starting text came from SetText and not from typing, so there is no step left and the
    // text stays.
    Choose(u"richedit_undo");
    EXPECT_EQ(field->GetText(), u"start");
}

TEST_F(RichEditMenuTest, EscapeOrAClickElsewhereDismissesAndChangesNothing) {
    field->SetText(u"keep me");
    Select(0, 4);
    desk.SetForeignClipboardText(u"clip");
    // Checks text, selection and clipboard together, because a command run by mistake could change
    // any one of them: cut would take "keep" out of the text, copy would replace "clip".
    auto unchanged = [&] {
        EXPECT_EQ(MenuWindows(), 0);
        EXPECT_EQ(CMenuWnd::GetCurrentMenu(), nullptr);
        EXPECT_EQ(field->GetText(), u"keep me");
        EXPECT_EQ(field->GetSelText(), u"keep");
        EXPECT_EQ(desk.ClipboardText(), u"clip");
    };
    ASSERT_NE(OpenMenu(), nullptr);
    desk.Press(VK_ESCAPE);
    unchanged();

    // A click on the window beside the menu: the left end of the button.
    ASSERT_NE(OpenMenu(), nullptr);
    const RECT& other = window.Find(u"other")->GetPos();
    // The menu hangs down from the field's centre and covers part of the button, so the point has
    // to lie well to the left of that centre.
    POINT beside{other.left + 5, (other.top + other.bottom) / 2};
    ClientToScreen(window.GetHWND(), &beside);
    desk.Click(beside);
    unchanged();

    // Another program takes the focus.
    ASSERT_NE(OpenMenu(), nullptr);
    desk.Run([] { host::FocusChangedOutside(nullptr); });
    unchanged();
}

TEST_F(RichEditMenuTest, TheKeyboardGoesBackToTheFieldWhenTheMenuCloses) {
    ASSERT_NE(OpenMenu(), nullptr);
    desk.Press(VK_ESCAPE);
    // The field has no window of its own; the focus returns to the window around it, and the
    // typing below shows that the field gets the keys.
    EXPECT_EQ(desk.Focus(), window.GetHWND());
    desk.Type(u"typed");
    EXPECT_EQ(field->GetText(), u"typed");
    Choose(u"richedit_selall");
    // Replaces the whole text, which works only if both the selection and the keyboard survived
    // the menu's closing.
    desk.Type(u"x");
    EXPECT_EQ(field->GetText(), u"x");
}

TEST_F(RichEditMenuTest, ARightClickWhileAMenuIsOpenOpensANewOne) {
    CMenuWnd* first = OpenMenu();
    ASSERT_NE(first, nullptr);
    // The handle can still be asked about after the menu has closed, when the object may be gone.
    const HWND firstWindow = first->GetHWND();
    // Up and left of the first menu, which starts at the click.
    CMenuWnd* second = OpenMenu(POINT{FieldPoint().x - 40, FieldPoint().y - 40});
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_EQ(MenuWindows(), 1);
    EXPECT_EQ(second->GetTargetField(), field);
    // The new menu works.
    field->SetText(u"abc");
    desk.Click(ItemPoint(second, u"richedit_selall"));
    EXPECT_EQ(field->GetSel().cpMax, 3);
}

TEST_F(RichEditMenuTest, ARightClickWhileASelectionDragHoldsTheMouseOpensNone) {
    field->SetText(u"some text to select");
    desk.MouseDown(FieldPoint());
    desk.MoveMouse(POINT{FieldPoint().x + 20, FieldPoint().y});
    // Without the capture the right click below would be an ordinary one, and the test would not
    // reach the case it is about.
    ASSERT_TRUE(field->HoldsCapture());
    desk.RightClick(FieldPoint());
    EXPECT_EQ(MenuWindows(), 0);
    EXPECT_EQ(CMenuWnd::GetCurrentMenu(), nullptr);
    desk.MouseUp(FieldPoint());
    EXPECT_FALSE(field->HoldsCapture());
    EXPECT_NE(OpenMenu(), nullptr);
}

TEST_F(RichEditMenuTest, AFieldThatTakesNoMouseOrIsDisabledOpensNoMenu) {
    field->SetEnabled(false);
    EXPECT_EQ(OpenMenu(), nullptr);
    // Enabled again before the mouse is switched off, so that each refusal has a single cause.
    field->SetEnabled(true);
    field->SetMouseEnabled(false);
    EXPECT_EQ(OpenMenu(), nullptr);
    field->SetMouseEnabled(true);
    EXPECT_NE(OpenMenu(), nullptr);
}

TEST_F(RichEditMenuTest, AMenuCommandWithoutACurrentMenuDoesNothing) {
    field->SetText(u"abc");
    CMenuWnd* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // The menu stays open but has lost its field, so the chosen command finds nothing to act on.
    menu->SetTargetField(nullptr);
    desk.Click(ItemPoint(menu, u"richedit_selall"));
    // Equal ends mean an empty selection; a working command would have selected 0 to 3.
    EXPECT_EQ(field->GetSel().cpMin, field->GetSel().cpMax);
    // Posted after the menu is gone.
    PostMessageW(window.GetHWND(), WM_MENU_ITEM_CHOSEN, 0, 0);
    // The message was only posted, so the desktop gets a turn to deliver it before the check.
    desk.Run([] {});
    EXPECT_EQ(field->GetSel().cpMin, field->GetSel().cpMax);
}

TEST_F(RichEditMenuTest, TheItemUnderTheMouseIsDrawnSelected) {
    CMenuWnd* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    const POINT copy = ItemPoint(menu, u"richedit_copy");
    desk.MoveMouse(copy);
    ASSERT_NE(menu->GetMenuUI()->GetHotItem(), nullptr);
    EXPECT_EQ(menu->GetMenuUI()->GetHotItem()->GetName(), u"richedit_copy");
    // Gives the menu time to draw itself with the new hot item before its picture is taken.
    desk.Advance(std::chrono::milliseconds(20));
    const headless::Frame frame = desk.Frame(menu->GetHWND());
    RECT r{};
    GetWindowRect(menu->GetHWND(), &r);
    // Left of the indented text: the selected item's colour; the item above stays white.
    EXPECT_EQ(frame.Pixel(5, copy.y - r.top), 0xFFE2E2E2u);
    // One item height further up, which is the same spot in the item above.
    EXPECT_EQ(frame.Pixel(5, copy.y - r.top - 30), 0xFFFFFFFFu);
}

TEST_F(RichEditMenuTest, TheArrowKeysAndEnterChooseAnItem) {
    field->SetText(u"all of it");
    ASSERT_NE(OpenMenu(), nullptr);
    // Up from none wraps to the last item, once more to "全选".
    desk.Press(VK_UP);
    desk.Press(VK_UP);
    desk.Press(VK_RETURN);
    EXPECT_EQ(CMenuWnd::GetChosenItemName(), u"richedit_selall");
    // "all of it" has nine characters, so the selection reaches its end.
    EXPECT_EQ(field->GetSel().cpMax, 9);
    EXPECT_EQ(MenuWindows(), 0);
    ASSERT_NE(OpenMenu(), nullptr);
    desk.Press(VK_LEFT);
    EXPECT_EQ(MenuWindows(), 0);
}

TEST_F(RichEditMenuTest, TheShadowSurroundsTheMenuWhenItsImageLoads) {
    ASSERT_NE(OpenMenu(), nullptr);
    EXPECT_EQ(desk.FindWindow(u"DuiShadowWnd"), nullptr); // no skin image here
    CMenuWnd::CloseAllMenus(false);
    desk.Run([] {});

    const auto folder = std::filesystem::temp_directory_path() / "vellora-menu-shadow";
    std::filesystem::create_directories(folder / "com");
    // Four bytes for each of 40 by 40 pixels, which makes a row 160 bytes long, the last number
    // given to the encoder.
    std::vector<std::uint8_t> pixels(40 * 40 * 4, 0x40);
    const auto png = win32::pixels::EncodePng({pixels.data(), 40, 40, 160});
    ASSERT_TRUE(png.has_value());
    std::ofstream(folder / "com" / "shadow.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    // Set between the two menus, so the same right click now finds com/shadow.png below this
    // folder.
    CPaintManagerUI::SetResourcePath(Utf8ToUtf16((folder.string() + "/")));

    CMenuWnd* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    const HWND shadow = desk.FindWindow(u"DuiShadowWnd");
    ASSERT_NE(shadow, nullptr);
    RECT m{}, s{};
    GetWindowRect(menu->GetHWND(), &m);
    GetWindowRect(shadow, &s);
    // The shadow reaches past the menu by 13 at each side, 5 above and 20 below: a menu from 230
    // to 410 has a shadow from 225 to 430.
    EXPECT_EQ(s.left, m.left - 13);
    EXPECT_EQ(s.top, m.top - 5);
    EXPECT_EQ(s.right, m.right + 13);
    EXPECT_EQ(s.bottom, m.bottom + 20);
    // It takes no clicks: the one beside the menu reaches the window below.
    EXPECT_EQ(WindowFromPoint(POINT{m.left - 5, m.top + 10}), window.GetHWND());
    CMenuWnd::CloseAllMenus(false);
    desk.Run([] {});
    // Nothing here closes the shadow directly; it has to go with its menu.
    EXPECT_FALSE(IsWindow(shadow));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace DuiLib
