// What drawing formatted text takes and gives: the window's text colours, font and image look-up
// for the tags, and the links found with their rectangles.
#pragma once

#include "toolkit/render/Font.h"
#include "toolkit/render/ImageDescriptor.h"
#include "toolkit/render/ImageView.h"

#include "platform/win32.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace DuiLib {

// The window's colours for text (window attributes of the same names).
struct TextColours {
    win32::DWORD defaultColour = 0xFF000000;   // "defaultfontcolor"
    win32::DWORD disabledColour = 0xFFA7A6AA;  // "disabledfontcolor"
    win32::DWORD linkColour = 0xFF0000FF;      // "linkfontcolor"
    win32::DWORD linkHoverColour = 0xFFD3215F; // "linkhoverfontcolor"
    win32::DWORD selectedColour = 0xFFBAE4FF;  // "selectedcolor"
};

struct FormattedTextOptions {
    FontSpec font = DefaultUiFont();
    win32::DWORD textColour = 0; // 0: the window's default colour
    win32::UINT flags = 0;       // DT_* placement flags; DT_SINGLELINE ignores "n" and "p"
    bool disabled = false;       // everything in the window's disabled colour
    TextColours colours;
    int hoveredLink = -1; // the link drawn in the hover colour
    // Fonts of "<f id>"; unknown ids keep the current font.
    std::function<std::optional<FontSpec>(int id)> fontById;
    // Pixels of "<i image>"; nothing draws nothing.
    std::function<std::optional<ImageView>(const ImageDescriptor& image)> image;
};

// One rectangle of a link: a link broken over lines gives one per line, all with its index.
struct FormattedLink {
    int index = 0;       // numbered from 0 in order of appearance
    std::u16string text; // the tag's argument
    win32::RECT rect{};
};

struct FormattedTextResult {
    win32::RECT extent{}; // what the text takes, placed in the rectangle as drawn
    std::vector<FormattedLink> links;
};

} // namespace DuiLib
