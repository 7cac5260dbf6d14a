// A small pixel buffer with a render target over it, for pixel checks.
#pragma once

#include "toolkit/render/RenderTarget.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace DuiLib::testing {

inline bool SameRect(const win32::RECT& a, const win32::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Canvas {
public:
    Canvas(int width, int height, win32::DWORD fill = 0)
        : m_width(width), m_height(height),
          m_pixels(static_cast<std::size_t>(width) * height, fill),
          m_target(reinterpret_cast<std::uint8_t*>(m_pixels.data()), width, height, width * 4) {}

    RenderTarget& Target() { return m_target; }
    // The premultiplied pixel as AARRGGBB.
    win32::DWORD At(int x, int y) const { return m_pixels[y * m_width + x]; }
    int Alpha(int x, int y) const { return At(x, y) >> 24; }
    int Red(int x, int y) const { return (At(x, y) >> 16) & 0xFF; }
    int Green(int x, int y) const { return (At(x, y) >> 8) & 0xFF; }
    int Blue(int x, int y) const { return At(x, y) & 0xFF; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Pixels in the rectangle that differ from the background colour.
    int CountNot(win32::DWORD background, const win32::RECT& r) const {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                count += At(x, y) != background ? 1 : 0;
            }
        }
        return count;
    }
    int CountNot(win32::DWORD background) const {
        return CountNot(background, {0, 0, m_width, m_height});
    }
    // The smallest rectangle holding every pixel unlike the background (empty when none).
    win32::RECT InkBounds(win32::DWORD background) const {
        win32::RECT r{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (At(x, y) != background) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
            }
        }
        return r.right > r.left ? r : win32::RECT{};
    }

private:
    int m_width;
    int m_height;
    std::vector<win32::DWORD> m_pixels; // little-endian: B, G, R, A bytes
    RenderTarget m_target;
};

} // namespace DuiLib::testing

namespace win32 {
// Readable rectangles in test failures.
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
} // namespace win32
