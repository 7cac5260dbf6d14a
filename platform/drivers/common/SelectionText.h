// Text across the boundary of a selection or clipboard that other programs read: LF line ends
// outside, CR LF inside; UTF-8 and Latin-1.
#pragma once

#include <string>
#include <string_view>

namespace win32::drivers {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The encodings a selection's text comes in.
enum class TextEncoding { Utf8, Latin1, Utf8OrLatin1 };

// The program's text (CR LF between lines) as other programs take it: every CR LF becomes
// LF; a lone CR stays.
std::string ToSelectionUtf8(std::u16string_view text);
// The same as Latin-1: a character outside it (a surrogate pair counts as one) becomes '?'.
std::string ToSelectionLatin1(std::u16string_view text);

// Text another program offered, as the program keeps it: every LF not already after a CR
// becomes CR LF; a lone CR stays. Utf8OrLatin1 takes the bytes as UTF-8 when they are valid
// UTF-8 and as Latin-1 otherwise.
std::u16string FromSelection(std::string_view bytes, TextEncoding encoding);

} // namespace win32::drivers
