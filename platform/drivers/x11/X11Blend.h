// Layered windows where no compositor runs: their pixels blended over what lay beneath them.
#pragma once

#include "platform/Driver.h"

#include <cstdint>
#include <vector>

namespace win32::x11 {

// What lay on the screen under a window: width x height pixels 0x00RRGGBB, top-down.
struct Backdrop {
    RECT bounds{}; // screen coordinates
    std::vector<std::uint32_t> pixels;

    int Width() const { return bounds.right - bounds.left; }
    int Height() const { return bounds.bottom - bounds.top; }
    bool Empty() const { return pixels.empty(); }
};

// The area of a window's premultiplied pixels drawn over its backdrop, as opaque 0xFFRRGGBB
// rows of the area's width. Parts outside the backdrop are drawn over black.
std::vector<std::uint32_t> BlendOver(const PixelView& pixels, const RECT& area,
                                     const Backdrop& backdrop);

// Where the window covered the screen in old, the screen shows the window itself: that part
// of the new backdrop comes from the old one.
void KeepCovered(Backdrop& fresh, const Backdrop& old);

} // namespace win32::x11
