// The program's own layer between the window base and the main window.
#pragma once

#include "framework/WindowImplBase.h"

class Wnd : public DuiLib::WindowImplBase {};
