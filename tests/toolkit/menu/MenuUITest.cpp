// The menu controls as menu markup builds them: their attributes, size, hot item and choice.
#include "toolkit/menu/MenuUI.h"
#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/menu/MenuElementUI.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/window/DialogBuilderCallback.h"
#include "toolkit/window/NotifyUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;

// The builder hook of a menu window.
class MenuControls : public IDialogBuilderCallback {
public:
    // The caller owns the new control. Names other than these two get null, meaning this hook has
    // nothing to build for them.
    std::unique_ptr<CControlUI> CreateCustomControl(std::u16string_view name) override {
        if (name == u"Menu")
            return std::make_unique<CMenuUI>();
        if (name == u"MenuElement")
            return std::make_unique<CMenuElementUI>();
        return nullptr;
    }
};

class Notifications : public INotifyUI {
public:
    void ReceiveNotification(TNotifyUI& msg) override {
        // Other notification types are ignored. The name is copied, so the record does not depend
        // on the sender staying alive.
        if (msg.type == CMenuElementUI::kChosenNotification && msg.sender != nullptr)
            chosen.push_back(msg.sender->GetName());
    }
    std::vector<std::u16string> chosen;
};

// Wraps the fragment in a Window element and hands the caller the menu built from it, or null if
// parsing failed or the root is not a menu.
std::unique_ptr<CMenuUI> Build(std::u16string_view markup) {
    MenuControls hook;
    CDialogBuilder builder;
    const std::u16string document = u"<Window>" + std::u16string(markup) + u"</Window>";
    std::unique_ptr<CControlUI> root =
        builder.Create(CDialogBuilder::Source::Markup(document), &hook);
    // The cast also gives null for a null root. Checking before release() lets root free a control
    // of the wrong type; past this point the static_cast is known to fit.
    if (dynamic_cast<CMenuUI*>(root.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<CMenuUI>(static_cast<CMenuUI*>(root.release()));
}

TEST(MenuUITest, MenuAttributesSetTheItemLook) {
    const auto menu = Build(
        u"<Menu font=\"1\" inset=\"2,3,4,5\" itemtextpadding=\"30,0,0,0\" "
        u"itemselectedbkcolor=\"0xFFE2E2E2\" itemtextcolor=\"#FF102030\">"
        u"<MenuElement name=\"a\" text=\"x\"/><MenuElement name=\"b\" height=\"22\"/></Menu>");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetItemFont(), 1);
    EXPECT_EQ(menu->GetItemTextPadding().left, 30);
    // The two colours are written differently in the markup, with 0x and with #, and both are read
    // as ARGB.
    EXPECT_EQ(menu->GetItemSelectedBkColor(), 0xFFE2E2E2u);
    EXPECT_EQ(menu->GetItemTextColor(), 0xFF102030u);
    // Items are 30 pixels high unless they say otherwise; the inset comes on top.
    EXPECT_EQ(menu->EstimateMenuSize().cy, 30 + 22 + 3 + 5);
    // The least width of 80 plus the left inset 2 and right inset 4 gives 86. It is a lower bound
    // because wider text may push it up.
    EXPECT_GE(menu->EstimateMenuSize().cx, 80 + 2 + 4);
}

TEST(MenuUITest, TheWidestItemSetsTheWidth) {
    const auto narrow =
        Build(u"<Menu itemtextpadding=\"30,0,0,0\"><MenuElement text=\"短\"/></Menu>");
    const auto wide =
        Build(u"<Menu itemtextpadding=\"30,0,0,0\"><MenuElement text=\"短\"/>"
              u"<MenuElement text=\"a much longer item text than the others\"/></Menu>");
    ASSERT_NE(narrow, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(narrow->EstimateMenuSize().cx, 80); // the least width
    EXPECT_GT(wide->EstimateMenuSize().cx, 200);
}

TEST(MenuUITest, ArrowsMoveTheHotItemOverEnabledItemsAndWrap) {
    const auto menu =
        Build(u"<Menu><MenuElement name=\"a\"/><MenuElement name=\"b\" enabled=\"false\"/>"
              u"<MenuElement name=\"c\"/><MenuElement name=\"d\" visible=\"false\"/></Menu>");
    ASSERT_NE(menu, nullptr);
    std::vector<std::u16string> seen;
    // With no hot item yet, the first step lands on a. The next skips disabled b to reach c, and
    // the third passes hidden d and wraps to a. Stepping back wraps to c, then skips b again to a.
    for (const int step : {1, 1, 1, -1, -1}) {
        menu->MoveHotItem(step);
        seen.push_back(menu->GetHotItem()->GetName());
    }
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"a", u"c", u"a", u"c", u"a"}));
}

TEST(MenuUITest, APressAndReleaseOnAnItemChoosesItUnlessItHoldsItems) {
    CPaintManagerUI manager;
    Notifications notes;
    manager.AddNotifier(&notes);
    auto menu =
        Build(u"<Menu><MenuElement name=\"plain\"/>"
              u"<MenuElement name=\"parent\"><MenuElement name=\"child\"/></MenuElement></Menu>");
    ASSERT_NE(menu, nullptr);
    // AttachDialog takes the menu over and leaves the unique_ptr empty, so the plain pointer is
    // kept for the calls below.
    CMenuUI* list = menu.get();
    manager.AttachDialog(std::move(menu));
    // Two rows of 30 pixels fill the 60: y = 10 lies in the first item and y = 45 in the second.
    list->SetPos(RECT{0, 0, 100, 60});
    // Both events go straight to the item, bypassing the manager's hit test, so a release
    // elsewhere still reaches the item that was pressed.
    auto click = [](CControlUI* item, POINT down, POINT up) {
        TEventUI press{UiEvent::ButtonDown, item};
        press.mouse = down;
        item->DoEvent(press);
        TEventUI release{UiEvent::ButtonUp, item};
        release.mouse = up;
        item->DoEvent(release);
    };
    click(list->GetItemAt(0), POINT{10, 10}, POINT{10, 10});
    click(list->GetItemAt(0), POINT{10, 10}, POINT{10, 45}); // released elsewhere
    click(list->GetItemAt(1), POINT{10, 45}, POINT{10, 45});
    EXPECT_EQ(notes.chosen, std::vector<std::u16string>{u"plain"});
    // notes is declared after the manager and so destroyed before it; unregistering keeps the
    // manager from holding a dangling pointer.
    manager.RemoveNotifier(&notes);
}

} // namespace
} // namespace DuiLib
