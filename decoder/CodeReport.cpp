// What the readings print: the texts of the codes, or a JSON object for each.
#include "decoder/CodeReport.h"

#include "decoder/ModuleSize.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The length of the well-formed UTF-8 sequence at the start of the bytes; 0 where there is none.
std::size_t SequenceLength(std::string_view bytes) {
    // The bytes must not be empty, as the first is read unchecked. Going through unsigned char
    // keeps bytes from 0x80 up from comparing as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    struct Form {
        unsigned char first, last; // of the lead byte
        std::size_t length;
        unsigned char secondLow, secondHigh; // of the byte after it
    };
    // The limits on the second byte shut out overlong forms (after E0 and F0), surrogates (after
    // ED) and values above U+10FFFF (after F4). Leads 80 to C1 and F5 to FF are in no row and so
    // give 0.
    static constexpr Form kForms[] = {
        {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
        {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
    };
    for (const Form& form : kForms) {
        if (lead < form.first || lead > form.last)
            continue;
        // The length is checked first, so that a sequence cut off at the end is refused before its
        // missing bytes are read.
        if (bytes.size() < form.length || byte(1) < form.secondLow || byte(1) > form.secondHigh)
            return 0;
        for (std::size_t i = 2; i < form.length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                return 0;
        return form.length;
    }
    return 0;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// The number with at most two decimals, as JSON writes it.
std::string Number(double value) {
    char digits[32];
    // 12.3456 becomes 1235 / 100 and prints as 12.35. A small negative such as -0.001 rounds to
    // negative zero, which the test for 0 turns into a plain "0".
    const double rounded = std::round(value * 100) / 100;
    const auto result = std::to_chars(digits, digits + sizeof digits, rounded == 0 ? 0 : rounded);
    return {digits, result.ptr};
}

std::string JsonObject(const FoundCode& code, const LumImage& image,
                       const std::optional<std::string>& file) {
    std::string json = "{\"file\":" + (file ? JsonString(*file) : "null");
    json += ",\"format\":" + JsonString(NameOf(code.format));
    json += ",\"text\":" + JsonString(code.text);
    // The text may have been converted from another character set, so the raw bytes are added
    // where they are not UTF-8 themselves.
    if (!IsUtf8(code.bytes))
        json += ",\"bytes\":\"" + Hex(code.bytes) + "\"";
    // Null where the reader gives no place (zxing-cpp has none for MaxiCode).
    const bool placed = std::any_of(code.corners.begin(), code.corners.end(),
                                    [](const CornerPoint& c) { return c.x != 0 || c.y != 0; });
    json += placed ? ",\"corners\":[" : ",\"corners\":null";
    for (std::size_t i = 0; placed && i < code.corners.size(); ++i)
        json += (i == 0 ? "[" : ",[") + Number(code.corners[i].x) + "," +
                Number(code.corners[i].y) + "]";
    json += placed ? "]" : "";
    // Only QR codes are measured; 0 stands for no size and prints as null.
    const double module = code.format == CodeFormat::QrCode ? ModuleSize(image, code) : 0;
    json += ",\"module_size\":" + (module > 0 ? Number(module) : "null") + "}";
    return json;
}

} // namespace

bool IsUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string JsonString(std::string_view bytes) {
    std::string json = "\"";
    while (!bytes.empty()) {
        const std::size_t length = SequenceLength(bytes);
        const auto c = static_cast<unsigned char>(bytes[0]);
        if (length == 0) {
            // Just one byte is skipped, so reading resumes at the next: E2 82 41 gives two
            // replacement characters and then "A", losing nothing that is well-formed.
            json += "\\ufffd";
            bytes.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            static constexpr char kDigits[] = "0123456789abcdef";
            json += "\\u00";
            json += kDigits[c >> 4];
            json += kDigits[c & 15];
        } else {
            json.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
    return json + "\"";
}

std::string CodeReport(std::span<const FoundCode> codes, const LumImage& image,
                       const std::optional<std::string>& file, const ReportStyle& style) {
    std::string report;
    // Taking the first code alone gives the largest only because the caller passes them sorted;
    // the minimum with the size keeps an empty list valid, and its report is empty.
    for (const FoundCode& code :
         style.all ? codes : codes.first(std::min<std::size_t>(codes.size(), 1))) {
        report += style.json ? JsonObject(code, image, file) : code.text;
        report += style.end;
    }
    return report;
}
