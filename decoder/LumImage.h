// Grey images for the code readers: taken from screen pixels, cropped, inverted and halved.
#pragma once

#include "decoder/ScreenImage.h"

#include <cstdint>
#include <memory>
#include <vector>

// Leaves new elements as they are: whoever makes an image writes every pixel, and memory the
// process has never touched costs a page fault on its first write, not once more on a second.
template <typename T> struct UninitialisedAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = UninitialisedAllocator<U>; };
    template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// How a code shows: dark modules on light, or light on dark.
enum class Polarity { DarkOnLight, LightOnDark };

// A rectangle of an image, in pixels.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
};

struct LumImage {
    LumImage() = default;
    // An image of the size whose pixels the caller is to write.
    LumImage(int width, int height)
        : width(width), height(height),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> pixels; // rows top down

    bool Empty() const { return width <= 0 || height <= 0; }
    Area Whole() const { return {0, 0, width, height}; }
    const std::uint8_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    std::uint8_t* Row(int y) {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    std::uint8_t At(int x, int y) const { return Row(y)[x]; }
};

// The luminance of every pixel (ITU-R BT.601 weights).
LumImage ToLum(const ScreenImage& screen);

// The same written to out: screen.width bytes a row, the rows one after another.
void WriteLum(const ScreenImage& screen, std::uint8_t* out);

// A copy of the area of the image; LightOnDark: inverted, so that light-on-dark codes become the
// dark-on-light ones the readers expect.
LumImage Cropped(const LumImage& image, const Area& area,
                 Polarity polarity = Polarity::DarkOnLight);

// The area at half the size, each pixel the mean of four: large, blurred codes get sharp edges
// again.
LumImage Halved(const LumImage& image, const Area& area);

// The area at twice the size, the pixels between the original ones their means; LightOnDark:
// inverted. Codes of one or two pixels a module get modules that the readers can measure.
LumImage Doubled(const LumImage& image, const Area& area, Polarity polarity);

// The area with each pixel the median of the 3 x 3 around it (the edges repeated): scattered
// black and white specks go, modules stay.
LumImage Median3x3(const LumImage& image, const Area& area);
