// The symbologies the readers know and their names.
#include "decoder/CodeFormats.h"

#include <array>
#include <string>

namespace {

// Translates between format bits and their names through one table, read in both directions. A
// lookup by format scans it for the printed name. A list of names is cut at its commas, and each
// piece is folded and compared with the folded table names; the bits found are joined with OR, and
// one unknown piece rejects the whole list.
constexpr std::array kNames{
    CodeFormatName{CodeFormat::QrCode, "QRCode"},
    CodeFormatName{CodeFormat::DataMatrix, "DataMatrix"},
    CodeFormatName{CodeFormat::Aztec, "Aztec"},
    CodeFormatName{CodeFormat::Pdf417, "PDF417"},
    CodeFormatName{CodeFormat::MaxiCode, "MaxiCode"},
    CodeFormatName{CodeFormat::Ean8, "EAN-8"},
    CodeFormatName{CodeFormat::Ean13, "EAN-13"},
    CodeFormatName{CodeFormat::UpcA, "UPC-A"},
    CodeFormatName{CodeFormat::UpcE, "UPC-E"},
    CodeFormatName{CodeFormat::Code39, "Code39"},
    CodeFormatName{CodeFormat::Code93, "Code93"},
    CodeFormatName{CodeFormat::Code128, "Code128"},
    CodeFormatName{CodeFormat::Itf, "ITF"},
    CodeFormatName{CodeFormat::Codabar, "Codabar"},
};

// The name in lower case without spaces, '-' or '_'.
std::string Folded(std::string_view name) {
    std::string folded;
    for (const char c : name)
        if (c != ' ' && c != '-' && c != '_')
            folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return folded;
}

// Both sides are folded, so "ean_13" and "EAN-13" become "ean13" and give bit 6, which is 64.
// "any" and "qr" are extra spellings outside the table.
std::optional<unsigned> FormatsOfName(std::string_view name) {
    const std::string folded = Folded(name);
    if (folded == "any")
        return kEveryFormat;
    if (folded == "qr")
        return kQrCodeOnly;
    for (const CodeFormatName& entry : kNames)
        if (folded == Folded(entry.name))
            return FormatBit(entry.format);
    return std::nullopt;
}

} // namespace

std::span<const CodeFormatName> CodeFormatNames() {
    return kNames;
}

std::string_view NameOf(CodeFormat format) {
    for (const CodeFormatName& entry : kNames)
        if (entry.format == format)
            return entry.name;
    return "";
}

std::optional<unsigned> CodeFormatsNamed(std::string_view list) {
    unsigned formats = 0;
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma the count is npos, which takes all that is left. An empty piece, as from
        // "" or "qr,", matches no name.
        const std::optional<unsigned> named = FormatsOfName(list.substr(0, comma));
        if (!named)
            return std::nullopt;
        formats |= *named;
        if (comma == list.npos)
            return formats;
        list.remove_prefix(comma + 1);
    }
}
