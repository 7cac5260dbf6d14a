// A font as the skin describes it: face, pixel height and style.
#pragma once

#include <string>

namespace DuiLib {

struct FontSpec {
    std::u16string face;
    int size = 12; // character height in pixels
    int weight = 400;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;
};

// The "Font" element's font: the default user-interface font with its face replaced; bold
// raises the weight by 700.
FontSpec MakeFontSpec(std::u16string_view face, int size, bool bold, bool underline, bool italic);

// The font used where the skin names none.
FontSpec DefaultUiFont();

// The font's line height in pixels (ascent plus descent), for label size estimates.
int FontHeight(const FontSpec& font);

// Loads the font aliases that give the skin's Windows faces a local face with Chinese glyphs.
// Safe to call more than once; every text operation calls it first.
void InitialiseFonts();

} // namespace DuiLib
