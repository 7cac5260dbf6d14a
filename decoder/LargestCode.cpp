// The codes found in an image, and the choice of the one to report.
#include "decoder/LargestCode.h"

#include <cmath>

// Measures polygons and picks the FoundCode with the greatest area, whose text LargestCodeText
// copies; the pointer from LargestCode refers into the caller's span.
double PolygonArea(std::span<const CornerPoint> corners) {
    double twice = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        // The modulo joins the last corner to the first: a 10 by 10 square sums to 200, halved to
        // 100.
        const auto& b = corners[(i + 1) % corners.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2;
}

const FoundCode* LargestCode(std::span<const FoundCode> codes) {
    const FoundCode* largest = nullptr;
    for (const auto& code : codes)
        if (largest == nullptr || code.area > largest->area)
            largest = &code;
    return largest;
}

std::string LargestCodeText(std::span<const FoundCode> codes) {
    const FoundCode* largest = LargestCode(codes);
    return largest != nullptr ? largest->text : std::string();
}
