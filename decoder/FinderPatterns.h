// A quick count of what looks like the finder patterns of QR codes in a black-and-white image.
#pragma once

#include "decoder/LumImage.h"

#include <vector>

struct FinderPattern {
    int x, y; // the centre, as far as the rows looked at show it
    int size; // its width, seven modules
};

// The places of the bitmap (0 black, anything else white) where a row, of every fourth one, and
// the column through the middle both cross dark, light, dark, light and dark runs in the ratios
// 1:1:3:1:1 of a finder pattern's centre: three a code of modules of 2 pixels or more. The count
// stops at 1000.
std::vector<FinderPattern> FindFinderPatterns(const LumImage& bitmap);
int CountFinderPatterns(const LumImage& bitmap);

// The areas of the codes the patterns may belong to: three or more patterns of about the same
// size near each other, each group by the box of its centres with room for the patterns and a
// quiet zone, within bounds. At most `most`, the first found first.
std::vector<Area> CodeAreas(const std::vector<FinderPattern>& patterns, const Area& bounds,
                            std::size_t most);
