// The background by state and the border of a control.
#include "toolkit/render/ControlPainting.h"

#include <algorithm>

namespace DuiLib {

// Draws a control's background, image and border. The three functions share no state: each takes
// its style and rectangle from the caller, decides whether there is anything to draw, and hands
// the chosen colours or image to the RenderTarget. A colour of 0 means "not set" in both the
// background and the border.
void PaintBackground(RenderTarget& target, const win32::RECT& rect,
                     const BackgroundColours& colours, ControlState state) {
    if (state == ControlState::kPushed && colours.pushed != 0) {
        target.FillRect(rect, colours.pushed);
        return;
    }
    if (state == ControlState::kHot && colours.hot != 0) {
        target.FillRect(rect, colours.hot);
        return;
    }
    if (colours.colour == 0) {
        return;
    }
    // colour3 is looked at only once colour2 is set, so colour3 on its own still gives a plain
    // fill.
    if (colours.colour2 == 0) {
        target.FillRect(rect, colours.colour);
    } else if (colours.colour3 == 0) {
        target.FillGradient(rect, colours.colour, colours.colour2);
    } else {
        target.FillGradient(rect, colours.colour, colours.colour2, colours.colour3);
    }
}

bool PaintImage(RenderTarget& target, ImageCache& images, const ImageCache::Loader& loader,
                const ImageDescriptor& descriptor, const win32::RECT& control) {
    const CachedImage* image = images.GetOrLoad(descriptor, loader);
    if (image == nullptr) {
        return false;
    }
    return target.DrawImage(ViewOf(*image), descriptor, control);
}

void PaintBorder(RenderTarget& target, const win32::RECT& rect, const BorderStyle& border,
                 bool focused) {
    const win32::RECT& w = border.widths;
    // One positive side is enough to go on: widths 0, 0, 0, 2 draw a bottom line only.
    if (w.left <= 0 && w.top <= 0 && w.right <= 0 && w.bottom <= 0) {
        return;
    }
    const win32::DWORD colour =
        focused && border.focusColour != 0 ? border.focusColour : border.colour;
    // A skin that sets only a focus colour shows no border while the control is not focused.
    if (colour == 0) {
        return;
    }
    // Negative sides count as 0, so -1, 2, 0, 2 becomes 0, 2, 0, 2.
    const win32::RECT widths{std::max(w.left, 0), std::max(w.top, 0), std::max(w.right, 0),
                             std::max(w.bottom, 0)};
    target.DrawBorder(rect, widths, colour, border.penStyle, border.round);
}

} // namespace DuiLib
