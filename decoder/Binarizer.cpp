// Black and white for the code readers: each pixel against the level of its neighbourhood.
#include "decoder/Binarizer.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kBlock = 4; // pixels a side; the code below copies a block row as one word
constexpr int kReach = 4;        // blocks on each side whose means make a block's level
constexpr int kMinContrast = 24; // below this a block is flat: it has no mean of its own
// A flat block is black only where it is darker than the level around it by more than this.
constexpr int kFlatMargin = 40;
constexpr int kUnknown = -1;
// Larger images are cut into bands of block rows, binarised side by side.
constexpr std::size_t kPixelsPerBand = 512 * 1024;
constexpr int kMostBands = 4;

// The blocks of a band of block rows and of kReach rows on either side of it.
struct Blocks {
    int columns = 0;
    int firstRow = 0; // of the image's block rows, the first measured
    int rows = 0;
    std::vector<std::int16_t> mean;   // kUnknown for a flat block
    std::vector<std::uint8_t> plain;  // every block's mean, flat or not
    std::vector<std::int16_t> level;  // kUnknown where no block within reach has contrast

    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row - firstRow) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(column);
    }
};

// A row of column statistics halved: each entry from two neighbours. In this form, with no branch
// and the output apart from the input, the compiler vectorises it.
template <typename T, typename Combine>
void Pairs(const T* in, std::size_t count, T* out, Combine combine) {
    for (std::size_t i = 0; i < count / 2; ++i)
        out[i] = combine(in[2 * i], in[2 * i + 1]);
}

// One row of blocks: down the pixel columns first, over whole rows, then across in pairs.
void MeasureBlockRow(const LumImage& image, int row, Blocks& blocks) {
    constexpr std::size_t kSpan = kBlock * 512; // pixel columns at a time
    std::uint8_t low[kSpan], high[kSpan];
    std::uint16_t sum[kSpan];
    const auto width = static_cast<std::size_t>(image.width);
    const int top = row * kBlock;
    const int height = std::min(kBlock, image.height - top);
    for (std::size_t start = 0; start < width; start += kSpan) {
        const std::size_t span = std::min(kSpan, width - start);
        // Past the right edge the last column counts again: the block keeps its statistics.
        const std::size_t padded = (span + kBlock - 1) / kBlock * kBlock;
        std::memcpy(low, image.Row(top) + start, span);
        std::memcpy(high, low, span);
        for (std::size_t x = 0; x < span; ++x)
            sum[x] = low[x];
        for (int y = top + 1; y < top + height; ++y) {
            const std::uint8_t* pixels = image.Row(y) + start;
            for (std::size_t x = 0; x < span; ++x) {
                const std::uint8_t pixel = pixels[x];
                low[x] = std::min(low[x], pixel);
                high[x] = std::max(high[x], pixel);
                sum[x] = static_cast<std::uint16_t>(sum[x] + pixel);
            }
        }
        for (std::size_t x = span; x < padded; ++x) {
            low[x] = low[span - 1];
            high[x] = high[span - 1];
            sum[x] = sum[span - 1];
        }
        // Four columns make a block: two halvings.
        std::uint8_t low2[kSpan / 2], high2[kSpan / 2];
        std::uint16_t sum2[kSpan / 2];
        auto lower = [](std::uint8_t a, std::uint8_t b) { return std::min(a, b); };
        auto higher = [](std::uint8_t a, std::uint8_t b) { return std::max(a, b); };
        auto add = [](std::uint16_t a, std::uint16_t b) { return static_cast<std::uint16_t>(a + b); };
        Pairs(low, padded, low2, lower);
        Pairs(low2, padded / 2, low, lower);
        Pairs(high, padded, high2, higher);
        Pairs(high2, padded / 2, high, higher);
        Pairs(sum, padded, sum2, add);
        Pairs(sum2, padded / 2, sum, add);
        const std::size_t first = blocks.Index(static_cast<int>(start / kBlock), row);
        for (std::size_t b = 0; b < padded / kBlock; ++b) {
            const int mean = sum[b] / (kBlock * height);
            blocks.plain[first + b] = static_cast<std::uint8_t>(mean);
            blocks.mean[first + b] =
                static_cast<std::int16_t>(high[b] - low[b] >= kMinContrast ? mean : kUnknown);
        }
    }
}

