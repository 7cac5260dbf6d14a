// Grey images for the code readers: taken from screen pixels, inverted and rescaled.
#pragma once

#include "decoder/ScreenImage.h"

#include <cstdint>
#include <vector>

struct LumImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height, rows top down

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The luminance of every pixel (ITU-R BT.601 weights).
LumImage ToLum(const ScreenImage& screen);

// Dark for light: light-on-dark codes become the dark-on-light ones the readers expect.
LumImage Inverted(const LumImage& image);

// Each pixel repeated factor times in both directions, so that one-pixel modules get room.
LumImage Enlarged(const LumImage& image, int factor);

// The mean of each factor x factor block: large, blurred codes get sharp edges again.
LumImage Reduced(const LumImage& image, int factor);
