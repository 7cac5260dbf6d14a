// GNU-style options: long names, the short -h and -v, --name=VALUE and "--" before operands.
#include "app/CommandLine.h"

#include "decoder/CodeFormats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>

#ifndef VELLORA_VERSION
// Must be a string literal, because VersionText joins it to its neighbours at compile time.
#define VELLORA_VERSION "0"
#endif

namespace {

// These masks fill appliesTo in the table. CheckSettings tests them against the chosen command,
// and CommandNames turns them into the words of the error message.
constexpr unsigned kPictureOutputs = CommandBit(Command::Png) | CommandBit(Command::Svg);
constexpr unsigned kCodeOutputs = kPictureOutputs | CommandBit(Command::Terminal);
constexpr unsigned kScanOnly = CommandBit(Command::Scan);
// Both limits are inclusive and are used for the check as well as for the message, so the two
// agree.
constexpr int kMostSide = 4096;
constexpr int kMostMargin = 100;

// The parser, the help and the completions all read this table, and its order is the order of
// their output. An entry with Setting::None is a command, whose operand counts are checked after
// the whole line is read. A setting has Command::Window and names its commands in the last field;
// for it, a maxOperands of 0 marks a flag and 1 a setting that takes a value.
constexpr std::array kOptions{
    OptionSpec{"--png", "", Command::Png, Setting::None, 1, 2, "FILE [TEXT]", OperandKind::Files,
               "write the QR code picture of TEXT (500 x 500 PNG) to FILE, - for "
               "standard output; reads the text from standard input when TEXT is "
               "missing or -",
               0},
    OptionSpec{"--svg", "", Command::Svg, Setting::None, 1, 2, "FILE [TEXT]", OperandKind::Files,
               "write the same picture as SVG (one path of square modules) to FILE, "
               "- for standard output",
               0},
    OptionSpec{"--terminal", "", Command::Terminal, Setting::None, 0, 1, "[TEXT]",
               OperandKind::Text,
               "print the QR code of TEXT (or standard input) with Unicode half "
               "blocks, black on white, with a quiet zone of 4 modules",
               0},
    OptionSpec{"--level", "", Command::Window, Setting::Level, 1, 1, "L|M|Q|H", OperandKind::Level,
               "error correction of --png, --svg and --terminal: L (the window's, "
               "the default), M, Q or H",
               kCodeOutputs},
    OptionSpec{"--size", "", Command::Window, Setting::Size, 1, 1, "N", OperandKind::Number,
               "pixels on a side of the --png and --svg picture (default 500)", kPictureOutputs},
    OptionSpec{"--margin", "", Command::Window, Setting::Margin, 1, 1, "N", OperandKind::Number,
               "white border in modules; without it 10 pixels for --png and --svg "
               "and 4 modules for --terminal",
               kCodeOutputs},
    OptionSpec{"--scan", "", Command::Scan, Setting::None, 0, -1, "[FILE...]",
               OperandKind::Pictures,
               "print the text of the largest QR code in each picture (PNG, JPEG, "
               "BMP, GIF, WebP, TIFF, or - for standard input), or on the screen when "
               "no FILE is named; each text is followed by a newline",
               0},
    OptionSpec{"--all", "", Command::Window, Setting::All, 0, 0, "", OperandKind::None,
               "--scan prints every code of each picture, the largest first, one a line",
               kScanOnly},
    OptionSpec{"--null", "-0", Command::Window, Setting::Null, 0, 0, "", OperandKind::None,
               "--scan ends each text with a NUL instead of a newline, for texts that "
               "hold line breaks",
               kScanOnly},
    OptionSpec{"--json", "", Command::Window, Setting::Json, 0, 0, "", OperandKind::None,
               "--scan prints a JSON object a code: file, format, text, bytes in hex "
               "where they are not UTF-8, the four corners and the module size",
               kScanOnly},
    OptionSpec{"--format", "", Command::Window, Setting::Format, 1, 1, "NAME[,NAME...]",
               OperandKind::Formats,
               "--scan reads these symbologies instead of QR codes only: QRCode, "
               "DataMatrix, Aztec, PDF417, MaxiCode, EAN-8, EAN-13, UPC-A, UPC-E, "
               "Code39, Code93, Code128, ITF, Codabar, or any",
               kScanOnly},
    OptionSpec{"--copy", "", Command::Copy, Setting::None, 0, 1, "[TEXT]", OperandKind::Text,
               "put TEXT (or standard input) and its QR code picture on the "
               "clipboard; the content stays after the command returns",
               0},
    OptionSpec{"--completion", "", Command::Completion, Setting::None, 1, 1, "SHELL",
               OperandKind::Shell, "print the completion script for bash, zsh or fish", 0},
    OptionSpec{"--help", "-h", Command::Help, Setting::None, 0, 0, "", OperandKind::None,
               "show this help and exit", 0},
    OptionSpec{"--version", "-v", Command::Version, Setting::None, 0, 0, "", OperandKind::None,
               "show the version and exit", 0},
};

// The pointer leads into the static table, so the parser can keep it for as long as it likes. The
// name must match in full; abbreviations are not accepted.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& option : kOptions)
        if (name == option.longName || (!option.shortName.empty() && name == option.shortName))
            return &option;
    return nullptr;
}

