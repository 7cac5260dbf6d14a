// Black and white for the code readers: each pixel against the level of its neighbourhood.
#include "decoder/BlockLevels.h"

#include "decoder/SideBySide.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kReachPixels = 16; // how far a block's level looks, on each side
constexpr int kMinContrast = 24; // below this a block is flat: it has no mean of its own
// A flat block is dark only where it is darker than its level by more than this.
constexpr int kFlatMargin = 40;
// Kept around the blocks with contrast: a quiet zone of four modules of eight pixels.
constexpr int kQuietZone = 32;
constexpr int kUnknown = -1;
// Dense: cells of 8 x 8 blocks where at least this share of blocks have contrast, in clusters of at
// least two cells a side.
constexpr int kCellBlocks = 8;
constexpr double kDenseShare = 0.75;
constexpr int kDenseCells = 2;
// Larger images are measured and written in bands of block rows, side by side.
constexpr int kRowsPerBand = 64;
constexpr std::size_t kHelpers = 3;

// A row of column statistics halved: each entry from two neighbours. In this form, with no branch
// and the output apart from the input, the compiler vectorises it.
template <typename T, typename Combine>
void Pairs(T* values, std::size_t count, T* scratch, Combine combine) {
    for (std::size_t i = 0; i < count / 2; ++i)
        scratch[i] = combine(values[2 * i], values[2 * i + 1]);
    std::copy_n(scratch, count / 2, values);
}

// Runs rowWork(row) for rows [0, rows) in bands side by side.
template <typename RowWork> void ByBands(int rows, RowWork rowWork) {
    const int bands = (rows + kRowsPerBand - 1) / kRowsPerBand;
    RunSideBySide(static_cast<std::size_t>(bands), kHelpers, [&](std::size_t band) {
        const int first = static_cast<int>(band) * kRowsPerBand;
        for (int row = first; row < std::min(rows, first + kRowsPerBand); ++row)
            rowWork(row);
    });
}

} // namespace

BlockLevels::BlockLevels(const LumImage& image, int block)
    : m_image(image), m_block(block), m_reach(kReachPixels / block),
      m_columns((image.width + block - 1) / block), m_rows((image.height + block - 1) / block) {
    const std::size_t count = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    m_mean.resize(count);
    m_plain.resize(count);
    m_level.resize(count);
    ByBands(m_rows, [this](int row) { MeasureRow(row); });
    ComputeLevels();
    FillUnknownLevels();
}

// One row of blocks: down the pixel columns first, over whole rows, then across in pairs.
void BlockLevels::MeasureRow(int row) {
    constexpr std::size_t kSpan = 2048; // pixel columns at a time
    std::uint8_t low[kSpan], high[kSpan], lowScratch[kSpan / 2], highScratch[kSpan / 2];
    std::uint16_t sum[kSpan], sumScratch[kSpan / 2];
    const auto block = static_cast<std::size_t>(m_block);
    const auto width = static_cast<std::size_t>(m_image.width);
    const int top = row * m_block;
    const int height = std::min(m_block, m_image.height - top);
    for (std::size_t start = 0; start < width; start += kSpan) {
        const std::size_t span = std::min(kSpan, width - start);
        std::fill_n(low, span, 255);
        std::fill_n(high, span, 0);
        std::fill_n(sum, span, 0);
        for (int y = top; y < top + height; ++y) {
            const std::uint8_t* pixels = m_image.Row(y) + start;
            for (std::size_t x = 0; x < span; ++x) {
                const std::uint8_t pixel = pixels[x];
                low[x] = std::min(low[x], pixel);
                high[x] = std::max(high[x], pixel);
                sum[x] = static_cast<std::uint16_t>(sum[x] + pixel);
            }
        }
        // Past the right edge the last column counts again: the block keeps its statistics.
        const std::size_t padded = (span + block - 1) / block * block;
        std::fill(low + span, low + padded, low[span - 1]);
        std::fill(high + span, high + padded, high[span - 1]);
        std::fill(sum + span, sum + padded, sum[span - 1]);
        for (std::size_t n = padded; n > padded / block; n /= 2) {
            Pairs(low, n, lowScratch, [](std::uint8_t a, std::uint8_t b) { return std::min(a, b); });
            Pairs(high, n, highScratch,
                  [](std::uint8_t a, std::uint8_t b) { return std::max(a, b); });
            Pairs(sum, n, sumScratch, [](std::uint16_t a, std::uint16_t b) {
                return static_cast<std::uint16_t>(a + b);
            });
        }
        const std::size_t first = Index(static_cast<int>(start / block), row);
        for (std::size_t b = 0; b < padded / block; ++b) {
            // Rounded to the nearest, so that the levels of the inverted image are the inverted
            // levels: LightOnDark reads as if the image were inverted first.
            const int count = m_block * height;
            const int mean = (sum[b] + count / 2) / count;
            m_plain[first + b] = static_cast<std::uint8_t>(mean);
            m_mean[first + b] =
                static_cast<std::int16_t>(high[b] - low[b] >= kMinContrast ? mean : kUnknown);
        }
    }
}

