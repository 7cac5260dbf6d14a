// The popup menu window: built from menu markup, sized for its items within the work area,
// shown at a point, and closed when an item is chosen or the menu is dismissed.
#pragma once

#include "framework/WindowImplBase.h"

#include "toolkit/menu/MenuUI.h"
#include "toolkit/menu/ShadowUI.h"

#include <map>
#include <string_view>

namespace DuiLib {

class CMenuElementUI;
class CRichEditUI;

// Alignment of a menu to its creation point: the point is the menu's top-left corner unless
// right or bottom alignment asks for its right or bottom edge there.
enum MenuAlignment : win32::DWORD {
    kMenuAlignLeft = 1u << 1,
    kMenuAlignTop = 1u << 2,
    kMenuAlignRight = 1u << 3,
    kMenuAlignBottom = 1u << 4,
};

// Check marks by item name, for menus with check items.
using MenuCheckTable = std::map<UiString, bool, std::less<>>;

class CMenuWnd : public WindowImplBase {
public:
    // Opens a menu owned by the main paint manager's window, which receives
    // WM_MENU_ITEM_CHOSEN. The new menu becomes the current menu. The menu deletes itself once
    // its window is destroyed; null when the window cannot be made.
    static CMenuWnd* CreateMenu(CMenuElementUI* ownerItem, std::u16string_view markup,
                                win32::POINT point, CPaintManagerUI* mainPaintManager,
                                MenuCheckTable* checks = nullptr,
                                win32::DWORD alignment = kMenuAlignLeft | kMenuAlignTop);

    // The menu made last, until any menu window is finally destroyed.
    static CMenuWnd* GetCurrentMenu();
    // The name of the item chosen last.
    static const UiString& GetChosenItemName();
    // Tells every open menu to close; with chosen, as after a choice (WM_CLOSE code 1).
    static void CloseAllMenus(bool chosen);
    static bool IsOpenMenu(win32::HWND hwnd);

    CRichEditUI* GetTargetField() const { return m_targetField; }
    void SetTargetField(CRichEditUI* field) { m_targetField = field; }
    CMenuUI* GetMenuUI() const { return m_menu; }

    // Sizes the menu for its items within the work area of its monitor and places it at the
    // point, or at the creation point when the point is (0, 0); brings it to the foreground.
    void ResizeMenu(win32::POINT point = {});
    // Chooses an item as a click on it does.
    void ChooseItem(CMenuElementUI* item);

    std::u16string WindowClassName() const override { return u"DuiMenuWnd"; }
    UiString SkinFolder() const override { return {}; }
    UiString SkinFile() const override { return {}; }
    int SkinSource() const override { return FromFolder; }

    // Only creation, size, focus, keys and destruction have handlers of a menu's own.
    std::span<const MessageRoute> MessageRoutes() const override;
    void AfterDestroy(win32::HWND hwnd) override;
    win32::LRESULT HandleCreate(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                bool& handled) override;
    win32::LRESULT HandleSize(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                              bool& handled) override;
    win32::LRESULT HandleKillFocus(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                   bool& handled) override;
    win32::LRESULT HandleKeyDown(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                 bool& handled) override;
    win32::LRESULT HandleDestroy(win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam,
                                 bool& handled) override;
    void ReceiveNotification(TNotifyUI& msg) override;
    std::unique_ptr<CControlUI> CreateCustomControl(std::u16string_view className) override;

private:
    CMenuWnd(CMenuElementUI* ownerItem, std::u16string_view markup, win32::POINT point,
             CPaintManagerUI* mainPaintManager, MenuCheckTable* checks, win32::DWORD alignment);
    ~CMenuWnd() override;
    bool HandleMenuKey(win32::WPARAM key);

    UiString m_markup;
    win32::POINT m_point;
    CPaintManagerUI* m_mainPaintManager;
    MenuCheckTable* m_checks;
    win32::DWORD m_alignment;
    CRichEditUI* m_targetField = nullptr;
    CMenuUI* m_menu = nullptr;
    CShadowUI m_shadow;
    bool m_closing = false;
};

} // namespace DuiLib
