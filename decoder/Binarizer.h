// Black and white for the code readers: each pixel against the level of its neighbourhood.
#pragma once

#include "decoder/LumImage.h"

// 0 where a pixel is darker than the level around it, 255 elsewhere. The level of each block of
// 8 x 8 pixels is the mean of the blocks with contrast within two blocks of it; a block without
// any takes a neighbour's, so that the inside of a large module keeps its colour.
LumImage Binarized(const LumImage& image);
