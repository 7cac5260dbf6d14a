// Capture of the whole screen of the current X display.
#pragma once

#include "decoder/ScreenImage.h"

#include <optional>

// The root window's pixels, or nothing when there is no display. Writes nothing anywhere: the
// tool reads whatever this program writes, standard error included, as a decoded text.
std::optional<ScreenImage> CaptureScreen();
