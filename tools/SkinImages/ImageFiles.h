// Writing a drawn surface as PNG, as 24-bit BMP and as a Photoshop (PSD) file.
#pragma once

#include "tools/SkinImages/Painter.h"

#include <filesystem>

namespace skinimages {

bool WritePng(const Surface& surface, const std::filesystem::path& path);
// Without alpha: the picture is composed over the background first.
bool WriteBmp24(const Surface& surface, const std::filesystem::path& path, Colour background);
// 8-bit RGB with an alpha channel, raw image data.
bool WritePsd(const Surface& surface, const std::filesystem::path& path);

} // namespace skinimages
