// A quick count of what looks like the finder patterns of QR codes in a black-and-white image.
#pragma once

#include "decoder/LumImage.h"

// The places of the bitmap (0 black, anything else white) where a row, of every fourth one, and
// the column through the middle both cross dark, light, dark, light and dark runs in the ratios
// 1:1:3:1:1 of a finder pattern's centre: three a code of modules of 2 pixels or more. The count
// stops at 1000.
int CountFinderPatterns(const LumImage& bitmap);
