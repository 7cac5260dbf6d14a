// The codes found in an image, and the choice of the one to report.
#include "decoder/LargestCode.h"

#include <algorithm>
#include <cmath>

// Measures, places and chooses among codes found in an image. Codes read from a piece are first
// moved into image coordinates by PlaceCodes; DistinctCodes then compares centres and areas, so
// its input must share one coordinate system.
double PolygonArea(std::span<const CornerPoint> corners) {
    double twice = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        // The modulo joins the last corner to the first, closing the polygon.
        const auto& b = corners[(i + 1) % corners.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    // The sum's sign depends on the direction round the corners, so it is dropped. A square of
    // side 2 sums to 8 and gives 4.
    return std::abs(twice) / 2;
}

// The result points into the caller's span and is valid only as long as that is.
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

void PlaceCodes(std::vector<FoundCode>& codes, double left, double top, double scale) {
    // With scale 2 and left 100, a corner at x = 40 lands at 120.
    for (FoundCode& code : codes)
        for (CornerPoint& corner : code.corners)
            corner = {corner.x / scale + left, corner.y / scale + top};
}

namespace {

CornerPoint Centre(const FoundCode& code) {
    CornerPoint centre;
    for (const CornerPoint& corner : code.corners) {
        centre.x += corner.x / 4;
        centre.y += corner.y / 4;
    }
    return centre;
}

bool SameCode(const FoundCode& a, const FoundCode& b) {
    if (a.bytes != b.bytes || a.format != b.format)
        return false;
    const CornerPoint ca = Centre(a), cb = Centre(b);
    // The root of the larger area stands for the side: an area of 10000 allows centres 50 pixels
    // apart.
    const double halfSide = std::sqrt(std::max(a.area, b.area)) / 2;
    return std::hypot(ca.x - cb.x, ca.y - cb.y) <= halfSide;
}

} // namespace

std::vector<FoundCode> DistinctCodes(std::vector<FoundCode> codes) {
    // Sorting first means the copy kept of a repeated code is its largest reading; the stable sort
    // keeps the found order among equal areas.
    std::stable_sort(codes.begin(), codes.end(),
                     [](const FoundCode& a, const FoundCode& b) { return a.area > b.area; });
    std::vector<FoundCode> distinct;
    for (FoundCode& code : codes)
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const FoundCode& kept) { return SameCode(kept, code); }))
            distinct.push_back(std::move(code));
    return distinct;
}
