// Black and white for the code readers: each pixel against the level of its neighbourhood.
#include "decoder/BlockLevels.h"

#include "decoder/SideBySide.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBlock = 4;        // pixels a side
constexpr int kReach = 4;        // blocks on each side whose means make a block's level
constexpr int kMinContrast = 16; // below this a block is flat: it has no mean of its own
// A flat block is dark only where it is darker than its level by more than a quarter of the
// greatest contrast of the 8 x 8 pixels from the corners of the blocks within two of it (a
// module of a code of low contrast is as flat as a block inside it), or by more than this where
// none of them has contrast.
constexpr int kFlatMargin = 40;
constexpr int kFlatShare = 4;
constexpr int kMarginReach = 2;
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

// The lowest, highest and summed pixel of each block of a row of blocks: down the pixel columns
// first, over whole rows, then across in pairs, in forms the compiler vectorises.
struct RowStats {
    std::vector<std::uint8_t> low, high;
    std::vector<std::uint16_t> sum;
    int rows = 0; // pixel rows measured

    RowStats(const LumImage& image, int top, std::size_t padded)
        : low(padded, 255), high(padded, 0), sum(padded),
          rows(std::min(kBlock, image.height - top)) {
        const auto width = static_cast<std::size_t>(image.width);
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t* pixels = image.Row(y);
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t pixel = pixels[x];
                low[x] = std::min(low[x], pixel);
                high[x] = std::max(high[x], pixel);
                sum[x] = static_cast<std::uint16_t>(sum[x] + pixel);
            }
        }
        // Past the right edge the last column counts again: the last block keeps its statistics.
        std::fill(low.begin() + static_cast<std::ptrdiff_t>(width), low.end(), low[width - 1]);
        std::fill(high.begin() + static_cast<std::ptrdiff_t>(width), high.end(), high[width - 1]);
        std::fill(sum.begin() + static_cast<std::ptrdiff_t>(width), sum.end(), sum[width - 1]);
        // Each entry from two neighbours, twice: entry b then holds block b.
        for (std::size_t count = padded; count > padded / kBlock; count /= 2)
            for (std::size_t i = 0; i < count / 2; ++i) {
                low[i] = std::min(low[2 * i], low[2 * i + 1]);
                high[i] = std::max(high[2 * i], high[2 * i + 1]);
                sum[i] = static_cast<std::uint16_t>(sum[2 * i] + sum[2 * i + 1]);
            }
    }
};

int RoundedMean(int sum, int count) {
    return (sum + count / 2) / count;
}

// Runs work(first, end) for bands of the rows [0, rows), side by side.
template <typename Work> void ByBands(int rows, Work work) {
    const int bands = (rows + kRowsPerBand - 1) / kRowsPerBand;
    RunSideBySide(static_cast<std::size_t>(bands), kHelpers, [&](std::size_t band) {
        const int first = static_cast<int>(band) * kRowsPerBand;
        work(first, std::min(rows, first + kRowsPerBand));
    });
}

} // namespace

BlockLevels::BlockLevels(const LumImage& image)
    : m_image(image), m_columns((image.width + kBlock - 1) / kBlock),
      m_rows((image.height + kBlock - 1) / kBlock) {
    const std::size_t count =
        static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    m_mean.resize(count);
    m_plain.resize(count);
    m_sharp.resize(count);
    m_margin.resize(count);
    m_across.resize(count);
    m_level.resize(count);
    ByBands(m_rows, [this](int first, int end) { Measure(first, end); });
    ByBands(m_rows, [this](int first, int end) {
        ComputeLevels(first, end);
        SpreadMargins(first, end);
    });
    FillEmptyRows();
}

