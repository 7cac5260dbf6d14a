// Reading a code's modules straight from the screen once its three finder patterns are known.
#include "decoder/ModuleGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Size of a module in the redrawn image, unrelated to its size on the screen. A code of 21 modules
// comes out (21 + 2 * 4) * 4 = 116 pixels wide.
constexpr int kModulePixels = 4;
constexpr int kQuietModules = 4;

struct Vector {
    double x, y;
};

Vector Between(const FinderPattern& from, const FinderPattern& to) {
    return {to.x - from.x, to.y - from.y};
}

double Length(Vector v) {
    return std::hypot(v.x, v.y);
}

// The grey at (x, y) by bilinear interpolation, the edges repeated.
double GreyAt(const LumImage& image, double x, double y) {
    // Clamping first keeps both coordinates from going negative, so the casts round down, and x0
    // and y0 stay inside. At x = 2.25 the result takes three quarters of column 2 and one quarter
    // of column 3.
    x = std::clamp(x, 0.0, image.width - 1.0);
    y = std::clamp(y, 0.0, image.height - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
    const double fx = x - x0, fy = y - y0;
    const double top = image.At(x0, y0) * (1 - fx) + image.At(x1, y0) * fx;
    const double bottom = image.At(x0, y1) * (1 - fx) + image.At(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

} // namespace

// Expects the top-left pattern first; the other two may come in either order.
SampledCode SampleModules(const LumImage& image, const FinderPattern (&patterns)[3],
                          Polarity polarity) {
    const FinderPattern& topLeft = patterns[0];
    Vector right = Between(topLeft, patterns[1]), down = Between(topLeft, patterns[2]);
    // The image's y runs down: the top-right pattern turns clockwise into the bottom-left one.
    if (right.x * down.y - right.y * down.x < 0)
        std::swap(right, down);
    // Three patterns of seven modules each make 21, so sizes of 14 give modules of 2 pixels.
    const double module = (patterns[0].size + patterns[1].size + patterns[2].size) / 21.0;
    const double across = (Length(right) + Length(down)) / 2;
    // The module size is tested before it divides below. Sides that differ by more than two
    // modules are refused, since a code is square.
    if (module <= 0 || std::abs(Length(right) - Length(down)) > 2 * module)
        return {};
    // Pattern centres are 3.5 modules in from the corners; sizes come in steps of four from 21.
    const int dimension = 4 * static_cast<int>(std::lround((across / module + 7 - 17) / 4)) + 17;
    // The step above rounds to the nearest valid size: 36 pixels between centres at 2 a module
    // make 18 + 7 = 25, and an estimate of 26.5 would still give 25.
    if (dimension < 21 || dimension > 177)
        return {};
    const double span = dimension - 7;
    std::vector<double> greys(static_cast<std::size_t>(dimension) * dimension);
    double sum = 0;
    for (int v = 0; v < dimension; ++v)
        for (int u = 0; u < dimension; ++u) {
            // Takes the middle of each module, measured from the top-left pattern's centre. Column
            // 3 gives a = 0 and column dimension - 4 gives a = 1, so the grid meets the pattern
            // centres exactly.
            const double a = (u + 0.5 - 3.5) / span, b = (v + 0.5 - 3.5) / span;
            const double grey = GreyAt(image, topLeft.x + a * right.x + b * down.x,
                                       topLeft.y + a * right.y + b * down.y);
            greys[static_cast<std::size_t>(v) * dimension + u] = grey;
            sum += grey;
        }
    // The mean of all samples divides dark from light, which is why they are gathered before any
    // module is drawn. On a uniform grey neither comparison holds and no module is dark.
    const double threshold = sum / static_cast<double>(greys.size());
    const int side = (dimension + 2 * kQuietModules) * kModulePixels;
    SampledCode code{LumImage(side, side), 0};
    // A new LumImage has unwritten pixels; this sets the quiet zone and the light modules, as the
    // loop below draws only dark ones.
    std::fill(code.modules.pixels.begin(), code.modules.pixels.end(), 255);
    for (int v = 0; v < dimension; ++v)
        for (int u = 0; u < dimension; ++u) {
            const double grey = greys[static_cast<std::size_t>(v) * dimension + u];
            // Either polarity is drawn as black on white, so the result needs no inverting.
            const bool dark =
                polarity == Polarity::DarkOnLight ? grey < threshold : grey > threshold;
            if (!dark)
                continue;
            for (int y = 0; y < kModulePixels; ++y)
                std::fill_n(code.modules.Row((kQuietModules + v) * kModulePixels + y) +
                                (kQuietModules + u) * kModulePixels,
                            kModulePixels, 0);
        }
    // The vectors join pattern centres, so they cover span modules, not the whole code. For 21
    // modules the scale is 21 / 14 = 1.5, and the area grows by 2.25.
    const double scale = dimension / span;
    const auto at = [&](double u, double v) {
        const double a = (u - 3.5) / span, b = (v - 3.5) / span;
        return CornerPoint{topLeft.x + a * right.x + b * down.x,
                           topLeft.y + a * right.y + b * down.y};
    };
    // Corners are in the source image's pixels, not the redrawn one's, and go round the code from
    // its top-left.
    code.corners = {at(0, 0), at(dimension, 0), at(dimension, dimension), at(0, dimension)};
    code.area = std::abs(right.x * down.y - right.y * down.x) * scale * scale;
    return code;
}

SampledCode SampleModulesOf(const LumImage& image, const std::vector<FinderPattern>& patterns,
                            Polarity polarity) {
    if (patterns.size() != 3)
        return {};
    // The top-left pattern is the one opposite the longest side.
    auto side = [&](std::size_t a, std::size_t b) {
        return Length(Between(patterns[a], patterns[b]));
    };
    // Entry i is the side facing pattern i, so the index of the longest names the corner pattern.
    const double opposite[3] = {side(1, 2), side(0, 2), side(0, 1)};
    const std::size_t corner = static_cast<std::size_t>(
        std::max_element(std::begin(opposite), std::end(opposite)) - std::begin(opposite));
    // The other two follow in cyclic order, which may be mirrored; SampleModules swaps them if so.
    const FinderPattern ordered[3] = {patterns[corner], patterns[(corner + 1) % 3],
                                      patterns[(corner + 2) % 3]};
    return SampleModules(image, ordered, polarity);
}
