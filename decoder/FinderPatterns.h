// A quick count of what looks like the finder patterns of QR codes in a black-and-white image.
#pragma once

#include "decoder/LumImage.h"

#include <vector>

struct FinderPattern {
    double x, y; // the centre, as the rows and columns that cross it show it
    int size;    // its width, seven modules
};

// The places of the bitmap (0 black, anything else white) where a row, of every fourth one, and
// the column through the middle both cross dark, light, dark, light and dark runs in the ratios
// 1:1:3:1:1 of a finder pattern's centre: three a code of modules of 2 pixels or more. The count
// stops at 1000.
std::vector<FinderPattern> FindFinderPatterns(const LumImage& bitmap);
int CountFinderPatterns(const LumImage& bitmap);

// A group of three or more patterns of about the same size near each other, as a code's are.
struct CodeArea {
    Area area; // the box of the centres with room for the patterns and a quiet zone
    std::vector<FinderPattern> patterns;
};

// The groups the patterns make, their areas within bounds. At most `most`, the first found first.
std::vector<CodeArea> CodeAreas(const std::vector<FinderPattern>& patterns, const Area& bounds,
                                std::size_t most);
