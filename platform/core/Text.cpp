// UTF-8 <-> UTF-16 conversion with the system's replacement rules.
#include "platform/win32.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace win32 {
namespace {

// Converts text between UTF-8 and UTF-16, one scalar value at a time. Each public function checks
// its arguments, settles the input length, then loops over a decoder that advances the shared
// index and encodes what it returns. Malformed input becomes this replacement character, or fails
// the call when the caller's flags ask for that. An output size of 0 asks for the needed length
// only. Failures return 0 with the last error set.
constexpr char32_t kReplacement = 0xFFFD;

// CP_ACP is accepted as another name for UTF-8; both take the same path.
bool IsKnownCodePage(UINT codePage) {
    return codePage == CP_UTF8 || codePage == CP_ACP;
}

// Decodes one scalar value at bytes[i]; an ill-formed sequence yields U+FFFD and consumes its
// maximal subpart (at least one byte), as Unicode recommends.
char32_t DecodeUtf8(const unsigned char* bytes, int count, int& i) {
    // The caller guarantees i < count. The lead byte is consumed whatever it is, so the callers'
    // loops always advance.
    const unsigned char lead = bytes[i++];
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t value = 0;
    // These bounds apply to the second byte only. They are narrowed after E0 and F0 to refuse
    // overlong forms, after ED to refuse surrogates, and after F4 to stay within U+10FFFF.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            lower = 0xA0;
        if (lead == 0xED)
            upper = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            lower = 0x90;
        if (lead == 0xF4)
            upper = 0x8F;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < length; ++k) {
        if (i >= count)
            return kReplacement;
        const unsigned char next = bytes[i];
        // The offending byte is not consumed, since it may start the next character: E2 82 41
        // gives U+FFFD and then the letter A.
        if (next < lower || next > upper)
            return kReplacement;
        lower = 0x80;
        upper = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3F);
        ++i;
    }
    return value;
}

// Decodes one scalar value at wide[i]; an unpaired surrogate yields U+FFFD.
char32_t DecodeUtf16(const WCHAR* wide, int count, int& i) {
    const char32_t unit = wide[i++];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // The second unit is consumed only if it completes the pair; otherwise it is decoded on
        // its own next time. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (i < count && wide[i] >= 0xDC00 && wide[i] <= 0xDFFF) {
            const char32_t low = wide[i++];
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        return kReplacement;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return kReplacement;
    return unit;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR wide,
                        int wideCount) {
    if (!IsKnownCodePage(codePage) || bytes == nullptr || byteCount == 0 || wideCount < 0 ||
        (wideCount > 0 && wide == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    // A negative count means zero-terminated text, and the terminator is converted and counted
    // too: "Hi" gives 3. With an explicit count no terminator is added.
    const int count =
        byteCount < 0 ? static_cast<int>(std::char_traits<char>::length(bytes)) + 1 : byteCount;
    // One pass: it only counts when there is no buffer, and writes straight into it otherwise.
    const bool counting = wideCount == 0;
    int needed = 0;
    // Keeps counting past the end of the buffer without writing, which is how the check after the
    // loop detects overflow. By then the part that fitted has already been written.
    auto put = [&](char16_t unit) {
        if (!counting && needed < wideCount)
            wide[needed] = unit;
        ++needed;
    };
    for (int i = 0; i < count;) {
        // Runs of ASCII, the bulk of markup, eight bytes at a time.
        while (i + 8 <= count && (counting || needed + 8 <= wideCount)) {
            std::uint64_t eight;
            // Copying avoids an unaligned read. The mask tests the top bit of all eight bytes at
            // once; if any is set, the code below takes one character and the outer loop tries
            // this path again.
            std::memcpy(&eight, in + i, 8);
            if (eight & 0x8080808080808080u)
                break;
            if (!counting)
                for (int k = 0; k < 8; ++k)
                    wide[needed + k] = in[i + k];
            i += 8;
            needed += 8;
        }
        if (i >= count)
            break;
        if (in[i] < 0x80) {
            put(static_cast<char16_t>(in[i++]));
            continue;
        }
        const char32_t c = DecodeUtf8(in, count, i);
        if (c == kReplacement && (flags & MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        if (c >= 0x10000) {
            // Splits the 20 bits above 0x10000 into two halves: 0x1F600 leaves 0xF600, giving D83D
            // and DE00.
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    if (!counting && needed > wideCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR bytes,
                        int byteCount, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    // UTF-8 has no default character: the system refuses one.
    if (!IsKnownCodePage(codePage) || wide == nullptr || wideCount == 0 || byteCount < 0 ||
        (byteCount > 0 && bytes == nullptr) || defaultChar != nullptr ||
        usedDefaultChar != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int count =
        wideCount < 0 ? static_cast<int>(std::char_traits<char16_t>::length(wide)) + 1 : wideCount;
    std::string out;
    // Three bytes per unit is the upper bound: a single unit needs at most three, and a surrogate
    // pair needs four for its two units.
    out.reserve(static_cast<std::size_t>(count) * 3);
    for (int i = 0; i < count;) {
        const char32_t c = DecodeUtf16(wide, count, i);
        // wide[i - 1] is the unit just consumed, which tells a genuine U+FFFD in the input from
        // one that stands for an unpaired surrogate. Only the latter is an error.
        if (c == kReplacement && wide[i - 1] != 0xFFFD && (flags & WC_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // 0x20AC is written as E2 82 AC: the top four bits, then two groups of six.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    const int needed = static_cast<int>(out.size());
    if (byteCount == 0)
        return needed;
    // The result is complete before the buffer is touched, so a buffer that is too small is left
    // unchanged.
    if (needed > byteCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Adds no terminator; one is present only if it was part of the counted input.
    out.copy(bytes, out.size());
    return needed;
}

} // namespace win32
