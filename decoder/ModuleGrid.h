// Reading a code's modules straight from the screen once its three finder patterns are known:
// for codes whose modules are plain to see but too soft or small for the readers' own finding.
#pragma once

#include "decoder/FinderPatterns.h"
#include "decoder/LargestCode.h"
#include "decoder/LumImage.h"

struct SampledCode {
    LumImage modules; // 4 x 4 pixels a module, black 0, with a quiet zone of four modules
    double area = 0;  // pixels of the image the code covers
    // The code's corners in the image: top left, top right, bottom right, bottom left.
    std::array<CornerPoint, 4> corners{};
};

// The modules at the centres of the grid that the patterns (the top-left one, the other two in
// any order) span, each dark or light against the mean of them all; LightOnDark: inverted. Empty
// where the patterns do not make the corners of a square code of 21 to 177 modules.
SampledCode SampleModules(const LumImage& image, const FinderPattern (&patterns)[3],
                          Polarity polarity);

// The same for three patterns in any order: the top-left one is the corner of the right angle.
SampledCode SampleModulesOf(const LumImage& image, const std::vector<FinderPattern>& patterns,
                            Polarity polarity);
