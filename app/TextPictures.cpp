// The QR code as text: an SVG picture, and half blocks for a terminal.
#include "app/TextPictures.h"

#include <cstdio>

namespace {

// Coordinates outside the symbol count as light, so callers may look past any edge. The low bit of
// a module's byte tells dark from light; the other bits are masked off.
bool Dark(const QRcode& symbol, int row, int column) {
    const int width = symbol.width;
    return row >= 0 && column >= 0 && row < width && column < width &&
           (symbol.data[row * width + column] & 1) != 0;
}

// The dark modules in module units, a run of a row as one rectangle.
std::string ModulePath(const QRcode& symbol) {
    std::string path;
    for (int row = 0; row < symbol.width; ++row)
        for (int column = 0; column < symbol.width;) {
            if (!Dark(symbol, row, column)) {
                ++column;
                continue;
            }
            int run = 1;
            // Needs no bound of its own: at column + run == width Dark gives false.
            while (Dark(symbol, row, column + run))
                ++run;
            // Dark modules in columns 2 to 4 of row 5 give "M2 5h3v1h-3z": three right, one down,
            // three back, closed.
            path.append("M").append(std::to_string(column)).append(" ");
            path.append(std::to_string(row)).append("h").append(std::to_string(run));
            path.append("v1h-").append(std::to_string(run)).append("z");
            column += run;
        }
    return path;
}

} // namespace

std::string QrSvg(const QRcode& symbol, const QrFrame& frame) {
    const std::string side = std::to_string(frame.side);
    char transform[96];
    // Side 500, border 40 and 21 modules give "translate(40 40) scale(20)". The cast keeps the
    // fraction when the modules don't divide the inner side evenly.
    std::snprintf(transform, sizeof transform, "translate(%d %d) scale(%.6g)", frame.border,
                  frame.border, double(frame.side - 2 * frame.border) / symbol.width);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side +
           "\" shape-rendering=\"crispEdges\">\n"
           "<rect width=\"" +
           side + "\" height=\"" + side + "\" fill=\"#fff\"/>\n<path transform=\"" + transform +
           "\" fill=\"#000\" d=\"" + ModulePath(symbol) + "\"/>\n</svg>\n";
}

std::string QrTerminalText(const QRcode& symbol, int margin) {
    // Black characters on a bright white ground, set on every line and reset at its end.
    constexpr const char* kBlackOnWhite = "\x1b[30;107m";
    constexpr const char* kReset = "\x1b[0m";
    // Indexed by upper, then lower module: dark over light is [1][0], the upper half block.
    constexpr const char* kCells[2][2] = {{" ", "\u2584"}, {"\u2580", "\u2588"}};
    const int first = -margin;
    const int end = symbol.width + margin;
    std::string text;
    // With 21 modules and margin 2, rows -2 to 22 make 13 lines; the last one's lower half is row
    // 23, which Dark gives as light.
    for (int row = first; row < end; row += 2) {
        text += kBlackOnWhite;
        for (int column = first; column < end; ++column)
            text += kCells[Dark(symbol, row, column)][Dark(symbol, row + 1, column)];
        text += kReset;
        text += '\n';
    }
    return text;
}
