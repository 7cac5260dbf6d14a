// A quick count of what looks like the finder patterns of QR codes in a black-and-white image.
#include "decoder/FinderPatterns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRowStep = 4;           // a pattern of 2-pixel modules is 14 rows tall
constexpr std::size_t kEnough = 1000; // counting stops here

// Runs of dark, light, dark, light, dark in the ratios 1:1:3:1:1, each within half a module.
bool LooksLikeFinder(const std::array<int, 5>& runs) {
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    if (total < 7)
        return false;
    // In sevenths of a module, to stay in integers: a run of m modules is 7 * m * total / 49.
    const int unit = total; // 7 modules * (total / 7) in sevenths
    auto near = [&](int run, int modules) {
        return std::abs(7 * run - modules * unit) * 2 <= unit;
    };
    return near(runs[0], 1) && near(runs[1], 1) && near(runs[2], 3) && near(runs[3], 1) &&
           near(runs[4], 1);
}

// Whether the five runs of the column through (x, y), a dark pixel, look like a pattern's: the
// dark run around it, and from there up and down a light and a dark run each. Sets middle to the
// middle of the dark run around (x, y).
bool ColumnLooksLikeFinder(const LumImage& bitmap, int x, int y, double& middle) {
    auto dark = [&](int row) { return bitmap.At(x, row) == 0; };
    auto run = [&](int& row, int step, bool colour) {
        int length = 0;
        while (row >= 0 && row < bitmap.height && dark(row) == colour) {
            ++length;
            row += step;
        }
        return length;
    };
    int up = y, down = y + 1;
    const int centre = run(up, -1, true) + run(down, 1, true);
    middle = (up + down) / 2.0;
    const int lightUp = run(up, -1, false), lightDown = run(down, 1, false);
    const int darkUp = run(up, -1, true), darkDown = run(down, 1, true);
    return LooksLikeFinder({darkUp, lightUp, centre, lightDown, darkDown});
}

// Where the run of row[x]'s colour ends: eight pixels at a time while they are all of it.
int RunEnd(const std::uint8_t* row, int x, int width) {
    const bool dark = row[x] == 0;
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    for (++x; x + 8 <= width; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        const bool hasBlack = ((word - kOnes) & ~word & kHighs) != 0;
        if (dark ? word != 0 : hasBlack)
            break;
    }
    while (x < width && (row[x] == 0) == dark)
        ++x;
    return x;
}

// The hits of one pattern: the sums of their centres, and the last row that crossed it.
struct Pattern {
    double x = 0, y = 0;
    int hits = 0, lastRow = 0, size = 0;
};

// Adds the hit to the pattern it belongs to, one just above it whose centre it crosses, or else
// as a new one.
void Add(std::vector<Pattern>& patterns, double x, double y, int row, int size) {
    for (Pattern& pattern : patterns)
        if (row - pattern.lastRow <= pattern.size &&
            std::abs(pattern.x / pattern.hits - x) * 7 <= pattern.size) {
            pattern.x += x;
            pattern.y += y;
            ++pattern.hits;
            pattern.lastRow = row;
            return;
        }
    patterns.push_back({x, y, 1, row, size});
}

} // namespace

std::vector<FinderPattern> FindFinderPatterns(const LumImage& bitmap) {
    std::vector<Pattern> patterns;
    for (int y = 0; y < bitmap.height && patterns.size() < kEnough; y += kRowStep) {
        const std::uint8_t* row = bitmap.Row(y);
        // The last five runs, the newest last.
        std::array<int, 5> runs{};
        int count = 0; // runs completed since the row began
        for (int x = 0; x < bitmap.width;) {
            const bool dark = row[x] == 0;
            const int end = RunEnd(row, x, bitmap.width);
            for (int i = 0; i < 4; ++i)
                runs[i] = runs[i + 1];
            runs[4] = end - x;
            ++count;
            x = end;
            // Five runs that end with a dark one begin with one too.
            const int start = x - runs[4] - runs[3] - runs[2];
            double middle = 0;
            if (dark && count >= 5 && LooksLikeFinder(runs) &&
                ColumnLooksLikeFinder(bitmap, start + runs[2] / 2, y, middle))
                Add(patterns, start + (runs[2] - 1) / 2.0, middle, y,
                    runs[0] + runs[1] + runs[2] + runs[3] + runs[4]);
        }
    }
    std::vector<FinderPattern> found;
    for (const Pattern& pattern : patterns)
        found.push_back({pattern.x / pattern.hits, pattern.y / pattern.hits, pattern.size});
    return found;
}

int CountFinderPatterns(const LumImage& bitmap) {
    return static_cast<int>(FindFinderPatterns(bitmap).size());
}

namespace {

// Patterns of one code: sizes within half of each other, centres no further apart than the
// largest code, 177 modules.
bool SameCode(const FinderPattern& a, const FinderPattern& b) {
    const int small = std::min(a.size, b.size), large = std::max(a.size, b.size);
    const int reach = large * 177 / 7;
    return 2 * large <= 3 * small && std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach;
}

} // namespace

std::vector<CodeArea> CodeAreas(const std::vector<FinderPattern>& patterns, const Area& bounds,
                                std::size_t most) {
    // Groups by flooding from each pattern not yet taken.
    std::vector<bool> taken(patterns.size());
    std::vector<CodeArea> areas;
    for (std::size_t start = 0; start < patterns.size() && areas.size() < most; ++start) {
        if (taken[start])
            continue;
        std::vector<std::size_t> group{start};
        taken[start] = true;
        for (std::size_t next = 0; next < group.size(); ++next)
            for (std::size_t other = 0; other < patterns.size(); ++other)
                if (!taken[other] && SameCode(patterns[group[next]], patterns[other])) {
                    taken[other] = true;
                    group.push_back(other);
                }
        if (group.size() < 3)
            continue;
        int left = bounds.left + bounds.width, right = bounds.left;
        int top = bounds.top + bounds.height, bottom = bounds.top;
        int size = 0;
        for (const std::size_t i : group) {
            const int x = static_cast<int>(patterns[i].x), y = static_cast<int>(patterns[i].y);
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
            size = std::max(size, patterns[i].size);
        }
        // Half a pattern to its edge, and a quiet zone of four modules.
        const int room = size / 2 + size * 4 / 7;
        const int x = std::max(bounds.left, left - room), y = std::max(bounds.top, top - room);
        CodeArea found{{x, y, std::min(bounds.left + bounds.width, right + room + 1) - x,
                        std::min(bounds.top + bounds.height, bottom + room + 1) - y},
                       {}};
        for (const std::size_t i : group)
            found.patterns.push_back(patterns[i]);
        areas.push_back(std::move(found));
    }
    return areas;
}
