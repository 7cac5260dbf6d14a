// The desktop's scale factor: how many screen pixels a unit of the program's coordinates takes,
// and the conversions between the two.
#pragma once

#include "platform/win32.h"

#include <string_view>

namespace win32::x11 {

// GDK_SCALE when it is a whole number; else the resource database's Xft.dpi against 96 dpi,
// rounded; 1 without either. Always 1 to 4.
int DesktopScale(const char* gdkScale, std::string_view resources);

struct ScreenScale {
    int factor = 1;

    RECT ToScreen(const RECT& units) const;
    POINT ToScreen(POINT units) const;
    // Screen pixels to units: positions round down, so that a point stays in its unit.
    POINT ToUnits(int x, int y) const;
    // The units a screen rectangle touches, its edges rounded outwards.
    RECT UnitsCovering(const RECT& screen) const;
    // A window's place from the screen: its size rounds to the nearest unit, at least one.
    RECT ToUnits(const RECT& screen) const;
};

} // namespace win32::x11
