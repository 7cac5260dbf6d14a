// The right-click menu of rich-edit fields, opened by the window base.
#pragma once

#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/window/NotifyUI.h"

namespace DuiLib {

// Opens the menu at the mouse for the field that sent "rbtn_richedit".
void OpenRichEditMenu(TNotifyUI& msg, CPaintManagerUI& paintManager);
// Carries out the item chosen last on the field of the current menu; nothing without one.
void RunChosenRichEditCommand();

} // namespace DuiLib
