// The size of a QR code's modules, measured on the image where a reader found the code.
#include "decoder/ModuleSize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double Distance(const CornerPoint& a, const CornerPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Whether each pixel on the way from `from` halfway to `to`, a pixel apart, is dark.
std::vector<bool> DarkAlong(const LumImage& image, const CornerPoint& from, const CornerPoint& to) {
    const double length = Distance(from, to) / 2;
    std::vector<int> greys;
    for (double t = 0; t <= length; t += 1) {
        const int x = static_cast<int>(std::lround(from.x + (to.x - from.x) * t / (2 * length)));
        const int y = static_cast<int>(std::lround(from.y + (to.y - from.y) * t / (2 * length)));
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            continue;
        greys.push_back(image.At(x, y));
    }
    if (greys.empty())
        return {};
    const auto [low, high] = std::minmax_element(greys.begin(), greys.end());
    const int middle = (*low + *high) / 2;
    std::vector<bool> dark;
    for (const int grey : greys)
        dark.push_back(grey < middle);
    return dark;
}

// The pixels that the five runs of a finder pattern span from the first sample of `ring`'s
// colour, where their lengths are near 1:1:3:1:1; 0 where they are not.
double FinderSpan(const std::vector<bool>& dark, bool ring) {
    std::size_t at = 0;
    while (at < dark.size() && dark[at] != ring)
        ++at;
    double runs[5];
    for (double& run : runs) {
        const std::size_t start = at;
        while (at < dark.size() && dark[at] == dark[start])
            ++at;
        if (at == dark.size() || at == start)
            return 0;
        run = static_cast<double>(at - start);
    }
    const double total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    const double module = total / 7;
    const double expected[5] = {1, 1, 3, 1, 1};
    for (int i = 0; i < 5; ++i)
        if (std::abs(runs[i] - expected[i] * module) > module * expected[i] * 0.7 + 1)
            return 0;
    return total;
}

} // namespace

double ModuleSize(const LumImage& image, const FoundCode& code) {
    const auto& c = code.corners;
    const double side = (Distance(c[0], c[1]) + Distance(c[1], c[2]) + Distance(c[2], c[3]) +
                         Distance(c[3], c[0])) /
                        4;
    std::vector<double> modules;
    for (std::size_t i = 0; i < 4; ++i) {
        const CornerPoint& from = c[i];
        const CornerPoint& to = c[(i + 2) % 4];
        const double diagonal = Distance(from, to);
        if (diagonal < 1)
            continue;
        const std::vector<bool> dark = DarkAlong(image, from, to);
        for (const bool ring : {true, false})
            if (const double span = FinderSpan(dark, ring); span > 0) {
                modules.push_back(span / 7 * side / diagonal);
                break;
            }
    }
    if (modules.empty() || side <= 0)
        return 0;
    std::sort(modules.begin(), modules.end());
    const double measured = modules[modules.size() / 2];
    // Sides come in steps of four modules from 21 to 177.
    const long steps = std::lround((side / measured - 17) / 4);
    const int dimension = static_cast<int>(std::clamp(steps, 1L, 40L)) * 4 + 17;
    return side / dimension;
}
