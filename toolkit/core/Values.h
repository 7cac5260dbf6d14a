// Readers for the value syntaxes shared by all markup attributes: integers, integer lists,
// colours, booleans and attribute lists. Image descriptors and language texts are read by the
// render engine (toolkit/render/ImageDescriptor.h, LanguageText.h).
#pragma once

#include "toolkit/core/UIString.h"

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace DuiLib {

struct IntResult {
    int value = 0;
    std::size_t end = 0; // position after the last character read
};

// Reads a decimal integer as wcstol does: whitespace skipped, optional sign, digits as far as
// they go. Without digits the value is 0 and `end` is `start`. Out-of-range values saturate.
IntResult ParseInt(std::u16string_view text, std::size_t start = 0);

// Reads `count` integers; after each number exactly one character is skipped, whatever it is.
// Numbers missing at the end of the text read as 0.
void ParseIntList(std::u16string_view text, std::span<int> values);

win32::RECT ParseRect(std::u16string_view text);   // left,top,right,bottom
win32::SIZE ParseSize(std::u16string_view text);   // width,height
win32::POINT ParsePoint(std::u16string_view text); // x,y

enum class LeadingBlanks { kKept, kSkipped };

// A colour #AARRGGBB, AARRGGBB or 0xAARRGGBB read as a 32-bit hexadecimal number after an
// optional "#"; six digits give alpha 0. With kSkipped, blanks before the "#" are skipped too.
std::uint32_t ParseColour(std::u16string_view text, LeadingBlanks blanks = LeadingBlanks::kKept);

// Only the exact word "true" is true.
inline bool ParseBool(std::u16string_view text) {
    return text == u"true";
}
// "true" with the letters compared without case.
inline bool ParseBoolNoCase(std::u16string_view text) {
    return EqualsNoCase(text, u"true");
}

using AttributePair = std::pair<UiString, UiString>;

// Attribute-list syntax: name="value" pairs separated by exactly one space. Reading stops at
// the first pair that breaks the form; the pairs before it are returned.
std::vector<AttributePair> ParseAttributeList(std::u16string_view text);

} // namespace DuiLib
