// BMPs that stb_image does not read: run-length encoded rows and OS/2 2.x headers.
#include "decoder/PictureDecoders.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kWindowsInfoBytes = 40;
constexpr std::uint32_t kOs2InfoBytes = 64;
constexpr std::uint32_t kRle8 = 1, kRle4 = 2;

std::uint32_t Little32(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// Writes palette indices from the codes at the rows' bottom up: a run is a count and a byte
// (of two 4-bit indices, alternating, for RLE4); 0 then 0 ends a row, 0 then 1 the picture, 0
// then 2 moves right and up by the two bytes after it, and 0 then n >= 3 is n indices as they
// are, padded to an even number of bytes. Indices that would fall outside the rows are dropped.
class RleRows {
public:
    RleRows(int width, int height, bool fourBits)
        : m_width(width), m_height(height), m_fourBits(fourBits),
          m_indices(static_cast<std::size_t>(width) * height, 0) {}

    void Decode(std::span<const std::uint8_t> codes) {
        std::size_t at = 0;
        while (at + 1 < codes.size() && m_y < m_height) {
            const unsigned count = codes[at], value = codes[at + 1];
            at += 2;
            if (count > 0) {
                for (unsigned i = 0; i < count; ++i)
                    Put(m_fourBits ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            } else if (value == 0) {
                m_x = 0;
                ++m_y;
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                if (at + 1 >= codes.size())
                    return;
                m_x += codes[at];
                m_y += codes[at + 1];
                at += 2;
            } else {
                const std::size_t bytes = m_fourBits ? (value + 1) / 2 : value;
                if (codes.size() - at < bytes)
                    return;
                for (unsigned i = 0; i < value; ++i) {
                    const unsigned byte = codes[at + (m_fourBits ? i / 2 : i)];
                    Put(m_fourBits ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
                }
                at += bytes + bytes % 2;
            }
        }
    }

    // The index at (x, y), the top row first.
    std::uint8_t At(int x, int y) const {
        return m_indices[static_cast<std::size_t>(m_height - 1 - y) * m_width + x];
    }

private:
    void Put(unsigned index) {
        if (m_x < m_width && m_y < m_height)
            m_indices[static_cast<std::size_t>(m_y) * m_width + m_x] =
                static_cast<std::uint8_t>(index);
        ++m_x;
    }

    int m_width, m_height;
    bool m_fourBits;
    std::vector<std::uint8_t> m_indices; // bottom row first
    int m_x = 0, m_y = 0;
};

LumImage LoadRle(std::span<const std::uint8_t> file, std::uint32_t infoBytes) {
    const std::uint8_t* info = &file[kFileHeader];
    const int width = static_cast<int>(Little32(info + 4));
    const int height = std::abs(static_cast<std::int32_t>(Little32(info + 8)));
    const bool fourBits = Little32(info + 16) == kRle4;
    const std::size_t offset = Little32(&file[10]);
    const std::size_t palette = kFileHeader + infoBytes;
    if (offset > file.size() || palette > offset)
        return {};
    const std::size_t colours = std::min<std::size_t>((offset - palette) / 4, fourBits ? 16 : 256);
    RleRows rows(width, height, fourBits);
    rows.Decode(file.subspan(offset));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t index = rows.At(x, y);
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const std::uint8_t* entry = index < colours ? &file[palette + index * 4] : nullptr;
            // Palette entries are blue, green, red and a byte left over.
            pixel[0] = entry != nullptr ? entry[2] : 0;
            pixel[1] = entry != nullptr ? entry[1] : 0;
            pixel[2] = entry != nullptr ? entry[0] : 0;
            pixel[3] = 255;
        }
    return FromRgba(rgba.data(), width, height);
}

// The OS/2 2.x header's first 40 bytes are those of a Windows header: the file with the rest of
// it left out, as stb_image reads it.
LumImage LoadOs2(std::span<const std::uint8_t> file) {
    const std::size_t offset = Little32(&file[10]);
    const std::size_t cut = kOs2InfoBytes - kWindowsInfoBytes;
    if (offset < kFileHeader + kOs2InfoBytes || offset > file.size())
        return {};
    std::vector<std::uint8_t> windows(file.begin(), file.begin() + kFileHeader + kWindowsInfoBytes);
    windows.insert(windows.end(), file.begin() + kFileHeader + kOs2InfoBytes, file.end());
    const std::uint32_t newOffset = static_cast<std::uint32_t>(offset - cut);
    for (int i = 0; i < 4; ++i) {
        windows[10 + i] = static_cast<std::uint8_t>(newOffset >> (8 * i));
        windows[kFileHeader + i] = static_cast<std::uint8_t>(kWindowsInfoBytes >> (8 * i));
    }
    return LoadByStb(windows);
}

} // namespace

LumImage LoadOtherBmp(std::span<const std::uint8_t> file) {
    if (file.size() < kFileHeader + kWindowsInfoBytes)
        return {};
    const std::uint32_t infoBytes = Little32(&file[kFileHeader]);
    const std::uint32_t compression = Little32(&file[kFileHeader + 16]);
    if (infoBytes >= kWindowsInfoBytes && (compression == kRle8 || compression == kRle4))
        return LoadRle(file, infoBytes);
    if (infoBytes == kOs2InfoBytes)
        return LoadOs2(file);
    return {};
}
