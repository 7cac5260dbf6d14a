// Readers for the shared value syntaxes of the skin markup.
#include "toolkit/core/Values.h"

#include <array>
#include <limits>

namespace DuiLib {
namespace {

// The blanks that wcstol skips.
bool IsCSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Markup whitespace: any code up to 32.
bool IsBlank(char16_t c) {
    return c > 0 && c <= u' ';
}

// Gives 0 to 15, or -1 for other characters, so `>= 0` serves as the digit test in ParseHex.
int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// wcstoul with base 16: blanks, optional sign, optional "0x"; saturates at 32 bits.
std::uint32_t ParseHex(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // "0x" counts as a prefix only when a hex digit follows it.
    if (i + 2 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<std::uint64_t>(HexDigit(text[i]));
        // Clamping at each step keeps `value` within 32 bits, so the next `value * 16 + digit`
        // fits in 64 bits however long the digit run is.
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            overflow = true;
            value = std::numeric_limits<std::uint32_t>::max();
        }
    }
    // Saturation is settled before the sign, so an overflowing number gives 0xFFFFFFFF with or
    // without a minus.
    if (overflow)
        return std::numeric_limits<std::uint32_t>::max();
    const auto result = static_cast<std::uint32_t>(value);
    // The negation wraps modulo 2^32: "-1" becomes 0xFFFFFFFF.
    return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

// Reads the text from `i` up to `stop`; false when the text ends first.
bool ReadUntil(std::u16string_view text, std::size_t& i, char16_t stop, std::u16string_view& out) {
    const std::size_t end = text.find(stop, i);
    if (end == std::u16string_view::npos)
        return false;
    out = text.substr(i, end - i);
    // `i` is left on the stop character, so the caller has to step over it. On failure neither `i`
    // nor `out` is changed.
    i = end;
    return true;
}

} // namespace

IntResult ParseInt(std::u16string_view text, std::size_t start) {
    IntResult result{0, start};
    std::size_t i = start;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Blanks and a sign without a digit after them do not count as read: `result` still holds 0
    // and `start`.
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
        return result;
    constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // The magnitude stops growing once it is past kLimit + 1, which keeps it far inside 64
        // bits. The loop still walks over the remaining digits, so `end` lies behind the whole
        // number.
        if (magnitude <= kLimit + 1)
            magnitude = magnitude * 10 + (text[i] - u'0');
    }
    // The negative range reaches one further than the positive one: "-2147483648" is exact, while
    // "2147483648" saturates to 2147483647.
    if (negative)
        result.value = static_cast<int>(magnitude > kLimit + 1 ? -(kLimit + 1) : -magnitude);
    else
        result.value = static_cast<int>(magnitude > kLimit ? kLimit : magnitude);
    result.end = i;
    return result;
}

void ParseIntList(std::u16string_view text, std::span<int> values) {
    std::size_t position = 0;
    // For "10,20,,5" the reads start at 0, 3, 6 and 7 and give 10, 20, 0, 5: the read at 6 finds
    // no digit, ends where it began, and the comma there is then skipped as the separator.
    for (int& value : values) {
        const IntResult number = ParseInt(text, position);
        value = number.value;
        // One separator skipped, but never past the end of the text.
        position = number.end < text.size() ? number.end + 1 : text.size();
    }
}

win32::RECT ParseRect(std::u16string_view text) {
    // A short list leaves the last sides at 0: "1,2" gives left 1, top 2, right 0, bottom 0.
    std::array<int, 4> v{};
    ParseIntList(text, v);
    return win32::RECT{v[0], v[1], v[2], v[3]};
}

win32::SIZE ParseSize(std::u16string_view text) {
    std::array<int, 2> v{};
    ParseIntList(text, v);
    return win32::SIZE{v[0], v[1]};
}

win32::POINT ParsePoint(std::u16string_view text) {
    std::array<int, 2> v{};
    ParseIntList(text, v);
    return win32::POINT{v[0], v[1]};
}

std::uint32_t ParseColour(std::u16string_view text, LeadingBlanks blanks) {
    std::size_t i = 0;
    if (blanks == LeadingBlanks::kSkipped) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
    }
    if (i < text.size() && text[i] == u'#')
        ++i;
    // ParseHex skips blanks itself, so they may stand before bare digits even with kKept. Before a
    // "#" they matter: with kKept, " #FF0000" reaches ParseHex with the "#" still in it and reads
    // as 0.
    return ParseHex(text.substr(i));
}

std::vector<AttributePair> ParseAttributeList(std::u16string_view text) {
    std::vector<AttributePair> pairs;
    std::size_t i = 0;
    // For `a="1" b="2"` the first round takes `a` and `1`, steps over the closing quote and the
    // space, and the second round starts at `b`. Names are taken verbatim up to the "=", and
    // values have no escapes: the next quote ends them.
    while (i < text.size()) {
        std::u16string_view name;
        if (!ReadUntil(text, i, u'=', name))
            break;
        ++i; // "="
        if (i >= text.size() || text[i] != u'"')
            break;
        ++i;
        std::u16string_view value;
        if (!ReadUntil(text, i, u'"', value))
            break;
        ++i; // closing quote
        // Copied into strings because both views point into the caller's text, which the returned
        // list may outlive.
        pairs.emplace_back(UiString(name), UiString(value));
        if (i >= text.size() || text[i] != u' ')
            break;
        ++i;
    }
    return pairs;
}

} // namespace DuiLib
