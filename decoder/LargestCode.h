// Finding the QR codes in a screen image and choosing the one to report.
#pragma once

#include "decoder/ScreenImage.h"

#include <string>

// The UTF-8 text of the largest QR code in the image (by the area it covers), or the empty
// string when there is none.
std::string LargestQrCodeText(const ScreenImage& screen);
