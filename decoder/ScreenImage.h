// A captured screen or a loaded picture as rows of pixels, handed to the code finder.
#pragma once

#include <cstdint>
#include <memory>

// Byte order of each pixel in memory.
enum class PixelLayout { Lum, Bgrx, Xrgb, Rgba };

struct ScreenImage {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // bytes from one row to the next
    PixelLayout layout = PixelLayout::Lum;
    std::shared_ptr<const void> owner; // keeps the pixels alive
};