// The message of a usage error: its parts, then where to look; one line, whatever the words hold.
ParsedCommandLine UsageError(std::initializer_list<std::string_view> parts) {
    // Control bytes and DEL become '?', so a word holding a line break cannot split the message.
    // The cast to unsigned char keeps the bytes of UTF-8 letters, which would be negative where
    // char is signed, from counting as control bytes.
    std::string message;
    for (std::string_view part : parts)
        for (const char c : part)
            message += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    message += "; try 'vellora --help'";
    // The line is a fresh default one, whose command is Window; callers therefore have to test the
    // error before they act on the command.
    return {{}, message};
}

// Both bounds are inclusive. The whole value must be a number: "12px" stops at 'p' and is refused,
// as are an empty value, a leading '+' or space, and a number too large for int.
std::optional<int> NumberIn(std::string_view value, int least, int most) {
    int number = 0;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (fault != std::errc() || end != value.data() + value.size() || number < least ||
        number > most)
        return std::nullopt;
    return number;
}

std::optional<QrLevel> LevelNamed(std::string_view value) {
    constexpr std::array<std::pair<char, QrLevel>, 4> kLevels{
        {{'L', QrLevel::L}, {'M', QrLevel::M}, {'Q', QrLevel::Q}, {'H', QrLevel::H}}};
    // Takes a single letter in either case: 'a' - 'A' is 32, so 'L' (76) also matches 'l' (108).
    for (const auto& [name, level] : kLevels)
        if (value.size() == 1 && (value[0] == name || value[0] == name + ('a' - 'A')))
            return level;
    return std::nullopt;
}

// Stores the setting's value; the reason it cannot when the value is not one it takes.
std::string StoreSetting(const OptionSpec& spec, std::string_view value, CommandLine& line) {
    // The returned reason is a phrase that ParseCommandLine puts between "takes" and "not", such
    // as "takes a number of pixels from 1 to 4096, not '0'". A refused value leaves the setting
    // empty. Flags have no value to refuse and return "".
    switch (spec.setting) {
    case Setting::Level:
        line.level = LevelNamed(value);
        return line.level ? "" : "L, M, Q or H";
    case Setting::Size:
        line.size = NumberIn(value, 1, kMostSide);
        return line.size ? "" : "a number of pixels from 1 to " + std::to_string(kMostSide);
    case Setting::Margin:
        line.margin = NumberIn(value, 0, kMostMargin);
        return line.margin ? "" : "a number of modules from 0 to " + std::to_string(kMostMargin);
    case Setting::Format:
        line.formats = CodeFormatsNamed(value);
        return line.formats ? "" : "names of formats separated by commas";
    case Setting::All:
        line.all = true;
        break;
    case Setting::Null:
        line.null = true;
        break;
    case Setting::Json:
        line.json = true;
        break;
    case Setting::None:
        break;
    }
    return "";
}

