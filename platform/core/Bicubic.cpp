// Separable two-pass convolution in fixed point, with per-axis tap tables computed once.
#include "platform/core/Bicubic.h"

#include <algorithm>
#include <cmath>

namespace win32::gdi {
namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

double CatmullRom(double x) {
    x = std::fabs(x);
    if (x < 1)
        return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2)
        return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

double Triangle(double x) {
    x = std::fabs(x);
    return x < 1 ? 1 - x : 0;
}

// For each target position, the first source index and fixed-point weights of its taps.
struct Taps {
    int count = 0;                     // taps per target position
    std::vector<int> first;            // first source index, per target position
    std::vector<std::int32_t> weights; // count per target position, summing to kWeightOne
};

Taps MakeTaps(int sourceLength, int targetLength, ScaleFilter filter) {
    const double scale = static_cast<double>(sourceLength) / targetLength;
    const double widen = std::max(1.0, scale);
    const double radius = (filter == ScaleFilter::CatmullRom ? 2.0 : 1.0) * widen;
    Taps taps;
    const int kernelTaps = static_cast<int>(std::ceil(radius)) * 2 + 1;
    // A source smaller than the kernel folds all of it onto its few pixels.
    taps.count = std::min(kernelTaps, sourceLength);
    taps.first.resize(targetLength);
    taps.weights.assign(static_cast<std::size_t>(targetLength) * taps.count, 0);
    std::vector<double> w(kernelTaps);
    for (int i = 0; i < targetLength; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int first = static_cast<int>(std::floor(centre - radius)) + 1;
        double sum = 0;
        for (int k = 0; k < kernelTaps; ++k) {
            const double x = (first + k - centre) / widen;
            w[k] = filter == ScaleFilter::CatmullRom ? CatmullRom(x) : Triangle(x);
            sum += w[k];
        }
        // Taps outside the source repeat its edge pixels: fold them onto the edge.
        std::vector<std::int32_t> folded(taps.count, 0);
        const int lo = std::clamp(first, 0, sourceLength - 1);
        int peak = 0;
        std::int32_t total = 0;
        for (int k = 0; k < kernelTaps; ++k) {
            const int index = std::clamp(first + k, 0, sourceLength - 1);
            const auto fixed = static_cast<std::int32_t>(std::lround(w[k] / sum * kWeightOne));
            folded[index - lo] += fixed;
            total += fixed;
        }
        for (int k = 0; k < taps.count; ++k)
            if (folded[k] > folded[peak])
                peak = k;
        // Rounding must not brighten or darken a flat area.
        folded[peak] += kWeightOne - total;
        // Keep every tap inside the source: shift the window back when it runs past the end.
        int start = lo;
        int shift = 0;
        if (start + taps.count > sourceLength) {
            shift = std::min(start, start + taps.count - sourceLength);
            start -= shift;
        }
        taps.first[i] = start;
        std::int32_t* out = &taps.weights[static_cast<std::size_t>(i) * taps.count];
        for (int k = 0; k < taps.count; ++k)
            if (k + shift < taps.count)
                out[k + shift] = folded[k];
    }
    return taps;
}

inline std::uint8_t Clamp(std::int32_t value, std::int32_t high) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > high ? high : value);
}

// A cubic kernel overshoots at edges: keep colours within [0, alpha], as premultiplied requires.
inline void ClampPremultiplied(const std::int32_t* sum, std::uint8_t* out) {
    constexpr std::int32_t kHalf = kWeightOne / 2;
    const std::uint8_t alpha = Clamp((sum[3] + kHalf) >> kWeightBits, 255);
    out[0] = Clamp((sum[0] + kHalf) >> kWeightBits, alpha);
    out[1] = Clamp((sum[1] + kHalf) >> kWeightBits, alpha);
    out[2] = Clamp((sum[2] + kHalf) >> kWeightBits, alpha);
    out[3] = alpha;
}

ScaledPicture Nearest(const PixelBuffer& source, int width, int height) {
    ScaledPicture result{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4),
                         width, height};
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((2 * std::int64_t(y) + 1) * source.height / (2 * height));
        const std::uint8_t* in = source.bits + static_cast<std::ptrdiff_t>(sy) * source.stride;
        std::uint8_t* out = result.bits.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>((2 * std::int64_t(x) + 1) * source.width / (2 * width));
            std::copy_n(in + sx * 4, 4, out + x * 4);
        }
    }
    return result;
}

} // namespace

std::optional<ScaledPicture> Scale(const PixelBuffer& source, int width, int height,
                                   ScaleFilter filter) {
    if (!source.bits || source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    if (filter == ScaleFilter::Nearest)
        return Nearest(source, width, height);
    const Taps across = MakeTaps(source.width, width, filter);
    const Taps down = MakeTaps(source.height, height, filter);

    // First pass: every source row to the target width.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> between(rowBytes * source.height);
    // The first row of each run of equal rows.
    std::vector<int> sameAs(source.height);
    for (int y = 0; y < source.height; ++y) {
        sameAs[y] = y;
        const std::uint8_t* in = source.bits + static_cast<std::ptrdiff_t>(y) * source.stride;
        std::uint8_t* out = between.data() + y * rowBytes;
        // Pictures of blocks repeat their rows: a repeated row scales to the same row.
        if (y > 0 && std::equal(in, in + source.width * 4, in - source.stride)) {
            sameAs[y] = sameAs[y - 1];
            std::copy_n(out - rowBytes, rowBytes, out);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::int32_t sum[4] = {0, 0, 0, 0};
            const std::uint8_t* p = in + across.first[x] * 4;
            const std::int32_t* w = &across.weights[static_cast<std::size_t>(x) * across.count];
            for (int k = 0; k < across.count; ++k, p += 4)
                for (int c = 0; c < 4; ++c)
                    sum[c] += p[c] * w[k];
            ClampPremultiplied(sum, out + x * 4);
        }
    }

    // Second pass: down the columns, a whole row at a time for the cache.
    ScaledPicture result{std::vector<std::uint8_t>(rowBytes * height), width, height};
    std::vector<std::int32_t> sums(rowBytes);
    for (int y = 0; y < height; ++y) {
        const std::int32_t* w = &down.weights[static_cast<std::size_t>(y) * down.count];
        std::uint8_t* out = result.bits.data() + y * rowBytes;
        // Taps over one run of equal rows give that row: the weights sum to one.
        int run = -1;
        bool flat = true;
        for (int k = 0; k < down.count && flat; ++k) {
            if (w[k] == 0)
                continue;
            const int id = sameAs[down.first[y] + k];
            flat = run < 0 || run == id;
            run = id;
        }
        if (flat && run >= 0) {
            std::copy_n(between.data() + run * rowBytes, rowBytes, out);
            continue;
        }
        std::fill(sums.begin(), sums.end(), 0);
        for (int k = 0; k < down.count; ++k) {
            if (w[k] == 0)
                continue;
            const std::uint8_t* in = between.data() + (down.first[y] + k) * rowBytes;
            for (std::size_t i = 0; i < rowBytes; ++i)
                sums[i] += in[i] * w[k];
        }
        for (int x = 0; x < width; ++x)
            ClampPremultiplied(&sums[x * 4], out + x * 4);
    }
    return result;
}

} // namespace win32::gdi