// The sums and counts of the known means within reach along one row, by a sliding window.
void BlockLevels::RowSums(int row, std::int16_t* sums, std::int16_t* counts) const {
    int sum = 0, count = 0;
    for (int column = -m_reach; column < m_columns; ++column) {
        if (const int enter = column + m_reach; enter < m_columns) {
            const int mean = m_mean[Index(enter, row)];
            sum += std::max(mean, 0);
            count += mean >= 0 ? 1 : 0;
        }
        if (const int leave = column - m_reach - 1; leave >= 0) {
            const int mean = m_mean[Index(leave, row)];
            sum -= std::max(mean, 0);
            count -= mean >= 0 ? 1 : 0;
        }
        if (column >= 0) {
            sums[column] = static_cast<std::int16_t>(sum);
            counts[column] = static_cast<std::int16_t>(count);
        }
    }
}

// Each block's level: the mean of the known means within reach. A window slides down the
// columns over the rows' sums, which a ring holds for the rows within reach.
void BlockLevels::ComputeLevels() {
    const auto columns = static_cast<std::size_t>(m_columns);
    const int window = 2 * m_reach + 1;
    std::vector<std::int16_t> ringSums(columns * static_cast<std::size_t>(window));
    std::vector<std::int16_t> ringCounts(ringSums.size());
    std::vector<int> sums(columns), counts(columns);
    auto slot = [&](std::vector<std::int16_t>& ring, int row) {
        return ring.data() + static_cast<std::size_t>(row % window) * columns;
    };
    for (int row = -m_reach; row < m_rows; ++row) {
        if (const int leave = row - m_reach - 1; leave >= 0)
            for (std::size_t c = 0; c < columns; ++c) {
                sums[c] -= slot(ringSums, leave)[c];
                counts[c] -= slot(ringCounts, leave)[c];
            }
        if (const int enter = row + m_reach; enter < m_rows) {
            RowSums(enter, slot(ringSums, enter), slot(ringCounts, enter));
            for (std::size_t c = 0; c < columns; ++c) {
                sums[c] += slot(ringSums, enter)[c];
                counts[c] += slot(ringCounts, enter)[c];
            }
        }
        if (row >= 0)
            for (std::size_t c = 0; c < columns; ++c)
                m_level[Index(0, row) + c] =
                    static_cast<std::int16_t>(counts[c] > 0 ? (sums[c] + counts[c] / 2) / counts[c]
                                                            : kUnknown);
    }
}

// Blocks far from any contrast take the level of a neighbour that has one: a sweep down and right,
// then one up and left. Without any contrast at all every block is white.
void BlockLevels::FillUnknownLevels() {
    auto level = [&](int column, int row) -> std::int16_t& { return m_level[Index(column, row)]; };
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column)
            if (level(column, row) < 0)
                level(column, row) = column > 0 && level(column - 1, row) >= 0 ? level(column - 1, row)
                                     : row > 0                                 ? level(column, row - 1)
                                                                               : kUnknown;
    for (int row = m_rows - 1; row >= 0; --row)
        for (int column = m_columns - 1; column >= 0; --column)
            if (level(column, row) < 0)
                level(column, row) = column + 1 < m_columns && level(column + 1, row) >= 0
                                         ? level(column + 1, row)
                                     : row + 1 < m_rows ? level(column, row + 1)
                                                        : 0;
}

Area BlockLevels::Contrast() const {
    int left = m_columns, right = -1, top = m_rows, bottom = -1;
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column)
            if (m_mean[Index(column, row)] >= 0) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
    if (right < 0)
        return {};
    const int x = std::max(0, left * m_block - kQuietZone);
    const int y = std::max(0, top * m_block - kQuietZone);
    return {x, y, std::min(m_image.width, (right + 1) * m_block + kQuietZone) - x,
            std::min(m_image.height, (bottom + 1) * m_block + kQuietZone) - y};
}

