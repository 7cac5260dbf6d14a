// Pictures in files or on the clipboard (PNG, JPEG, BMP, GIF, ...) as grey images.
#pragma once

#include "decoder/LumImage.h"

#include <cstdint>
#include <span>
#include <string>

// The picture encoded in the bytes; empty when they are no picture.
LumImage LoadImage(std::span<const std::uint8_t> bytes);

// The picture in the file; empty when it cannot be read or is no picture.
LumImage LoadImageFile(const std::string& path);
