// Decoding PNG and BMP images from memory into 32-bit premultiplied DIB sections.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <optional>
#include <span>

namespace DuiLib {

struct DecodedImage {
    win32::HBITMAP bitmap; // 32-bit top-down DIB section, premultiplied; owned by the caller
    int width;
    int height;
    bool hasAlpha; // some pixel is not fully opaque
};

// maskColour is an A, R, G, B value: a pixel equal to it in all 32 bits becomes fully
// transparent (an opaque key colour is given with alpha FF). Nothing when the bytes are not an
// image stb_image can read or the bitmap cannot be made.
std::optional<DecodedImage> LoadImageFromMemory(std::span<const std::uint8_t> bytes,
                                                win32::DWORD maskColour);

} // namespace DuiLib
