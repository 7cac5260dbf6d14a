// A captured screen or a loaded picture as rows of pixels, handed to the code finder.
#pragma once

#include <cstdint>
#include <memory>

// Byte order of each pixel in memory. Pixels with alpha count as laid over white, as a picture
// with a transparent background is meant to be seen.
enum class PixelLayout { Lum, Bgrx, Xrgb, Rgba, PremultipliedBgra };

struct ScreenImage {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next (negative for rows bottom up)
    PixelLayout layout = PixelLayout::Lum;
    std::shared_ptr<const void> owner; // keeps the pixels alive
};
