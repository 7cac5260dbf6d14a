// Finding the QR codes of a screen or picture: a quick first reading, then retries.
#pragma once

#include "decoder/LargestCode.h"
#include "decoder/LumImage.h"
#include "decoder/ScreenImage.h"

#include <string>
#include <vector>

// Every code found where the image has contrast: first zxing-cpp on it in black and white by our
// own levels; only where that finds nothing, the retries for what it is known to miss (inverted,
// halved, zxing-cpp's own thresholds, libzbar), which run side by side on threads and all count.
std::vector<FoundCode> FindQrCodes(const LumImage& image);

// The UTF-8 text of the largest code, or the empty string when there is none.
std::string LargestQrCodeText(const LumImage& image);
std::string LargestQrCodeText(const ScreenImage& screen);