std::vector<Area> BlockLevels::DenseAreas() const {
    const int columns = (m_columns + kCellBlocks - 1) / kCellBlocks;
    const int rows = (m_rows + kCellBlocks - 1) / kCellBlocks;
    std::vector<int> contrasted(static_cast<std::size_t>(columns) * rows);
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column)
            if (m_mean[Index(column, row)] >= 0)
                ++contrasted[static_cast<std::size_t>(row / kCellBlocks) * columns +
                             column / kCellBlocks];
    std::vector<bool> dense(contrasted.size());
    for (std::size_t i = 0; i < dense.size(); ++i)
        dense[i] = contrasted[i] >= kDenseShare * kCellBlocks * kCellBlocks;
    // Clusters of dense cells that touch, each by its bounding box, found by flooding from each
    // cell not yet taken.
    std::vector<Area> areas;
    std::vector<int> stack;
    for (int start = 0; start < static_cast<int>(dense.size()); ++start) {
        if (!dense[static_cast<std::size_t>(start)])
            continue;
        int left = columns, right = -1, top = rows, bottom = -1;
        dense[static_cast<std::size_t>(start)] = false;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int x = cell % columns, y = cell / columns;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= columns || ny >= rows)
                        continue;
                    const auto next = static_cast<std::size_t>(ny) * columns + nx;
                    if (dense[next]) {
                        dense[next] = false;
                        stack.push_back(static_cast<int>(next));
                    }
                }
        }
        if (right - left + 1 < kDenseCells || bottom - top + 1 < kDenseCells)
            continue;
        const int cell = kCellBlocks * m_block;
        const int x = std::max(0, left * cell - kQuietZone);
        const int y = std::max(0, top * cell - kQuietZone);
        areas.push_back({x, y, std::min(m_image.width, (right + 1) * cell + kQuietZone) - x,
                         std::min(m_image.height, (bottom + 1) * cell + kQuietZone) - y});
    }
    return areas;
}

// The pixel rows of one row of blocks within the area. A pixel is black below its block's
// threshold: the level for a block with contrast; for a flat one 255, which all its pixels are
// below, or 0. LightOnDark reads every value inverted.
void BlockLevels::WriteRow(int row, const Area& area, Polarity polarity, LumImage& binary) const {
    const std::uint8_t flip = polarity == Polarity::LightOnDark ? 255 : 0;
    const int firstColumn = area.left / m_block;
    const int endColumn = (area.left + area.width + m_block - 1) / m_block;
    // One threshold a pixel column, from the first block the area touches.
    std::vector<std::uint8_t> thresholds(static_cast<std::size_t>(endColumn - firstColumn) *
                                         static_cast<std::size_t>(m_block));
    for (int column = firstColumn; column < endColumn; ++column) {
        const std::size_t i = Index(column, row);
        const int level = m_level[i] ^ flip;
        const int threshold = m_mean[i] >= 0                                 ? level
                              : (m_plain[i] ^ flip) < level - kFlatMargin ? 255
                                                                            : 0;
        std::memset(thresholds.data() + static_cast<std::size_t>(column - firstColumn) * m_block,
                    threshold, static_cast<std::size_t>(m_block));
    }
    const std::uint8_t* rowThresholds = thresholds.data() + (area.left - firstColumn * m_block);
    const auto width = static_cast<std::size_t>(area.width);
    const int top = std::max(area.top, row * m_block);
    const int bottom = std::min(area.top + area.height, (row + 1) * m_block);
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* in = m_image.Row(y) + area.left;
        std::uint8_t* out = binary.Row(y - area.top);
        for (std::size_t x = 0; x < width; ++x)
            out[x] = (in[x] ^ flip) < rowThresholds[x] ? 0 : 255;
    }
}

LumImage BlockLevels::Binarized(const Area& area, Polarity polarity) const {
    if (area.Empty())
        return {};
    LumImage binary(area.width, area.height);
    const int firstRow = area.top / m_block;
    const int endRow = (area.top + area.height + m_block - 1) / m_block;
    ByBands(endRow - firstRow,
            [&](int row) { WriteRow(firstRow + row, area, polarity, binary); });
    return binary;
}
