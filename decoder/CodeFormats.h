// The symbologies the readers know, as bits of a set, and their names on the command line.
#pragma once

#include <optional>
#include <span>
#include <string_view>

enum class CodeFormat : unsigned {
    QrCode = 1u << 0,
    DataMatrix = 1u << 1,
    Aztec = 1u << 2,
    Pdf417 = 1u << 3,
    MaxiCode = 1u << 4,
    Ean8 = 1u << 5,
    Ean13 = 1u << 6,
    UpcA = 1u << 7,
    UpcE = 1u << 8,
    Code39 = 1u << 9,
    Code93 = 1u << 10,
    Code128 = 1u << 11,
    Itf = 1u << 12,
    Codabar = 1u << 13,
};

constexpr unsigned FormatBit(CodeFormat format) {
    return static_cast<unsigned>(format);
}

constexpr unsigned kQrCodeOnly = FormatBit(CodeFormat::QrCode);
constexpr unsigned kEveryFormat = (1u << 14) - 1;

struct CodeFormatName {
    CodeFormat format;
    std::string_view name; // as printed; read without regard to case, spaces, '-' or '_'
};

std::span<const CodeFormatName> CodeFormatNames();

// The name of the format as printed.
std::string_view NameOf(CodeFormat format);

// The set named by a list of names separated by commas ("any" for every format); nothing when a
// name is not one of them or the list is empty.
std::optional<unsigned> CodeFormatsNamed(std::string_view list);