// The block rows [first, end). A block has contrast when the 8 x 8 pixels from its corner have:
// an edge that falls between two blocks counts too. Its mean is its own pixels' where they have
// contrast, else those 8 x 8 pixels'. Means are rounded to the nearest, so that the levels of the
// inverted image are the inverted levels: LightOnDark reads as if the image were inverted first.
void BlockLevels::Measure(int first, int end) {
    const std::size_t padded = static_cast<std::size_t>(m_columns) * kBlock;
    RowStats below(m_image, first * kBlock, padded);
    for (int row = first; row < end; ++row) {
        const RowStats own = std::move(below);
        below = row + 1 < m_rows ? RowStats(m_image, (row + 1) * kBlock, padded) : own;
        const int belowRows = row + 1 < m_rows ? below.rows : 0;
        for (int column = 0; column < m_columns; ++column) {
            const auto b = static_cast<std::size_t>(column);
            const std::size_t next = column + 1 < m_columns ? b + 1 : b;
            const int low = std::min({own.low[b], own.low[next], below.low[b], below.low[next]});
            const int high =
                std::max({own.high[b], own.high[next], below.high[b], below.high[next]});
            const int columns = next != b ? 2 : 1;
            const int sum = own.sum[b] + (next != b ? own.sum[next] : 0) +
                            (belowRows > 0 ? below.sum[b] + (next != b ? below.sum[next] : 0) : 0);
            const std::size_t i = Index(column, row);
            m_plain[i] = static_cast<std::uint8_t>(RoundedMean(own.sum[b], kBlock * own.rows));
            m_sharp[i] = own.high[b] - own.low[b] >= kMinContrast ? 1 : 0;
            m_margin[i] = static_cast<std::uint8_t>(high - low >= kMinContrast ? high - low : 0);
            m_mean[i] = static_cast<std::int16_t>(
                m_sharp[i] != 0 ? m_plain[i]
                : high - low >= kMinContrast
                    ? RoundedMean(sum, columns * kBlock * (own.rows + belowRows))
                    : kUnknown);
        }
        // The greatest contrast within reach along the row; SpreadMargins takes it down.
        const std::uint8_t* contrast = m_margin.data() + Index(0, row);
        std::uint8_t* across = m_across.data() + Index(0, row);
        std::copy_n(contrast, m_columns, across);
        for (int d = 1; d <= kMarginReach; ++d)
            for (int c = 0; c < m_columns; ++c)
                across[c] = std::max({across[c], contrast[std::max(0, c - d)],
                                      contrast[std::min(m_columns - 1, c + d)]});
    }
}

// The margins of the block rows [first, end): from the greatest contrast within reach down the
// columns of the rows' greatest within reach across.
void BlockLevels::SpreadMargins(int first, int end) {
    for (int row = first; row < end; ++row) {
        std::uint8_t* margins = m_margin.data() + Index(0, row);
        std::copy_n(m_across.data() + Index(0, row), m_columns, margins);
        for (int r = std::max(0, row - kMarginReach); r <= std::min(m_rows - 1, row + kMarginReach);
             ++r) {
            const std::uint8_t* across = m_across.data() + Index(0, r);
            for (int c = 0; c < m_columns; ++c)
                margins[c] = std::max(margins[c], across[c]);
        }
        for (int c = 0; c < m_columns; ++c)
            margins[c] =
                static_cast<std::uint8_t>(margins[c] > 0 ? margins[c] / kFlatShare : kFlatMargin);
    }
}

