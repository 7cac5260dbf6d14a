// Rectangle arithmetic of the render engine.
#pragma once

#include "platform/win32.h"

#include <algorithm>
#include <limits>

namespace DuiLib::render {

// Works on win32 rectangles that may be inverted: one without area counts as empty, and sums and
// sizes are computed in long long and clamped to int, so extreme coordinates saturate instead of
// overflowing.
inline bool IsEmpty(const win32::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline win32::RECT Intersect(const win32::RECT& a, const win32::RECT& b) {
    win32::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    // Rectangles that merely touch, such as right 10 against left 10, end here too and come back
    // as all zeros.
    if (IsEmpty(r)) {
        return win32::RECT{};
    }
    return r;
}

// Sums and differences of skin numbers, held to the range of int.
inline int Clamped(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}
inline int Add(int a, int b) {
    return Clamped(static_cast<long long>(a) + b);
}

inline int Width(const win32::RECT& r) {
    return Clamped(static_cast<long long>(r.right) - r.left);
}
inline int Height(const win32::RECT& r) {
    return Clamped(static_cast<long long>(r.bottom) - r.top);
}

} // namespace DuiLib::render
