// Image decoding with stb_image, then masking and premultiplication into a DIB section.
#include "toolkit/render/ImageDecoder.h"

#include <stb_image.h>

#include <climits>
#include <memory>

namespace DuiLib {
namespace {

// Turns encoded image bytes into a 32-bit top-down DIB section. stb_image decodes to R, G, B, A in
// memory that StbFree releases on every return path; each pixel is then compared with the mask,
// premultiplied and written as B, G, R, A. Bad input or a failed bitmap gives nothing.
struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// Adding 127 rounds to nearest: colour 5 at alpha 200 is 1127 / 255 = 4, where plain division
// would give 3.
std::uint8_t Premultiply(unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 127) / 255);
}

} // namespace

std::optional<DecodedImage> LoadImageFromMemory(std::span<const std::uint8_t> bytes,
                                                win32::DWORD maskColour) {
    // stb_image takes the length as an int.
    if (bytes.empty() || bytes.size() > INT_MAX)
        return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, StbFree> rgba(stbi_load_from_memory(
        bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    if (!rgba)
        return std::nullopt;

    win32::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win32::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, in the order stb_image delivers them.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = win32::BI_RGB;
    void* bits = nullptr;
    const win32::HBITMAP bitmap =
        win32::CreateDIBSection(nullptr, &info, win32::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return std::nullopt;

    bool hasAlpha = false;
    const stbi_uc* in = rgba.get();
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Rows of 32-bit pixels need no padding, so one running index covers the whole bitmap.
    for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
        const win32::DWORD argb = (win32::DWORD{in[3]} << 24) | (win32::DWORD{in[0]} << 16) |
                                  (win32::DWORD{in[1]} << 8) | in[2];
        // The mask is compared with the straight colour, before premultiplying changes it.
        const unsigned alpha = argb == maskColour ? 0 : in[3];
        out[0] = Premultiply(in[2], alpha);
        out[1] = Premultiply(in[1], alpha);
        out[2] = Premultiply(in[0], alpha);
        out[3] = static_cast<std::uint8_t>(alpha);
        hasAlpha = hasAlpha || alpha < 255;
    }
    return DecodedImage{bitmap, width, height, hasAlpha};
}

} // namespace DuiLib
