// UTF-8 <-> UTF-16 through the system's two-pass conversion, and ASCII case folding.
#include "toolkit/core/UIString.h"

#include "platform/win32.h"

#include <algorithm>
#include <climits>

namespace DuiLib {

// Converts strings between UTF-8 and UTF-16, compares them without ASCII case and encodes single
// code points. Each conversion calls the system twice, first with no buffer to learn the length
// and then to fill a string of exactly that size. Empty, oversized and failing input gives an
// empty string, so callers can't tell these cases apart.
UiString Utf8ToUtf16(std::string_view utf8) {
    // The system call takes an int length and treats 0 as an error, so both cases are ruled out
    // before the cast.
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int count = static_cast<int>(utf8.size());
    const int wideCount =
        win32::MultiByteToWideChar(win32::CP_UTF8, 0, utf8.data(), count, nullptr, 0);
    if (wideCount <= 0)
        return {};
    UiString wide(static_cast<std::size_t>(wideCount), u'\0');
    win32::MultiByteToWideChar(win32::CP_UTF8, 0, utf8.data(), count, wide.data(), wideCount);
    return wide;
}

UiString Utf8ToUtf16(std::span<const std::uint8_t> utf8) {
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

std::string Utf16ToUtf8(std::u16string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
        return {};
    const int count = static_cast<int>(text.size());
    // CP_UTF8 requires the last two arguments, the default character and its flag, to be null.
    const int byteCount = win32::WideCharToMultiByte(win32::CP_UTF8, 0, text.data(), count, nullptr,
                                                     0, nullptr, nullptr);
    if (byteCount <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(byteCount), '\0');
    win32::WideCharToMultiByte(win32::CP_UTF8, 0, text.data(), count, bytes.data(), byteCount,
                               nullptr, nullptr);
    return bytes;
}

namespace {

template <typename Char>
bool EqualsNoCaseOf(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    // The four-iterator form also compares the lengths, so a prefix isn't equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](Char x, Char y) {
        return ToLowerAscii(static_cast<char16_t>(x)) == ToLowerAscii(static_cast<char16_t>(y));
    });
}

} // namespace

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return EqualsNoCaseOf(a, b);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return EqualsNoCaseOf(a, b);
}

// The high bits of the first byte give the sequence length, and each following byte carries six
// bits: U+20AC becomes E2 82 AC. The value isn't checked, so the caller must pass a valid scalar
// value.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace DuiLib
