// A quiet zone for a code that has none, as one drawn edge to edge on a plain dark window.
#include "decoder/QuietZone.h"

#include <algorithm>

namespace {

// The border: four modules of the smallest code, 21 modules a side, but at least 8 pixels.
int Border(const Area& code) {
    return std::max(8, std::max(code.width, code.height) * 4 / 21);
}

} // namespace

QuietZoned WithQuietZone(const LumImage& image, const Area& area, Polarity polarity) {
    const LumImage piece = Cropped(image, area, polarity);
    if (piece.Empty())
        return {};
    const auto [low, high] = std::minmax_element(piece.pixels.begin(), piece.pixels.end());
    const int middle = (*low + *high + 1) / 2;
    if (*high - *low < 16)
        return {};
    int left = piece.width, right = -1, top = piece.height, bottom = -1;
    for (int y = 0; y < piece.height; ++y)
        for (int x = 0; x < piece.width; ++x)
            if (piece.At(x, y) >= middle) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const Area code{left, top, right - left + 1, bottom - top + 1};
    const int border = Border(code);
    LumImage out(code.width + 2 * border, code.height + 2 * border);
    std::fill(out.pixels.begin(), out.pixels.end(), 255);
    for (int y = 0; y < code.height; ++y) {
        const std::uint8_t* in = piece.Row(code.top + y) + code.left;
        std::uint8_t* row = out.Row(border + y) + border;
        for (int x = 0; x < code.width; ++x)
            row[x] = in[x] < middle ? 0 : 255;
    }
    return {std::move(out), area.left + code.left - border, area.top + code.top - border};
}
