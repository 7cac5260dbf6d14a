// A copy of a window's pixels as last presented, for checks in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32::headless {

class Frame {
public:
    Frame() = default;
    // Top-down rows of B, G, R, A bytes, premultiplied, without padding.
    Frame(int width, int height, std::vector<std::uint8_t> bgra);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width == 0 || m_height == 0; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bgra; }
    std::vector<std::uint8_t>& Bytes() { return m_bgra; }

    // 0xAARRGGBB as stored (premultiplied); 0 outside the frame.
    std::uint32_t Pixel(int x, int y) const;
    // Writes the frame as a PNG file; false when it cannot.
    bool SavePng(const std::string& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_bgra;
};

} // namespace win32::headless
