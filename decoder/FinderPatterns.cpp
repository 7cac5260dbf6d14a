// A quick count of what looks like the finder patterns of QR codes in a black-and-white image.
#include "decoder/FinderPatterns.h"

#include <array>
#include <cstdint>
#include <cstdlib>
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

// The five runs of the column through (x, y), a dark pixel: the dark run around it, and from there
// up and down a light and a dark run each.
bool ColumnLooksLikeFinder(const LumImage& bitmap, int x, int y) {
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
    const int lightUp = run(up, -1, false), lightDown = run(down, 1, false);
    const int darkUp = run(up, -1, true), darkDown = run(down, 1, true);
    return LooksLikeFinder({darkUp, lightUp, centre, lightDown, darkDown});
}

struct Pattern {
    int x, y, size; // centre column, last row that crossed it, and its width
};

// Adds the hit to the pattern it belongs to, one just above it whose centre it crosses, or else
// as a new one.
void Add(std::vector<Pattern>& patterns, int x, int y, int size) {
    for (Pattern& pattern : patterns)
        if (y - pattern.y <= pattern.size && std::abs(pattern.x - x) * 7 <= pattern.size) {
            pattern.y = y;
            return;
        }
    patterns.push_back({x, y, size});
}

} // namespace

int CountFinderPatterns(const LumImage& bitmap) {
    std::vector<Pattern> patterns;
    for (int y = 0; y < bitmap.height && patterns.size() < kEnough; y += kRowStep) {
        const std::uint8_t* row = bitmap.Row(y);
        // The last five runs, the newest last; a run of dark starts each candidate.
        std::array<int, 5> runs{};
        int length = 0;
        bool dark = row[0] == 0;
        int count = 0; // runs completed since the row began
        for (int x = 0; x <= bitmap.width; ++x) {
            const bool here = x < bitmap.width && row[x] == 0;
            if (x < bitmap.width && here == dark) {
                ++length;
                continue;
            }
            for (int i = 0; i < 4; ++i)
                runs[i] = runs[i + 1];
            runs[4] = length;
            ++count;
            // Five runs that end with a dark one begin with one too.
            const int centre = x - runs[4] - runs[3] - runs[2] / 2;
            if (dark && count >= 5 && LooksLikeFinder(runs) &&
                ColumnLooksLikeFinder(bitmap, centre, y))
                Add(patterns, centre, y, runs[0] + runs[1] + runs[2] + runs[3] + runs[4]);
            dark = here;
            length = 1;
        }
    }
    return static_cast<int>(patterns.size());
}
