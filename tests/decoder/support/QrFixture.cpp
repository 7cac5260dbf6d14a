// Small pictures of QR codes for the decoder's tests, made with libqrencode.
#include "QrFixture.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

// Encodes bytes with libqrencode and paints the modules pixel by pixel into a grey image. A second
// function pastes such an image onto a larger plain one, for tests that need the code somewhere in
// a scene.
LumImage QrPicture(std::string_view bytes, const QrLook& look) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), 0, QR_ECLEVEL_L),
        QRcode_free);
    if (!code)
        throw std::runtime_error("libqrencode could not encode the text");
    // The margin counts on both sides: a code of 21 modules with margin 4 is 29 modules wide, so
    // 116 pixels at scale 4.
    const int modules = code->width + 2 * look.margin;
    LumImage picture(modules * look.scale, modules * look.scale);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // With scale 4 and margin 4, pixel 16 is module 0, while pixel 15 gives -1 and so lies
            // in the margin.
            const int mx = x / look.scale - look.margin, my = y / look.scale - look.margin;
            const bool inside = mx >= 0 && my >= 0 && mx < code->width && my < code->width;
            // Only the lowest bit of libqrencode's module byte is its colour; the others tell what
            // the module is part of.
            const bool dark = inside && (code->data[my * code->width + mx] & 1) != 0;
            picture.Row(y)[x] = dark ? look.dark : look.light;
        }
    return picture;
}

LumImage OnBackground(const LumImage& picture, int width, int height, std::uint8_t grey, int x,
                      int y) {
    LumImage screen(width, height);
    std::fill(screen.pixels.begin(), screen.pixels.end(), grey);
    // Rows and columns past the right or bottom edge are cut off; x and y must not be negative,
    // nor x beyond the width.
    for (int row = 0; row < picture.height && y + row < height; ++row)
        std::copy_n(picture.Row(row), std::min(picture.width, width - x), screen.Row(y + row) + x);
    return screen;
}
