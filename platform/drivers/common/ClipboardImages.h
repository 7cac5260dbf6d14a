// Pictures on the clipboard in the forms other programs offer and take: PNG and BMP files.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace win32::drivers {

// A PNG as a 24-bit BMP file, the form every reader takes; transparent parts go onto white, as
// a picture pasted onto a page would show.
std::optional<std::vector<std::uint8_t>> PngToBmp(const std::vector<std::uint8_t>& png);
// Any picture that can be decoded (PNG, BMP) as a PNG file.
std::optional<std::vector<std::uint8_t>> ImageToPng(const std::vector<std::uint8_t>& image);
bool IsPng(const std::vector<std::uint8_t>& bytes);

} // namespace win32::drivers