// The sums and counts of the known means within reach along one row, by a sliding window.
void BlockLevels::RowSums(int row, std::int16_t* sums, std::int16_t* counts) const {
    int sum = 0, count = 0;
    for (int column = -kReach; column < m_columns; ++column) {
        if (const int enter = column + kReach; enter < m_columns) {
            const int mean = m_mean[Index(enter, row)];
            sum += std::max(mean, 0);
            count += mean >= 0 ? 1 : 0;
        }
        if (const int leave = column - kReach - 1; leave >= 0) {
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

// The levels of the block rows [first, end): the mean of the known means within reach. A window
// slides down the columns over the rows' sums, which a ring holds for the rows within reach.
// Then, along each row, a block without a level takes that of the nearest one to its left, or
// else to its right, that has one.
void BlockLevels::ComputeLevels(int first, int end) {
    const auto columns = static_cast<std::size_t>(m_columns);
    const int window = 2 * kReach + 1;
    std::vector<std::int16_t> ringSums(columns * static_cast<std::size_t>(window));
    std::vector<std::int16_t> ringCounts(ringSums.size());
    std::vector<int> sums(columns), counts(columns);
    auto slot = [&](std::vector<std::int16_t>& ring, int row) {
        return ring.data() + static_cast<std::size_t>(row % window) * columns;
    };
    for (int row = std::max(0, first - kReach) - kReach; row < end; ++row) {
        if (const int leave = row - kReach - 1; leave >= std::max(0, first - kReach))
            for (std::size_t c = 0; c < columns; ++c) {
                sums[c] -= slot(ringSums, leave)[c];
                counts[c] -= slot(ringCounts, leave)[c];
            }
        if (const int enter = row + kReach; enter >= 0 && enter < m_rows) {
            RowSums(enter, slot(ringSums, enter), slot(ringCounts, enter));
            for (std::size_t c = 0; c < columns; ++c) {
                sums[c] += slot(ringSums, enter)[c];
                counts[c] += slot(ringCounts, enter)[c];
            }
        }
        if (row < first)
            continue;
        std::int16_t* levels = m_level.data() + Index(0, row);
        for (std::size_t c = 0; c < columns; ++c)
            levels[c] = static_cast<std::int16_t>(counts[c] > 0 ? RoundedMean(sums[c], counts[c])
                                                                : kUnknown);
        for (std::size_t c = 1; c < columns; ++c)
            if (levels[c] < 0)
                levels[c] = levels[c - 1];
        for (std::size_t c = columns - 1; c-- > 0;)
            if (levels[c] < 0)
                levels[c] = levels[c + 1];
    }
}

// Rows without any level take the levels of the nearest row above, or else below, that has
// them. Without any contrast at all every block is white.
void BlockLevels::FillEmptyRows() {
    auto empty = [this](int row) { return m_level[Index(0, row)] < 0; };
    auto copy = [this](int from, int to) {
        std::copy_n(m_level.begin() + static_cast<std::ptrdiff_t>(Index(0, from)), m_columns,
                    m_level.begin() + static_cast<std::ptrdiff_t>(Index(0, to)));
    };
    for (int row = 1; row < m_rows; ++row)
        if (empty(row) && !empty(row - 1))
            copy(row - 1, row);
    for (int row = m_rows - 2; row >= 0; --row)
        if (empty(row) && !empty(row + 1))
            copy(row + 1, row);
    if (m_rows > 0 && empty(0))
        std::fill(m_level.begin(), m_level.end(), 0);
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
    const int x = std::max(0, left * kBlock - kQuietZone);
    const int y = std::max(0, top * kBlock - kQuietZone);
    return {x, y, std::min(m_image.width, (right + 1) * kBlock + kQuietZone) - x,
            std::min(m_image.height, (bottom + 1) * kBlock + kQuietZone) - y};
}

std::vector<Area> BlockLevels::DenseAreas() const {
    const int columns = (m_columns + kCellBlocks - 1) / kCellBlocks;
    const int rows = (m_rows + kCellBlocks - 1) / kCellBlocks;
    std::vector<int> contrasted(static_cast<std::size_t>(columns) * rows);
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column)
            if (m_sharp[Index(column, row)] != 0)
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
        const int cell = kCellBlocks * kBlock;
        const int x = std::max(0, left * cell - kQuietZone);
        const int y = std::max(0, top * cell - kQuietZone);
        areas.push_back({x, y, std::min(m_image.width, (right + 1) * cell + kQuietZone) - x,
                         std::min(m_image.height, (bottom + 1) * cell + kQuietZone) - y});
    }
    return areas;
}

// The pixel rows of one row of blocks within the area. A pixel is black below its block's
// threshold: the level for a block whose own pixels have contrast; for another 255, which all its
// pixels are below, or 0. LightOnDark reads every value inverted.
void BlockLevels::WriteRow(int row, const Area& area, Polarity polarity, LumImage& binary) const {
    const std::uint8_t flip = polarity == Polarity::LightOnDark ? 255 : 0;
    const int firstColumn = area.left / kBlock;
    const int endColumn = (area.left + area.width + kBlock - 1) / kBlock;
    // One threshold a pixel column, from the first block the area touches.
    std::vector<std::uint8_t> thresholds(static_cast<std::size_t>(endColumn - firstColumn) *
                                         static_cast<std::size_t>(kBlock));
    for (int column = firstColumn; column < endColumn; ++column) {
        const std::size_t i = Index(column, row);
        const int level = m_level[i] ^ flip;
        const int threshold = m_sharp[i] != 0                             ? level
                              : (m_plain[i] ^ flip) < level - m_margin[i] ? 255
                                                                          : 0;
        std::memset(thresholds.data() + static_cast<std::size_t>(column - firstColumn) * kBlock,
                    threshold, static_cast<std::size_t>(kBlock));
    }
    const std::uint8_t* rowThresholds = thresholds.data() + (area.left - firstColumn * kBlock);
    const auto width = static_cast<std::size_t>(area.width);
    const int top = std::max(area.top, row * kBlock);
    const int bottom = std::min(area.top + area.height, (row + 1) * kBlock);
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
    const int firstRow = area.top / kBlock;
    const int endRow = (area.top + area.height + kBlock - 1) / kBlock;
    ByBands(endRow - firstRow, [&](int first, int end) {
        for (int row = first; row < end; ++row)
            WriteRow(firstRow + row, area, polarity, binary);
    });
    return binary;
}