// Serves both to catch a setting given twice and to find the ones CheckSettings must test. A new
// setting needs a case here and in StoreSetting, or it would escape both checks.
bool IsSet(const CommandLine& line, Setting setting) {
    switch (setting) {
    case Setting::Level:
        return line.level.has_value();
    case Setting::Size:
        return line.size.has_value();
    case Setting::Margin:
        return line.margin.has_value();
    case Setting::Format:
        return line.formats.has_value();
    case Setting::All:
        return line.all;
    case Setting::Null:
        return line.null;
    case Setting::Json:
        return line.json;
    case Setting::None:
        break;
    }
    return false;
}

// "--png, --svg and --terminal": the commands of the bits, in the table's order.
std::string CommandNames(unsigned commands) {
    std::vector<std::string_view> names;
    for (const OptionSpec& option : kOptions)
        if (option.setting == Setting::None && (commands & CommandBit(option.command)) != 0)
            names.push_back(option.longName);
    std::string text;
    // The last name is joined with " and ", those between with ", "; the bits of kPictureOutputs
    // give "--png and --svg".
    for (std::size_t i = 0; i < names.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ").append(names[i]);
    return text;
}

// The settings given must all apply to the command chosen.
ParsedCommandLine CheckSettings(ParsedCommandLine parsed, const OptionSpec* chosen) {
    // Runs once the whole line is read, because a setting may come before its command, as in
    // "--size 300 --png out.png". With several misplaced settings, the first in the table's order
    // is reported. Without a command each setting is an error, since the window takes none.
    for (const OptionSpec& option : kOptions) {
        if (option.setting == Setting::None || !IsSet(parsed.line, option.setting))
            continue;
        if (chosen == nullptr || (option.appliesTo & CommandBit(chosen->command)) == 0)
            return UsageError({"option '", option.longName, "' works only with ",
                               CommandNames(option.appliesTo)});
    }
    return parsed;
}

} // namespace

std::span<const OptionSpec> Options() {
    return kOptions;
}

// One pass sorts the words into settings, operands and at most one command, and the first fault
// ends it. Settings are stored as they come, while the operand count waits for the end, when all
// operands are known.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& argv) {
    ParsedCommandLine parsed;
    const OptionSpec* chosen = nullptr;
    bool operandsOnly = false;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        // A view into argv, as is the value below; operands are copied into the result, so nothing
        // returned points back at argv.
        std::string_view word = argv[i];
        // A lone "-" is an operand, as it stands for standard input. After "--" each word is one,
        // even a second "--" or a file name that starts with a dash.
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
        // Only long options take "=VALUE", split at the first '=', so "--png=a=b" names the file
        // "a=b". A short one such as "-h=x" is looked up whole and is unknown.
        if (const auto equals = word.find('='); word.starts_with("--") && equals != word.npos) {
            value = word.substr(equals + 1);
            word = word.substr(0, equals);
            // Kept apart from the value because "--size=" gives an empty value, which must be
            // refused rather than replaced by the next word.
            hasValue = true;
        }
        const OptionSpec* spec = FindOption(word);
        if (spec == nullptr)
            return UsageError({"unknown option '", word, "'"});
        if (spec->setting != Setting::None) {
            if (IsSet(parsed.line, spec->setting))
                return UsageError({"option '", word, "' is given twice"});
            if (spec->maxOperands == 0) {
                if (hasValue)
                    return UsageError({"option '", word, "' takes no value"});
                // The result can be dropped, as storing a flag cannot fail.
                StoreSetting(*spec, value, parsed.line);
                continue;
            }
            if (!hasValue && i + 1 == argv.size())
                return UsageError({"option '", word, "' needs ", spec->operandsName});
            if (!hasValue)
                value = argv[++i];
            if (const std::string wanted = StoreSetting(*spec, value, parsed.line); !wanted.empty())
                return UsageError({"option '", word, "' takes ", wanted, ", not '", value, "'"});
            continue;
        }
        // This also refuses the same command given twice.
        if (chosen != nullptr)
            return UsageError({"'", word, "' cannot be combined with '", chosen->longName, "'"});
        // Operands may not precede their command, but settings may follow them: "--png out.png
        // --size 300" is accepted.
        if (!parsed.line.arguments.empty())
            return UsageError({"'", word, "' must come before the files"});
        if (hasValue && spec->maxOperands == 0)
            return UsageError({"option '", word, "' takes no value"});
        chosen = spec;
        // No operand has been stored at this point, so the value becomes the first one:
        // "--png=out.png hello" equals "--png out.png hello".
        if (hasValue)
            parsed.line.arguments.emplace_back(value);
    }
    parsed = CheckSettings(std::move(parsed), chosen);
    // Without a command, the line stays Command::Window and its arguments are the pictures to
    // open, in any number.
    if (chosen == nullptr || !parsed.error.empty())
        return parsed;
    const int count = static_cast<int>(parsed.line.arguments.size());
    if (count < chosen->minOperands)
        return UsageError({"option '", chosen->longName, "' needs ", chosen->operandsName});
    // A negative maximum means no limit, as for --scan.
    if (chosen->maxOperands >= 0 && count > chosen->maxOperands)
        return UsageError({"too many arguments for '", chosen->longName, "'"});
    parsed.line.command = chosen->command;
    return parsed;
}

