// Separable two-pass convolution in fixed point, with per-axis tap tables computed once.
#include "platform/core/Bicubic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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
    std::vector<std::int32_t> folded(taps.count);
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
        std::fill(folded.begin(), folded.end(), 0);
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

inline std::int32_t Rounded(std::int32_t sum) {
    return (sum + kWeightOne / 2) >> kWeightBits;
}

// Premultiplied B, G, R, A: a cubic kernel overshoots at edges, so colours stay within
// [0, alpha].
struct Colour {
    static constexpr int kChannels = 4;
    static void Put(const std::int32_t* sum, std::uint8_t* out) {
        const std::uint8_t alpha = Clamp(Rounded(sum[3]), 255);
        out[0] = Clamp(Rounded(sum[0]), alpha);
        out[1] = Clamp(Rounded(sum[1]), alpha);
        out[2] = Clamp(Rounded(sum[2]), alpha);
        out[3] = alpha;
    }
};

// Opaque grey, one level per pixel: the weights sum to one, so alpha stays 255 and B, G and R
// stay equal, and one channel gives what four would.
struct Grey {
    static constexpr int kChannels = 1;
    static void Put(const std::int32_t* sum, std::uint8_t* out) {
        const std::uint32_t level = Clamp(Rounded(*sum), 255);
        const std::uint32_t pixel = 0xFF000000u | level << 16 | level << 8 | level;
        std::memcpy(out, &pixel, 4);
    }
};

bool OpaqueGrey(const PixelBuffer& source) {
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* row = source.bits + static_cast<std::ptrdiff_t>(y) * source.stride;
        // Differences are gathered over the whole row, with no branch inside it.
        std::uint32_t differs = 0;
        for (int x = 0; x < source.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + x * 4, 4);
            differs |= ~pixel >> 24 | ((pixel ^ pixel >> 8) & 0xFFFFu);
        }
        if (differs != 0)
            return false;
    }
    return true;
}

// Source rows with kChannels bytes per pixel: B, G, R, A, or the grey level alone.
struct Rows {
    const std::uint8_t* bits;
    std::ptrdiff_t stride;
    int step; // bytes from one used pixel to the next
};

// First pass: every source row to the target width, rows of width * kChannels bytes. A run of
// equal source rows is scaled once, into the row of its first; sameAs gives each row that first.
template <class Form>
std::unique_ptr<std::uint8_t[]> ScaleRows(const Rows& in, int sourceWidth, int sourceHeight,
                                          const Taps& across, int width, std::vector<int>& sameAs) {
    constexpr int kChannels = Form::kChannels;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kChannels;
    auto between = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes * sourceHeight);
    sameAs.resize(sourceHeight);
    for (int y = 0; y < sourceHeight; ++y) {
        sameAs[y] = y;
        const std::uint8_t* row = in.bits + y * in.stride;
        std::uint8_t* out = between.get() + y * rowBytes;
        // Pictures of blocks repeat their rows: a repeated row scales to the same row.
        if (y > 0 && std::equal(row, row + static_cast<std::ptrdiff_t>(sourceWidth) * in.step,
                                row - in.stride)) {
            sameAs[y] = sameAs[y - 1]; // its row in between stays unset: it is never read
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::int32_t sum[kChannels] = {};
            const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(across.first[x]) * in.step;
            const std::int32_t* w = &across.weights[static_cast<std::size_t>(x) * across.count];
            for (int k = 0; k < across.count; ++k, p += in.step)
                for (int c = 0; c < kChannels; ++c)
                    sum[c] += p[c] * w[k];
            if constexpr (kChannels == 1)
                out[x] = Clamp(Rounded(sum[0]), 255);
            else
                Colour::Put(sum, out + x * 4);
        }
    }
    return between;
}

// Second pass: down the columns, a whole row at a time for the cache, into the B, G, R, A rows
// of result.
template <class Form>
void ScaleColumns(const std::uint8_t* between, const std::vector<int>& sameAs, const Taps& down,
                  const PixelBuffer& result) {
    const int width = result.width;
    const int height = result.height;
    constexpr int kChannels = Form::kChannels;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kChannels;
    std::vector<std::int32_t> sums(rowBytes);
    int previousRun = -1; // the run of equal rows that the row above was made of alone
    for (int y = 0; y < height; ++y) {
        const std::int32_t* w = &down.weights[static_cast<std::size_t>(y) * down.count];
        std::uint8_t* out = result.bits + static_cast<std::ptrdiff_t>(y) * result.stride;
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
        if (flat && run >= 0 && run == previousRun) { // the row above, once more
            std::copy_n(out - result.stride, static_cast<std::size_t>(width) * 4, out);
            continue;
        }
        previousRun = flat ? run : -1;
        if (flat && run >= 0) {
            const std::uint8_t* same = between + run * rowBytes;
            if constexpr (kChannels == 1) {
                for (int x = 0; x < width; ++x) {
                    const std::int32_t level = std::int32_t{same[x]} << kWeightBits;
                    Grey::Put(&level, out + x * 4);
                }
            } else {
                std::copy_n(same, rowBytes, out);
            }
            continue;
        }
        std::fill(sums.begin(), sums.end(), 0);
        // Taps on one run of equal rows read its row once, with their weights added.
        for (int k = 0; k < down.count;) {
            const int id = sameAs[down.first[y] + k];
            std::int32_t weight = 0;
            for (; k < down.count && sameAs[down.first[y] + k] == id; ++k)
                weight += w[k];
            if (weight == 0)
                continue;
            const std::uint8_t* in = between + id * rowBytes;
            for (std::size_t i = 0; i < rowBytes; ++i)
                sums[i] += in[i] * weight;
        }
        for (int x = 0; x < width; ++x)
            Form::Put(&sums[static_cast<std::size_t>(x) * kChannels], out + x * 4);
    }
}

template <class Form>
void Convolve(const PixelBuffer& source, const PixelBuffer& result, ScaleFilter filter) {
    const int width = result.width;
    const int height = result.height;
    const Taps across = MakeTaps(source.width, width, filter);
    // A square scaled to a square uses the same taps both ways.
    const bool square = source.width == source.height && width == height;
    const Taps down = square ? Taps{} : MakeTaps(source.height, height, filter);
    // Grey reads one byte of each pixel, its blue.
    const Rows rows{source.bits, source.stride, 4};
    std::vector<int> sameAs;
    const auto between = ScaleRows<Form>(rows, source.width, source.height, across, width, sameAs);
    ScaleColumns<Form>(between.get(), sameAs, square ? across : down, result);
}

ScaledPicture Nearest(const PixelBuffer& source, int width, int height) {
    ScaledPicture result{PixelBytes(static_cast<std::size_t>(width) * height * 4), width, height};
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
    const bool grey = OpaqueGrey(source);
    ScaledPicture result{PixelBytes(static_cast<std::size_t>(width) * height * 4), width, height,
                         grey};
    const PixelBuffer out{result.bits.data(), width, height, width * 4};
    if (grey)
        Convolve<Grey>(source, out, filter);
    else
        Convolve<Colour>(source, out, filter);
    return result;
}

bool ScaleOpaqueInto(const PixelBuffer& source, const PixelBuffer& target, ScaleFilter filter) {
    if (!source.bits || source.width <= 0 || source.height <= 0 || !target.bits ||
        target.width <= 0 || target.height <= 0 || filter == ScaleFilter::Nearest ||
        !OpaqueGrey(source))
        return false;
    Convolve<Grey>(source, target, filter);
    return true;
}

} // namespace win32::gdi
