// Placement of pango layouts by DrawText flags, shared by plain and formatted text.
#pragma once

#include <pango/pango.h>

#include "platform/win32.h"

namespace DuiLib::render {

// Wrapping, ellipsis and horizontal alignment of the flags for a rectangle of this size.
void ApplyPlacement(PangoLayout* layout, win32::UINT flags, int width, int height);

// Where to draw the layout in rect: left and top are the layout's origin, right and bottom
// the end of its text.
win32::RECT PlaceLayout(PangoLayout* layout, win32::UINT flags, const win32::RECT& rect);

} // namespace DuiLib::render
