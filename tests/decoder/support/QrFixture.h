// Small pictures of QR codes for the decoder's tests, made with libqrencode.
#pragma once

#include "decoder/LumImage.h"

#include <cstdint>
#include <string_view>

struct QrLook {
    int scale = 4;            // pixels a module
    int margin = 4;           // quiet zone, in modules
    std::uint8_t dark = 0;    // the modules' grey
    std::uint8_t light = 255; // the light modules' and the quiet zone's grey
};

// The code of the bytes (8-bit mode, level L), drawn as the look says.
LumImage QrPicture(std::string_view bytes, const QrLook& look = {});

// A background of one grey with the picture put at (x, y).
LumImage OnBackground(const LumImage& picture, int width, int height, std::uint8_t grey, int x,
                      int y);
