// Text across the selection boundary: line ends and encodings.
#include "platform/drivers/common/SelectionText.h"
#include "platform/api/Kernel.h"

#include <algorithm>

namespace win32::drivers {
namespace {

// Text leaving for other programs loses the CR of each CR LF and is then encoded; text coming in
// is decoded first and gets its missing CRs afterwards. The UTF-8 conversions measure with one
// call and fill a buffer of that size with a second. Nothing is kept between calls, so the
// functions can be called in any order.
std::u16string WithoutCrLf(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows stands for both
        out += text[i];
    }
    return out;
}

bool IsUtf8(std::string_view bytes) {
    // Empty text is settled here, since the test below reads a result of 0 as invalid.
    if (bytes.empty())
        return true;
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

} // namespace

std::string ToUtf8(std::u16string_view text) {
    const int wide = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    // A negative length becomes an empty string instead of a huge size_t.
    std::string bytes(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::u16string FromUtf8(std::string_view text) {
    const int count = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), count, nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(std::max(length, 0)), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), count, wide.data(), length);
    return wide;
}

std::string ToSelectionUtf8(std::u16string_view text) {
    return ToUtf8(WithoutCrLf(text));
}

std::string ToSelectionLatin1(std::u16string_view text) {
    const std::u16string lines = WithoutCrLf(text);
    std::string out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const char16_t unit = lines[i];
        if (unit <= 0xFF) {
            out += static_cast<char>(unit);
            continue;
        }
        // The pair D83D DE00 gives one '?' because its second half is skipped; a lone surrogate
        // also gives one, and the unit after it is looked at by itself.
        const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < lines.size() &&
                          lines[i + 1] >= 0xDC00 && lines[i + 1] < 0xE000;
        if (pair)
            ++i;
        out += '?';
    }
    return out;
}

std::u16string FromSelection(std::string_view bytes, TextEncoding encoding) {
    const bool utf8 =
        encoding == TextEncoding::Utf8 || (encoding == TextEncoding::Utf8OrLatin1 && IsUtf8(bytes));
    std::u16string decoded;
    if (utf8) {
        decoded = FromUtf8(bytes);
    } else {
        // Latin-1 bytes equal their code points. Without the unsigned step, E9 would become FFE9
        // where char is signed.
        for (const char byte : bytes)
            decoded += static_cast<char16_t>(static_cast<unsigned char>(byte));
    }
    std::u16string out;
    out.reserve(decoded.size() + decoded.size() / 16);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        // The test looks at the decoded text, not at the output: "a\n\nb" becomes "a\r\n\r\nb",
        // and "\r\n" passes unchanged.
        if (decoded[i] == u'\n' && (i == 0 || decoded[i - 1] != u'\r'))
            out += u'\r';
        out += decoded[i];
    }
    return out;
}

} // namespace win32::drivers
