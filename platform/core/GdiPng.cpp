// PNG encoding of 32-bit premultiplied pictures with libpng's simplified writer.
#include "platform/core/GdiObjects.h"

#include <png.h>

#include <algorithm>

namespace win32::gdi {

// Turns premultiplied top-down pixels into the bytes of a PNG file, or returns nothing for
// unusable dimensions or a libpng failure. The rows are first copied into a tightly packed buffer
// with straight alpha, which drops any stride padding. libpng then runs twice over that buffer:
// once to learn the size, once to write.
std::optional<std::vector<std::uint8_t>> EncodePng(const PixelBuffer& pixels) {
    if (!pixels.bits || pixels.width <= 0 || pixels.height <= 0 || pixels.stride < pixels.width * 4)
        return std::nullopt;
    // PNG stores straight alpha.
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    std::vector<std::uint8_t> straight(rowBytes * pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t* in = pixels.bits + static_cast<std::ptrdiff_t>(y) * pixels.stride;
        std::uint8_t* out = straight.data() + y * rowBytes;
        for (int x = 0; x < pixels.width * 4; x += 4) {
            // Division is rounded by adding a / 2: a stored 64 with alpha 128 gives (16320 + 64) /
            // 128 = 128. The cap at 255 covers colour bytes larger than their alpha.
            const unsigned a = in[x + 3];
            for (int c = 0; c < 3; ++c)
                out[x + c] =
                    a == 0 ? 0
                    : a == 255
                        ? in[x + c]
                        : static_cast<std::uint8_t>(std::min(255u, (in[x + c] * 255u + a / 2) / a));
            out[x + 3] = static_cast<std::uint8_t>(a);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // A null output buffer makes libpng report only the required size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(),
                                   static_cast<png_int_32>(rowBytes), nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<std::uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, straight.data(),
                                   static_cast<png_int_32>(rowBytes), nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    file.resize(size);
    return file;
}

} // namespace win32::gdi
