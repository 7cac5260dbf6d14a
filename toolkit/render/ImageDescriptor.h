// Image descriptors: a plain image name, or key='value' pairs saying which part of which image
// goes where and how.
#pragma once

#include "platform/win32.h"

#include <string>
#include <string_view>

namespace DuiLib {

// The first form is read by background, button, edit and layered-window images; the second by
// the state images of every control and by menu icons, and lacks "color", "scale9" and "hsl".
enum class DescriptorForm { kFirst, kSecond };

struct ImageDescriptor {
    std::u16string name;    // "file" or "res"; the whole text when it holds no pair
    std::u16string resType; // with "res": the resource type
    bool colour = false;    // "color": name is a colour #AARRGGBB drawn as a one-pixel image
    win32::RECT dest{};     // from the control's top-left; all 0: the whole control
    win32::RECT source{};   // part of the image; all 0: the whole image
    win32::RECT corner{};   // nine-grid margins in image pixels
    win32::DWORD mask = 0;  // colour that becomes transparent at loading
    int fade = 255;         // constant opacity, 0 to 255
    bool hole = false;      // leave the nine-grid's middle out
    bool xTiled = false;
    bool yTiled = false;
    bool hsl = false; // follows the window-wide hue, saturation and lightness

    bool IsEmpty() const { return name.empty(); }
};

// Reading stops at the first pair that is not key, optional blanks, "=", optional blanks and a
// value in single quotes, or that is not separated from the previous one by exactly one space.
// Unknown keys and empty values are ignored.
ImageDescriptor ParseImageDescriptor(std::u16string_view text,
                                     DescriptorForm form = DescriptorForm::kFirst);

} // namespace DuiLib