// The level of the blocks of rows [first, end): the mean of the means within kReach blocks. Sums
// along each row first, then down the columns.
void Levels(Blocks& blocks, int first, int end) {
    const auto columns = static_cast<std::size_t>(blocks.columns);
    std::vector<int> rowSums(columns * static_cast<std::size_t>(blocks.rows));
    std::vector<int> rowCounts(rowSums.size());
    for (int row = blocks.firstRow; row < blocks.firstRow + blocks.rows; ++row) {
        int sum = 0, count = 0;
        // A window of kReach blocks on either side slides along the row.
        for (int column = -kReach; column < blocks.columns; ++column) {
            if (const int enter = column + kReach; enter < blocks.columns) {
                const int mean = blocks.mean[blocks.Index(enter, row)];
                sum += std::max(mean, 0);
                count += mean >= 0 ? 1 : 0;
            }
            if (const int leave = column - kReach - 1; leave >= 0) {
                const int mean = blocks.mean[blocks.Index(leave, row)];
                sum -= std::max(mean, 0);
                count -= mean >= 0 ? 1 : 0;
            }
            if (column >= 0) {
                rowSums[blocks.Index(column, row)] = sum;
                rowCounts[blocks.Index(column, row)] = count;
            }
        }
    }
    // And a window of kReach rows on either side slides down the columns.
    std::vector<int> sums(columns), counts(columns);
    const int lastRow = blocks.firstRow + blocks.rows - 1;
    for (int row = first - kReach; row < end; ++row) {
        if (const int enter = row + kReach; enter >= blocks.firstRow && enter <= lastRow)
            for (std::size_t c = 0; c < columns; ++c) {
                sums[c] += rowSums[blocks.Index(0, enter) + c];
                counts[c] += rowCounts[blocks.Index(0, enter) + c];
            }
        if (const int leave = row - kReach - 1; leave >= blocks.firstRow && leave <= lastRow)
            for (std::size_t c = 0; c < columns; ++c) {
                sums[c] -= rowSums[blocks.Index(0, leave) + c];
                counts[c] -= rowCounts[blocks.Index(0, leave) + c];
            }
        if (row >= first)
            for (std::size_t c = 0; c < columns; ++c)
                blocks.level[blocks.Index(0, row) + c] =
                    static_cast<std::int16_t>(counts[c] > 0 ? sums[c] / counts[c] : kUnknown);
    }
}

// Blocks far from any contrast take the level of a neighbour that has one: a sweep down and right,
// then one up and left. Without any contrast at all every block is white.
void FillUnknownLevels(Blocks& blocks, int first, int end) {
    auto level = [&](int column, int row) -> std::int16_t& {
        return blocks.level[blocks.Index(column, row)];
    };
    for (int row = first; row < end; ++row)
        for (int column = 0; column < blocks.columns; ++column)
            if (level(column, row) < 0)
                level(column, row) = column > 0 && level(column - 1, row) >= 0 ? level(column - 1, row)
                                     : row > first                             ? level(column, row - 1)
                                                                               : kUnknown;
    for (int row = end - 1; row >= first; --row)
        for (int column = blocks.columns - 1; column >= 0; --column)
            if (level(column, row) < 0)
                level(column, row) = column + 1 < blocks.columns && level(column + 1, row) >= 0
                                         ? level(column + 1, row)
                                     : row + 1 < end ? level(column, row + 1)
                                                     : 0;
}

// A pixel is black below its block's threshold. A block with contrast is judged pixel by pixel
// against its level; a flat block is one colour, black only where it is clearly darker than the
// level around it, so that a plain background next to a code stays as light as its quiet zone.
// A flat black block's threshold is 255, which its pixels are all below; a flat white one's is 0.
std::uint8_t Threshold(const Blocks& blocks, std::size_t i) {
    if (blocks.mean[i] >= 0)
        return static_cast<std::uint8_t>(blocks.level[i]);
    return blocks.plain[i] < blocks.level[i] - kFlatMargin ? 255 : 0;
}

void WriteBlockRow(const LumImage& image, const Blocks& blocks, int row, LumImage& binary) {
    const auto width = static_cast<std::size_t>(image.width);
    // One threshold a pixel column, the last block's repeated past the image's right edge.
    std::vector<std::uint8_t> thresholds(static_cast<std::size_t>(blocks.columns) * kBlock);
    for (int column = 0; column < blocks.columns; ++column) {
        const std::uint32_t four = Threshold(blocks, blocks.Index(column, row)) * 0x01010101u;
        std::memcpy(thresholds.data() + static_cast<std::size_t>(column) * kBlock, &four, kBlock);
    }
    const int top = row * kBlock;
    for (int y = top; y < std::min(image.height, top + kBlock); ++y) {
        const std::uint8_t* in = image.Row(y);
        std::uint8_t* out = binary.Row(y);
        for (std::size_t x = 0; x < width; ++x)
            out[x] = in[x] < thresholds[x] ? 0 : 255;
    }
}

// The block rows [first, end) of the image into binary.
void BinarizeBand(const LumImage& image, int first, int end, LumImage& binary) {
    const int blockRows = (image.height + kBlock - 1) / kBlock;
    Blocks blocks;
    blocks.columns = (image.width + kBlock - 1) / kBlock;
    blocks.firstRow = std::max(0, first - kReach);
    blocks.rows = std::min(blockRows, end + kReach) - blocks.firstRow;
    const std::size_t count = static_cast<std::size_t>(blocks.columns) * blocks.rows;
    blocks.mean.resize(count);
    blocks.plain.resize(count);
    blocks.level.resize(count);
    for (int row = blocks.firstRow; row < blocks.firstRow + blocks.rows; ++row)
        MeasureBlockRow(image, row, blocks);
    Levels(blocks, first, end);
    FillUnknownLevels(blocks, first, end);
    for (int row = first; row < end; ++row)
        WriteBlockRow(image, blocks, row, binary);
}

} // namespace

LumImage Binarized(const LumImage& image) {
    if (image.Empty())
        return {};
    LumImage binary(image.width, image.height);
    const int blockRows = (image.height + kBlock - 1) / kBlock;
    const int bands =
        std::clamp(static_cast<int>(image.pixels.size() / kPixelsPerBand), 1, kMostBands);
    std::vector<std::thread> others;
    for (int band = 1; band < bands; ++band)
        others.emplace_back(BinarizeBand, std::cref(image), blockRows * band / bands,
                            blockRows * (band + 1) / bands, std::ref(binary));
    BinarizeBand(image, 0, blockRows / bands, binary);
    for (auto& thread : others)
        thread.join();
    return binary;
}
