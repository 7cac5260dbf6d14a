// A quiet zone for a code that has none, as one drawn edge to edge on a plain dark window.
#pragma once

#include "decoder/LumImage.h"

// The code in the area, a plain background about it, in black and white (0 black, 255 white)
// with a white border around the code's bounds: the box of the pixels lighter than halfway
// between the area's darkest and lightest, which a code's outermost rows and columns all hold
// (the light separators of its finder patterns). LightOnDark reads the area inverted. Empty
// where the area is flat.
// `left` and `top` are where the copy's top-left pixel lies in the image.
struct QuietZoned {
    LumImage image;
    int left = 0;
    int top = 0;
};
QuietZoned WithQuietZone(const LumImage& image, const Area& area, Polarity polarity);
