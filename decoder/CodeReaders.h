// The two code readers: zxing-cpp first, libzbar where zxing-cpp finds nothing.
#pragma once

#include "decoder/LargestCode.h"
#include "decoder/LumImage.h"

#include <string>
#include <string_view>
#include <vector>

// Every QR code zxing-cpp finds in the area of the image, with its own thresholds. Areas are
// divided by scale * scale and corners by scale, so that codes found in a rescaled copy compare
// with those of the original image; corners are in the image's pixels, not the area's.
std::vector<FoundCode> ReadWithZxing(const LumImage& image, const Area& area, double scale = 1);

// The same on an image that is black and white already (0 black, anything else white), as
// BlockLevels makes it: zxing-cpp's own thresholds take most of its time.
std::vector<FoundCode> ReadBitmapWithZxing(const LumImage& bitmap, double scale = 1);

// Every code of the formats (a set of CodeFormat bits) zxing-cpp finds in the image, turned and
// downscaled as it sees fit.
std::vector<FoundCode> ReadFormatsWithZxing(const LumImage& image, unsigned formats);

// The same with libzbar, which reads some dense codes at few pixels per module that zxing-cpp
// misses, scanning every density-th row and column. Nothing where libzbar cannot be loaded.
std::vector<FoundCode> ReadWithZbar(const LumImage& image, int density = 1, double scale = 1);

// The UTF-8 text of a code's bytes by zxing-cpp's rules, so that a code reads the same whichever
// reader finds it: valid UTF-8 stays, anything else is read in the character set it guesses.
std::string CodeText(std::string_view bytes);
