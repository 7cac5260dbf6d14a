// The markup's number, rectangle and colour syntaxes as the render engine reads them.
#pragma once

#include "platform/win32.h"

#include <string_view>

namespace DuiLib::render {

// Decimal with optional sign, read as far as it goes; *rest is what follows. No digits: 0.
int ParseInteger(std::u16string_view text, std::u16string_view* rest = nullptr);
// left,top,right,bottom: after each number exactly one character is skipped.
win32::RECT ParseRect(std::u16string_view text);
// #AARRGGBB, AARRGGBB or 0xAARRGGBB, leading blanks allowed.
win32::DWORD ParseColour(std::u16string_view text);

} // namespace DuiLib::render
