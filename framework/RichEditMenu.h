// The right-click menu of rich-edit fields, opened by the window base.
#pragma once

#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/window/NotifyUI.h"

namespace DuiLib {

// Opens the menu at the mouse for the field that sent "rbtn_richedit".
void OpenRichEditMenu(TNotifyUI& msg, CPaintManagerUI& paintManager);

} // namespace DuiLib
