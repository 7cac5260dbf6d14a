// Borrowed pixels of a decoded image: top-down rows of B, G, R, A bytes, premultiplied.
#pragma once

#include <cstdint>

namespace DuiLib {

struct ImageView {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool hasAlpha = false; // some pixel is not opaque

    bool IsEmpty() const { return bits == nullptr || width <= 0 || height <= 0; }
};

} // namespace DuiLib
