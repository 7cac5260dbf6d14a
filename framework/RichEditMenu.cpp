// The right-click menu of rich-edit fields: opening it for a field, and carrying out the chosen
// command on the field that the current menu serves.
#include "framework/RichEditMenu.h"

#include "framework/MenuWnd.h"
#include "framework/RichEditMenuMarkup.h"

#include "toolkit/controls/RichEditUI.h"

namespace DuiLib {

using namespace win32;

namespace {

// The alignment the window base asks for: neither right nor bottom.
constexpr DWORD kMenuAlignment = 6;

void SelectAll(CRichEditUI& field) {
    // The range 0 to -1 is the rich-edit convention for the whole text, so the length need not be
    // known.
    CHARRANGE all{0, -1};
    field.TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
}

void RunUndo(CRichEditUI& field) {
    if (field.HasTextServices())
        field.TxSendMessage(EM_UNDO, 0, 0);
}
void RunCut(CRichEditUI& field) {
    field.TxSendMessage(WM_CUT, 0, 0);
}
void RunCopy(CRichEditUI& field) {
    field.TxSendMessage(WM_COPY, 0, 0);
}
void RunPaste(CRichEditUI& field) {
    field.TxSendMessage(WM_PASTE, 0, 0);
}
void RunCopyAll(CRichEditUI& field) {
    // The selection must come first, because WM_COPY takes only what is selected. The whole text
    // stays selected afterwards.
    SelectAll(field);
    RunCopy(field);
}

// Ties a menu item's name to its action. The name must equal the one in the menu markup exactly,
// or choosing the item does nothing.
struct MenuCommand {
    std::u16string_view item;
    void (*run)(CRichEditUI&);
};

constexpr MenuCommand kCommands[] = {
    {u"richedit_undo", RunUndo},     {u"richedit_cut", RunCut},
    {u"richedit_copy", RunCopy},     {u"richedit_paste", RunPaste},
    {u"richedit_selall", SelectAll}, {u"richedit_copyall", RunCopyAll},
};

} // namespace

void OpenRichEditMenu(TNotifyUI& msg, CPaintManagerUI& paintManager) {
    if (msg.sender == nullptr)
        return;
    POINT point{0, 0};
    // In this case lParam carries client coordinates, which are converted because the menu is
    // placed in screen coordinates. Otherwise the mouse position is used, already in screen
    // coordinates.
    if (msg.wParam == CRichEditUI::kMenuAtCaret) {
        point = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ClientToScreen(paintManager.GetPaintWindow(), &point);
    } else {
        GetCursorPos(&point);
    }
    CMenuWnd* menu = CMenuWnd::CreateMenu(nullptr, kRichEditMenuMarkup, point, &paintManager,
                                          nullptr, kMenuAlignment);
    if (menu == nullptr)
        return;
    // A sender that is not a rich edit leaves the target null, and HandleMenuCommand then ignores
    // the choice.
    menu->SetTargetField(dynamic_cast<CRichEditUI*>(msg.sender));
    menu->ResizeMenu(POINT{0, 0});
}

void RunChosenRichEditCommand() {
    const UiString chosen = CMenuWnd::GetChosenItemName();
    for (const MenuCommand& command : kCommands) {
        if (chosen != command.item)
            continue;
        CMenuWnd* menu = CMenuWnd::GetCurrentMenu();
        if (menu != nullptr && menu->GetTargetField() != nullptr)
            command.run(*menu->GetTargetField());
        break;
    }
}

} // namespace DuiLib
