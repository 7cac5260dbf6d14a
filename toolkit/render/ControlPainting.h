// The common parts of a control's painting that follow from its colours alone: the background
// by state and the border.
#pragma once

#include "toolkit/render/ImageCache.h"
#include "toolkit/render/RenderTarget.h"

#include "platform/win32.h"

namespace DuiLib {

struct BackgroundColours {
    win32::DWORD colour = 0;  // "bkcolor"
    win32::DWORD colour2 = 0; // "bkcolor2": gradient from colour at the top
    win32::DWORD colour3 = 0; // "bkcolor3": with colour2, the lower half's end
    win32::DWORD hot = 0;     // "hotbkcolor": under the mouse
    win32::DWORD pushed = 0;  // "pushedbkcolor": pressed (buttons)
};

enum class ControlState { kNormal, kHot, kPushed };

// A state colour that is not 0 replaces the rest; else bkcolor 0 paints nothing, with bkcolor2 a
// gradient is painted (16 steps, or 8 + 8 with bkcolor3), otherwise bkcolor fills.
void PaintBackground(RenderTarget& target, const win32::RECT& rect,
                     const BackgroundColours& colours, ControlState state);

// Draws the descriptor's image for a control, loading it into images when it is not kept yet.
// An image that cannot be loaded draws nothing (and is not tried again until its descriptor is
// set anew, see ImageCache::ForgetFailure). False when nothing was drawn.
bool PaintImage(RenderTarget& target, ImageCache& images, const ImageCache::Loader& loader,
                const ImageDescriptor& descriptor, const win32::RECT& control);

struct BorderStyle {
    win32::DWORD colour = 0;      // "bordercolor"
    win32::DWORD focusColour = 0; // "focusbordercolor"
    win32::RECT widths{};         // "bordersize", per side
    int penStyle = kPenSolid;     // "borderstyle"
    win32::SIZE round{};          // "borderround"
};

// Drawn when a width is above 0 and the colour in use (the focus colour while focused, when set)
// is not 0.
void PaintBorder(RenderTarget& target, const win32::RECT& rect, const BorderStyle& border,
                 bool focused);

} // namespace DuiLib