namespace {

constexpr std::size_t kHelpWidth = 79;

// The words of the text in lines of at most `width` characters (a longer word stands alone).
std::vector<std::string> Wrapped(std::string_view text, std::size_t width) {
    // Starts with one empty line, so an empty text still gives a line and an option without help
    // would still show its names.
    std::vector<std::string> lines{""};
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        // The last word has no space after it, so the cut is held to what is left; remove_prefix
        // past the end would be undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
        std::string& line = lines.back();
        // The 1 is the space before the word. At width 10, "read the text now" gives "read the"
        // (8), since 8 + 1 + 4 = 13 is too long, and then "text now".
        if (!line.empty() && line.size() + 1 + word.size() > width)
            lines.emplace_back(word);
        else
            line.append(line.empty() ? "" : " ").append(word);
    }
    return lines;
}

std::string OptionNames(const OptionSpec& option) {
    std::string names = option.shortName.empty() ? "" : std::string(option.shortName) + ", ";
    names += option.longName;
    if (!option.operandsName.empty())
        names.append(" ").append(option.operandsName);
    return names;
}

} // namespace

std::string UsageText() {
    // The first pass finds the widest names, so that the help texts of the second start in one
    // column.
    std::size_t column = 0;
    for (const OptionSpec& option : kOptions)
        column = std::max(column, OptionNames(option).size());
    std::string options;
    for (const OptionSpec& option : kOptions) {
        std::string names = OptionNames(option);
        names.resize(column, ' ');
        // The 4 is the two spaces before the names and the two after them. The widest names,
        // "--format NAME[,NAME...]", take 23, which leaves 79 - 23 - 4 = 52 for the help. Names
        // wider than 75 would wrap this unsigned difference round to a huge width.
        const std::size_t width = kHelpWidth - column - 4;
        bool first = true;
        for (const std::string& line : Wrapped(option.help, width)) {
            // Only the first line of an option carries its names; the others have blanks of the
            // same width, which keeps the text aligned.
            options += "  " + (first ? names : std::string(column, ' ')) + "  " + line + "\n";
            first = false;
        }
    }
    return "Usage: vellora [OPTION]...\n"
           "  or:  vellora PICTURE...\n"
           "Make QR codes from text and read the QR codes on the screen or in pictures.\n"
           "With no option, opens the window; with pictures, puts the text of the first\n"
           "code found in them into its field.\n"
           "\n" +
           options +
           "\n"
           "Exit status: 0 on success; 1 when a text cannot be made into a code, a file\n"
           "cannot be written or a picture holds no code; 2 on a usage error, a picture\n"
           "that cannot be read or a screen that cannot be read for want of a display.\n";
}

std::string VersionText() {
    return "vellora " VELLORA_VERSION "\n";
}
