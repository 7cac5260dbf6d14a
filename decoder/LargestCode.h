// The codes found in an image, and the choice of the one to report.
#pragma once

#include <span>
#include <string>
#include <vector>

struct CornerPoint {
    double x = 0;
    double y = 0;
};

struct FoundCode {
    std::string text; // UTF-8, exactly as decoded
    double area = 0;  // pixels of the image the code covers
};

// The area of a polygon given by its corners in order (the shoelace formula), so that a tilted
// code counts by what it covers.
double PolygonArea(std::span<const CornerPoint> corners);

// The code that covers the largest area; of equal ones the first found. Null when there is none.
const FoundCode* LargestCode(std::span<const FoundCode> codes);

// The text of the largest code, or the empty string when there is none.
std::string LargestCodeText(std::span<const FoundCode> codes);
