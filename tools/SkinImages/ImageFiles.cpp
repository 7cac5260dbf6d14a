// Writing a drawn surface as PNG, as 24-bit BMP and as a Photoshop (PSD) file.
#include "tools/SkinImages/ImageFiles.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace skinimages {
namespace {

// Saves a cairo ARGB32 surface in three file formats, each writer returning false when the file
// cannot be written. PNG is left to cairo. For BMP and PSD the premultiplied pixels are first
// turned into straight Rgba values, then the whole file is built in a byte vector and written in
// one go. BMP numbers go through PutLe and PSD numbers through PutBe, as the formats differ in
// byte order; both blend colours with a background through Over.
struct Rgba {
    std::uint8_t r, g, b, a;
};

// Straight (not premultiplied) pixels of the surface, row by row, top row first.
std::vector<Rgba> StraightPixels(const Surface& surface) {
    // Finishes pending drawing before the memory is read directly.
    cairo_surface_flush(surface.get());
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    std::vector<Rgba> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the stride, which may be larger than width * 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            // The pixel is read as one native 32-bit number with alpha in its top byte, so the
            // shifts hold for either byte order.
            const unsigned a = p >> 24;
            auto unpremultiply = [a](unsigned c) {
                // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) /
                // 128 = 128. Alpha 0 carries no colour and would divide by zero.
                return static_cast<std::uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a);
            };
            pixels.push_back({unpremultiply((p >> 16) & 0xFF), unpremultiply((p >> 8) & 0xFF),
                              unpremultiply(p & 0xFF), static_cast<std::uint8_t>(a)});
        }
    }
    return pixels;
}

std::uint8_t Over(std::uint8_t colour, std::uint8_t alpha, double background) {
    const double value = colour * (alpha / 255.0) + background * 255.0 * (1.0 - alpha / 255.0);
    return static_cast<std::uint8_t>(std::lround(value));
}

// Lowest byte first: 54 in 4 bytes becomes 54, 0, 0, 0.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Highest byte first: 4 in 2 bytes becomes 0, 4.
void PutBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Replaces an existing file. If the open fails, the stream is already in a failed state, the write
// does nothing and the result is false.
bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace

bool WritePng(const Surface& surface, const std::filesystem::path& path) {
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool WriteBmp24(const Surface& surface, const std::filesystem::path& path, Colour background) {
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const std::vector<Rgba> pixels = StraightPixels(surface);
    // BMP rows fill whole groups of 4 bytes: a width of 18 needs 54 bytes and takes 56, while 200
    // needs exactly 600.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * height;
    constexpr std::uint32_t kHeadersBytes = 14 + 40;

    std::vector<std::uint8_t> out;
    out.reserve(kHeadersBytes + imageBytes);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    PutLe(out, kHeadersBytes + imageBytes, 4);
    PutLe(out, 0, 4);
    // Offset of the pixel data, which follows the two headers directly as there is no colour
    // table.
    PutLe(out, kHeadersBytes, 4);
    // BITMAPINFOHEADER: positive height, rows stored bottom-up
    PutLe(out, 40, 4);
    PutLe(out, width, 4);
    PutLe(out, height, 4);
    // One plane, 24 bits per pixel, then 0 for no compression.
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, imageBytes, 4);
    // Horizontal and vertical resolution in pixels per metre, about 72 per inch.
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixels[static_cast<std::size_t>(y) * width + x];
            // BMP stores each pixel as blue, green, red.
            out.push_back(Over(p.b, p.a, background.b));
            out.push_back(Over(p.g, p.a, background.g));
            out.push_back(Over(p.r, p.a, background.r));
        }
        // Pads the row to rowBytes; without it, later rows would be read shifted.
        out.resize(out.size() + rowBytes - width * 3, 0);
    }
    return WriteBytes(path, out);
}

bool WritePsd(const Surface& surface, const std::filesystem::path& path) {
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const std::vector<Rgba> pixels = StraightPixels(surface);

    std::vector<std::uint8_t> out;
    // File header: signature, version 1, reserved, channels, height, width, depth, RGB mode.
    for (char c : {'8', 'B', 'P', 'S'}) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    PutBe(out, 1, 2);
    out.resize(out.size() + 6, 0);
    // Must equal the number of planes written below. Height comes before width in this header.
    PutBe(out, 4, 2);
    PutBe(out, height, 4);
    PutBe(out, width, 4);
    PutBe(out, 8, 2);
    PutBe(out, 3, 2);
    // Empty colour mode data, image resources, layer and mask information.
    PutBe(out, 0, 4);
    PutBe(out, 0, 4);
    PutBe(out, 0, 4);
    // Merged image, raw planes R, G, B, A. Photoshop keeps the merged colours matted
    // against white, and readers take the matte out again.
    PutBe(out, 0, 2);
    for (int channel = 0; channel < 4; ++channel) {
        // One full pass over the pixels per plane, in top-down order and without row padding: a 30
        // x 40 picture gives four planes of 1200 bytes.
        for (const Rgba& p : pixels) {
            switch (channel) {
            case 0:
                out.push_back(Over(p.r, p.a, 1.0));
                break;
            case 1:
                out.push_back(Over(p.g, p.a, 1.0));
                break;
            case 2:
                out.push_back(Over(p.b, p.a, 1.0));
                break;
            default:
                // Alpha is stored as it is, since removing the white matte depends on it.
                out.push_back(p.a);
                break;
            }
        }
    }
    return WriteBytes(path, out);
}

} // namespace skinimages
