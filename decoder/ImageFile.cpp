// Pictures in files or on the clipboard (PNG, JPEG, BMP, GIF, ...) as grey images.
#include "decoder/ImageFile.h"

#include <stb_image.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

// Decodes a picture held in memory, or read whole from a file by LoadImageFile, with stb_image and
// turns it into a LumImage; a failure to read or decode ends in an empty image.
LumImage LoadImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > INT_MAX)
        return {};
    int width = 0, height = 0, components = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                              &components, 4),
        stbi_image_free);
    if (pixels == nullptr)
        return {};
    ScreenImage view;
    view.pixels = pixels.get();
    view.width = width;
    view.height = height;
    // Four components are requested, so a row is width * 4 bytes whatever the source had; ToLum
    // must run before pixels is freed.
    view.stride = width * 4;
    view.layout = PixelLayout::Rgba;
    return ToLum(view);
}

LumImage LoadImageFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    return LoadImage(bytes);
}
