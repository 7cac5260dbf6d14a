// The decoders of the picture reader beside stb_image, each given bytes that the limits of
// platform/pictures/PictureLimits.h have passed, at the measures of their header.
#pragma once

#include "decoder/LumImage.h"

#include "platform/pictures/PictureLimits.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// A BMP that stb_image does not read: rows run-length encoded (RLE8, RLE4), or an OS/2 2.x
// header. Empty for any other.
LumImage LoadOtherBmp(std::span<const std::uint8_t> file);

// WebP through libwebp and TIFF through libtiff (its first image); empty where the library
// cannot be loaded.
LumImage LoadWebp(std::span<const std::uint8_t> file);
LumImage LoadTiff(std::span<const std::uint8_t> file);

// The library that WebP or TIFF pictures need where it cannot be loaded ("libwebp", "libtiff");
// empty where it can, and for the other formats.
std::string_view MissingLibraryFor(std::optional<pictures::PictureFormat> format);

// A PNG, JPEG, BMP, GIF or PSD through stb_image.
LumImage LoadByStb(std::span<const std::uint8_t> file);

// The grey image of RGBA rows, top down.
LumImage FromRgba(const std::uint8_t* pixels, int width, int height);
