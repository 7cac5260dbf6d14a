// A copy of a window's pixels as last presented, for checks in tests.
#include "platform/drivers/headless/Frame.h"

#include "platform/core/Pixels.h"

#include <cstdio>
#include <memory>

namespace win32::headless {

// Keeps tightly packed pixels together with their size and makes sure that the two agree, so that
// Pixel and SavePng can index without further checks on the buffer. A negative size or a wrong
// byte count gives an empty frame; 2 by 3 pixels need exactly 24 bytes.
Frame::Frame(int width, int height, std::vector<std::uint8_t> bgra)
    : m_width(width), m_height(height), m_bgra(std::move(bgra)) {
    if (m_width < 0 || m_height < 0 ||
        m_bgra.size() !=
            static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4) {
        m_width = m_height = 0;
        m_bgra.clear();
    }
}

std::uint32_t Frame::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // The bytes B, G, R, A = 11, 22, 33, FF (hex) give 0xFF332211.
    const std::uint8_t* p = m_bgra.data() + (static_cast<std::size_t>(y) * m_width + x) * 4;
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           p[0];
}

bool Frame::SavePng(const std::string& path) const {
    if (Empty())
        return false;
    // Encoding comes before fopen, so a failed encoding does not truncate an existing file.
    const auto png = pixels::EncodePng(PixelView{m_bgra.data(), m_width, m_height, m_width * 4});
    if (!png)
        return false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                               &std::fclose);
    return file != nullptr && std::fwrite(png->data(), 1, png->size(), file.get()) == png->size();
}

} // namespace win32::headless
