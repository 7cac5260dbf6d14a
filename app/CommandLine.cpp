// GNU-style options: long names, the short -h and -v, --name=VALUE and "--" before operands.
#include "app/CommandLine.h"

#include <array>
#include <initializer_list>
#include <string_view>

#ifndef VELLORA_VERSION
#define VELLORA_VERSION "0"
#endif

namespace {

struct OptionSpec {
    std::string_view longName;
    std::string_view shortName;
    Command command;
    int minOperands;
    int maxOperands; // -1: any number
    std::string_view operandsName;
};

constexpr std::array kOptions{
    OptionSpec{"--help", "-h", Command::Help, 0, 0, ""},
    OptionSpec{"--version", "-v", Command::Version, 0, 0, ""},
    OptionSpec{"--png", "", Command::Png, 1, 2, "FILE [TEXT]"},
    OptionSpec{"--scan", "", Command::Scan, 0, -1, "[FILE...]"},
    OptionSpec{"--copy", "", Command::Copy, 0, 1, "[TEXT]"},
};

const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& option : kOptions)
        if (name == option.longName || (!option.shortName.empty() && name == option.shortName))
            return &option;
    return nullptr;
}

// The message of a usage error: its parts, then where to look; one line, whatever the words hold.
ParsedCommandLine UsageError(std::initializer_list<std::string_view> parts) {
    std::string message;
    for (std::string_view part : parts)
        for (const char c : part)
            message += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    message += "; try 'vellora --help'";
    return {{}, message};
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& argv) {
    ParsedCommandLine parsed;
    const OptionSpec* chosen = nullptr;
    bool operandsOnly = false;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        std::string_view word = argv[i];
        const bool option = !operandsOnly && word.size() > 1 && word[0] == '-';
        if (option && word == "--") {
            operandsOnly = true;
            continue;
        }
        if (!option) {
            parsed.line.arguments.push_back(argv[i]);
            continue;
        }
        std::string_view value;
        bool hasValue = false;
        if (const auto equals = word.find('='); word.starts_with("--") && equals != word.npos) {
            value = word.substr(equals + 1);
            word = word.substr(0, equals);
            hasValue = true;
        }
        const OptionSpec* spec = FindOption(word);
        if (spec == nullptr)
            return UsageError({"unknown option '", word, "'"});
        if (chosen != nullptr)
            return UsageError({"'", word, "' cannot be combined with '", chosen->longName, "'"});
        if (!parsed.line.arguments.empty())
            return UsageError({"'", word, "' must come before the files"});
        if (hasValue && spec->maxOperands == 0)
            return UsageError({"option '", word, "' takes no value"});
        chosen = spec;
        if (hasValue)
            parsed.line.arguments.emplace_back(value);
    }
    if (chosen == nullptr)
        return parsed;
    const int count = static_cast<int>(parsed.line.arguments.size());
    if (count < chosen->minOperands)
        return UsageError({"option '", chosen->longName, "' needs ", chosen->operandsName});
    if (chosen->maxOperands >= 0 && count > chosen->maxOperands)
        return UsageError({"too many arguments for '", chosen->longName, "'"});
    parsed.line.command = chosen->command;
    return parsed;
}

std::string UsageText() {
    return "Usage: vellora [OPTION]\n"
           "  or:  vellora PICTURE...\n"
           "Make QR codes from text and read the QR codes on the screen or in pictures.\n"
           "With no option, opens the window; with pictures, puts the text of the first\n"
           "code found in them into its field.\n"
           "\n"
           "  --png FILE [TEXT]  write the QR code picture of TEXT (500 x 500 PNG) to FILE;\n"
           "                     reads the text from standard input when TEXT is missing or -\n"
           "  --scan [FILE...]   print the text of the largest QR code in each picture (PNG,\n"
           "                     JPEG, BMP, GIF), or on the screen when no FILE is named;\n"
           "                     each text is followed by a newline\n"
           "  --copy [TEXT]      put TEXT (or standard input) and its QR code picture on the\n"
           "                     clipboard; the content stays after the command returns\n"
           "  -h, --help         show this help and exit\n"
           "  -v, --version      show the version and exit\n"
           "\n"
           "Exit status: 0 on success; 1 when a text cannot be made into a code, a file\n"
           "cannot be written or a picture holds no code; 2 on a usage error or a picture\n"
           "that cannot be read.\n";
}

std::string VersionText() {
    return "vellora " VELLORA_VERSION "\n";
}
