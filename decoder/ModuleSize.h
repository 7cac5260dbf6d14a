// The size of a QR code's modules, measured on the image where a reader found the code.
#pragma once

#include "decoder/LargestCode.h"
#include "decoder/LumImage.h"

// Pixels on a side of one module: the code's mean side over its number of modules, which a
// finder pattern at one of its corners tells (the runs 1:1:3:1:1 along the diagonal from the
// corner span seven modules). 0 where no corner shows a finder pattern.
double ModuleSize(const LumImage& image, const FoundCode& code);
