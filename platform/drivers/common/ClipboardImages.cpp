// Pictures on the clipboard as PNG and BMP files.
#include "platform/drivers/common/ClipboardImages.h"

#include "platform/core/Pixels.h"

#include <cstring>

namespace win32::drivers {

// Converts clipboard pictures by decoding them to BGRA pixels in memory and encoding those anew;
// bytes that cannot be decoded give no value.
std::optional<std::vector<std::uint8_t>> PngToBmp(const std::vector<std::uint8_t>& png) {
    const auto image = pixels::DecodeImage(png);
    if (!image)
        return std::nullopt;
    // The last number is the bytes in a row: four to a pixel without padding, so 40 for a width of
    // 10.
    return pixels::EncodeBmp({image->bgra.data(), image->width, image->height, image->width * 4},
                             pixels::BmpForm::OnWhite24);
}

std::optional<std::vector<std::uint8_t>> ImageToPng(const std::vector<std::uint8_t>& image) {
    const auto decoded = pixels::DecodeImage(image);
    if (!decoded)
        return std::nullopt;
    return pixels::EncodePng(
        {decoded->bgra.data(), decoded->width, decoded->height, decoded->width * 4});
}

bool IsPng(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, so that memcmp does not read past a short buffer; a bare signature
    // with nothing after it is no PNG.
    return bytes.size() > 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

} // namespace win32::drivers
