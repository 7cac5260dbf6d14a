// The toolkit's string type and the few text helpers every part of the toolkit needs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace DuiLib {

using UiString = std::u16string;

// UTF-8 to UTF-16; ill-formed sequences become U+FFFD. A leading byte-order mark is kept.
UiString Utf8ToUtf16(std::string_view utf8);
UiString Utf8ToUtf16(std::span<const std::uint8_t> utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Appends one scalar value as UTF-8 (for callers that map offsets as they convert).
void AppendUtf8(std::string& out, char32_t c);

constexpr char16_t ToLowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Equality with the ASCII letters compared without case; every other unit must be equal.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

inline bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.starts_with(prefix);
}

inline bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

} // namespace DuiLib
