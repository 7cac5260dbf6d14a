// Rectangle arithmetic of the render engine.
#pragma once

#include "platform/win32.h"

#include <algorithm>

namespace DuiLib::render {

inline bool IsEmpty(const win32::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline win32::RECT Intersect(const win32::RECT& a, const win32::RECT& b) {
    win32::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    if (IsEmpty(r)) {
        return win32::RECT{};
    }
    return r;
}

inline int Width(const win32::RECT& r) {
    return r.right - r.left;
}
inline int Height(const win32::RECT& r) {
    return r.bottom - r.top;
}

} // namespace DuiLib::render
