// The QR code as text: an SVG picture, and half blocks for a terminal.
#pragma once

#include "app/QrImage.h"

#include <string>

// An SVG of the frame's side: a white square and the dark modules as one path of squares in the
// frame's inner square, drawn with crisp edges.
std::string QrSvg(const QRcode& symbol, const QrFrame& frame);

// Lines of Unicode half blocks, two module rows a line, black on white whatever the terminal's
// colours, with a light border of `margin` modules.
std::string QrTerminalText(const QRcode& symbol, int margin);
