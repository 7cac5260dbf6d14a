// Uncompressed 24-bit BMP files read straight into 32-bit pixels, without a general decoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace win32::pixels {

// Where the rows of an uncompressed 24-bit BMP file lie.
struct Bmp24Layout {
    int width;
    int height;
    bool topDown;
    std::size_t offset; // of the first row in the file
    std::size_t stride; // bytes per row, padded to four
};

// The layout of a complete uncompressed 24-bit BMP file; nothing for any other file.
std::optional<Bmp24Layout> ReadBmp24Layout(std::span<const std::uint8_t> file);

// The file's pixels as top-down opaque B, G, R, A rows of width * 4 bytes from out.
void CopyBmp24Pixels(std::span<const std::uint8_t> file, const Bmp24Layout& layout,
                     std::uint8_t* out);

} // namespace win32::pixels
