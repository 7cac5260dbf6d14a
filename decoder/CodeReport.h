// What the readings print: the texts of the codes, or a JSON object for each.
#pragma once

#include "decoder/LargestCode.h"
#include "decoder/LumImage.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct ReportStyle {
    bool all = false;  // every code, not only the largest
    bool json = false; // a JSON object a code instead of its text
    char end = '\n';   // after each text or object
};

// The codes (the largest first) as printed for one picture; `file` is its name, none for the
// screen. A JSON object holds the file, the format, the text, the bytes in hex where they are not
// UTF-8, the four corners (null where the reader gives none) and the size of a module (null
// where it is not measured).
std::string CodeReport(std::span<const FoundCode> codes, const LumImage& image,
                       const std::optional<std::string>& file, const ReportStyle& style);

// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

// The bytes as a JSON string, with quotes; ill-formed UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view bytes);
