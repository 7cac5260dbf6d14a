// The window-wide hue, saturation and lightness adjustment of images marked "hsl" and of
// controls marked "colorhsl".
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <span>

namespace DuiLib {

struct HslAdjust {
    int hue = 0;          // degrees added to the hue
    int saturation = 100; // percent of the saturation: 0 grey, 100 unchanged, 200 at most double
    int lightness = 100;  // percent: 0 black, 100 unchanged, 200 white

    bool IsNeutral() const { return hue % 360 == 0 && saturation == 100 && lightness == 100; }
};

// An AARRGGBB colour with the adjustment applied; alpha is kept.
win32::DWORD AdjustColourHsl(win32::DWORD colour, const HslAdjust& adjust);

// The adjustment over premultiplied B, G, R, A pixels, in place.
void AdjustPixelsHsl(std::span<std::uint8_t> pixels, const HslAdjust& adjust);

} // namespace DuiLib
