// The limits every picture is held to before it is decoded, from outside or from the skin: the
// formats taken, the bytes read, the pixels a header may promise and the data a PNG may inflate
// to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pictures {

// The largest picture decoded: more than an 8K screen (7680 x 4320), far less than memory
// (128 MiB of 32-bit pixels). A file whose header promises more is not decoded.
constexpr long long kMaxImagePixels = 1LL << 25;

// The largest picture file read: far more than any PNG or JPEG of kMaxImagePixels needs.
constexpr std::size_t kMaxPictureBytes = std::size_t{64} << 20;

enum class PictureFormat { Png, Jpeg, Bmp, Gif, Psd, Webp, Tiff };

struct PictureHeader {
    PictureFormat format;
    int width;
    int height;
};

// The format the bytes' signature names; nothing for any other bytes.
std::optional<PictureFormat> PictureFormatOf(std::span<const std::uint8_t> file);

// The header of a PNG, JPEG, BMP (Windows or OS/2, rows as they are, in bit fields or
// run-length encoded), GIF, PSD (the skin's own images include PSD), WebP or TIFF file that may be
// decoded: its measures within kMaxImagePixels, its bytes within kMaxPictureBytes, an
// uncompressed BMP's rows all in the file, a PNG's chunks within the file and its image data
// inflating to no more than its rows, and a tiled TIFF's tiles within kMaxImagePixels.
// Nothing for any other bytes.
std::optional<PictureHeader> CheckPicture(std::span<const std::uint8_t> file);

} // namespace pictures
