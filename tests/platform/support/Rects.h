// Comparing and printing rectangles and points in test expectations.
#pragma once

#include "platform/win32.h"

#include <ostream>

namespace win32 {

// Field-by-field equality and one-line printing for RECT and POINT. They stand in the types' own
// namespace, so that argument-dependent lookup finds them when a test compares two values or
// prints a failed comparison.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
inline bool operator==(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}
inline std::ostream& operator<<(std::ostream& out, const POINT& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}

} // namespace win32
