// The codes found in an image, and the choice of the one to report.
#pragma once

#include "decoder/CodeFormats.h"

#include <array>
#include <span>
#include <string>
#include <vector>

struct CornerPoint {
    double x = 0;
    double y = 0;
};

struct FoundCode {
    std::string text;  // UTF-8, exactly as decoded
    double area = 0;   // pixels of the image the code covers
    std::string bytes; // the code's bytes as they are, before any character set is read
    // In the image's pixels, in the order the reader gives them, going round the code.
    std::array<CornerPoint, 4> corners{};
    CodeFormat format = CodeFormat::QrCode;
};

// The area of a polygon given by its corners in order (the shoelace formula), so that a tilted
// code counts by what it covers.
double PolygonArea(std::span<const CornerPoint> corners);

// The code that covers the largest area; of equal ones the first found. Null when there is none.
const FoundCode* LargestCode(std::span<const FoundCode> codes);

// The text of the largest code, or the empty string when there is none.
std::string LargestCodeText(std::span<const FoundCode> codes);

// The codes moved from a piece of the image to the image: corners divided by the piece's scale,
// then moved by the place of its top-left pixel.
void PlaceCodes(std::vector<FoundCode>& codes, double left, double top, double scale = 1);

// Each code once, the largest first (of equal ones the first found): codes with the same bytes
// whose centres lie within half a side of each other are one code found by several readings.
std::vector<FoundCode> DistinctCodes(std::vector<FoundCode> codes);
