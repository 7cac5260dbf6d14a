// Message boxes drawn by a driver with cairo and pango: their buttons, layout and pixels.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <string>
#include <vector>

struct _cairo;

namespace win32::drivers {

struct BoxButton {
    std::string label; // UTF-8, in the user's language
    int result;
};
// The buttons of a message box type, the default first.
std::vector<BoxButton> ButtonsFor(UINT type);
// What Escape and the close request answer: the cancelling button, or the only one.
int CancelResult(UINT type);

// A box's content and where its parts go, in units.
struct MessageBoxLayout {
    UINT type = 0;
    std::string text; // UTF-8
    std::string caption;
    int width = 0;
    int height = 0;
    int textX = 0;
    int textY = 0;
    std::vector<RECT> buttons;
    int focused = 0;
    int hot = -1;
    int pressed = -1;
};

// Places the text and the buttons of the box.
void Measure(MessageBoxLayout& layout, std::size_t buttonCount);
// Draws the whole box, in units (the caller scales the context to the screen's pixels).
void Draw(_cairo* cr, const MessageBoxLayout& layout);
// The button under a point of the box, in its pixels at the scale; -1 for none.
int ButtonAt(const MessageBoxLayout& layout, int scale, int pixelX, int pixelY);

} // namespace win32::drivers
