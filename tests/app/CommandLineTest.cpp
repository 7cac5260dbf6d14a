// Reading the options: each command with its operands, and the usage errors.
#include "app/CommandLine.h"

#include "decoder/CodeFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks ParseCommandLine from tables of words: one table gives the command and operands expected
// of a valid line, the other the message expected of a faulty one. Two tests then cover the values
// that settings and scan flags leave in the result. The last test walks the option and format
// tables and compares them with the help text and the shell completions, so that these texts
// cannot fall behind the parser. No test needs a window or files, as the file names are only words
// here.
struct Case {
    const char* name;
    std::vector<std::string> words; // after the program's name
    Command command;
    // What is left for the command once options, their values and the closing dashes are taken
    // out, in the order given.
    std::vector<std::string> arguments;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, GivesTheCommandAndItsOperands) {
    // The program's name goes first, as in main's argv; the parser must skip it and not take it
    // for a picture.
    std::vector<std::string> argv{"vellora"};
    argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
    const ParsedCommandLine parsed = ParseCommandLine(argv);
    // An empty error marks a line that was accepted.
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.line.command, GetParam().command);
    EXPECT_EQ(parsed.line.arguments, GetParam().arguments);
}

// A lone "-" is kept as an operand, while "--" is dropped and makes the rest plain words: "--png
// a.png -- -v" leaves a.png and the text -v. Settings may stand before or after the command and
// take their value with them, so "--size 300 --png a.png --level=q x" leaves only a.png and x.
// Picture names without an option still mean the window.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        Case{"NoOptionOpensTheWindow", {}, Command::Window, {}},
        Case{"PicturesOpenTheWindowToo", {"a.png", "b.gif"}, Command::Window, {"a.png", "b.gif"}},
        Case{"LongHelp", {"--help"}, Command::Help, {}},
        Case{"ShortHelp", {"-h"}, Command::Help, {}},
        Case{"ShortVersion", {"-v"}, Command::Version, {}},
        Case{"PngWithText", {"--png", "a.png", "中文"}, Command::Png, {"a.png", "中文"}},
        Case{"PngFromInput", {"--png", "a.png"}, Command::Png, {"a.png"}},
        Case{"PngWithEquals", {"--png=a.png", "-"}, Command::Png, {"a.png", "-"}},
        Case{"DashesEndTheOptions", {"--png", "a.png", "--", "-v"}, Command::Png, {"a.png", "-v"}},
        Case{"ScanTheScreen", {"--scan"}, Command::Scan, {}},
        Case{"ScanFiles", {"--scan", "a.png", "b.jpg"}, Command::Scan, {"a.png", "b.jpg"}},
        Case{"CopyWithText", {"--copy", "x y"}, Command::Copy, {"x y"}},
        Case{"SvgToStandardOutput", {"--svg", "-", "x"}, Command::Svg, {"-", "x"}},
        Case{"TerminalFromInput", {"--terminal"}, Command::Terminal, {}},
        Case{"ScanStandardInput", {"--scan", "-"}, Command::Scan, {"-"}},
        Case{"SettingsAnywhereBeforeTheDashes",
             {"--size", "300", "--png", "a.png", "--level=q", "x"},
             Command::Png,
             {"a.png", "x"}},
        Case{"CompletionOfAShell", {"--completion", "bash"}, Command::Completion, {"bash"}},
        Case{"ScanFlagsAround",
             {"-0", "--scan", "--all", "--json", "--format=ean-13,qrcode", "a.png"},
             Command::Scan,
             {"a.png"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

struct ErrorCase {
    const char* name;
    std::vector<std::string> words;
    // Without the closing hint, which the test adds to each.
    std::string error;
};

class CommandLineErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrorTest, NamesTheFaultAndTheHelp) {
    std::vector<std::string> argv{"vellora"};
    argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
    // Compared whole, so a change of wording in the parser needs the same change in the table.
    EXPECT_EQ(ParseCommandLine(argv).error, GetParam().error + "; try 'vellora --help'");
}

// Some cases fix which of several possible messages wins. The word after a setting is its value
// even with a dash in front, so "--margin -1" is out of range and not an unknown option. A value
// behind an equals sign is left out of the name, so "--bogus=1" is reported as '--bogus'. "-0" and
// "--null" are one flag, and together they count as given twice. A number must fill the whole
// word, which rules out 12px.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrorTest,
    testing::Values(
        ErrorCase{"UnknownLong", {"--bogus"}, "unknown option '--bogus'"},
        ErrorCase{"UnknownShort", {"-x"}, "unknown option '-x'"},
        ErrorCase{"UnknownWithValue", {"--bogus=1"}, "unknown option '--bogus'"},
        ErrorCase{"PngWithoutFile", {"--png"}, "option '--png' needs FILE [TEXT]"},
        ErrorCase{"PngTooMany", {"--png", "a", "b", "c"}, "too many arguments for '--png'"},
        ErrorCase{"HelpWithValue", {"--help=x"}, "option '--help' takes no value"},
        ErrorCase{
            "TwoCommands", {"--png", "a", "--copy"}, "'--copy' cannot be combined with '--png'"},
        ErrorCase{"OptionAfterFiles", {"a.png", "--scan"}, "'--scan' must come before the files"},
        ErrorCase{"LevelUnknown",
                  {"--level", "X", "--png", "a"},
                  "option '--level' takes L, M, Q or H, not 'X'"},
        ErrorCase{"LevelWithoutValue", {"--png", "a", "--level"}, "option '--level' needs L|M|Q|H"},
        ErrorCase{"SizeNotANumber",
                  {"--size=12px", "--png", "a"},
                  "option '--size' takes a number of pixels from 1 to 4096, not '12px'"},
        ErrorCase{"SizeZero",
                  {"--size", "0", "--svg", "a"},
                  "option '--size' takes a number of pixels from 1 to 4096, not '0'"},
        ErrorCase{"MarginNegative",
                  {"--margin", "-1", "--svg", "a"},
                  "option '--margin' takes a number of modules from 0 to 100, not '-1'"},
        ErrorCase{"SettingTwice",
                  {"--level", "H", "--level", "L", "--png", "a"},
                  "option '--level' is given twice"},
        ErrorCase{"SizeForTheTerminal",
                  {"--terminal", "--size", "3"},
                  "option '--size' works only with --png and --svg"},
        ErrorCase{"LevelForScan",
                  {"--scan", "--level", "H"},
                  "option '--level' works only with --png, --svg and --terminal"},
        ErrorCase{"FlagWithValue", {"--scan", "--all=yes"}, "option '--all' takes no value"},
        ErrorCase{"FlagTwice", {"--scan", "-0", "--null"}, "option '--null' is given twice"},
        ErrorCase{"JsonForPng", {"--json", "--png", "a"}, "option '--json' works only with --scan"},
        ErrorCase{"FormatUnknown",
                  {"--scan", "--format", "qrcode,bogus"},
                  "option '--format' takes names of formats separated by commas, not "
                  "'qrcode,bogus'"},
        ErrorCase{"SettingWithoutCommand",
                  {"--margin", "2", "a.png"},
                  "option '--margin' works only with --png, --svg and --terminal"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(CommandLineSettings, GiveTheLevelSizeAndMargin) {
    // Mixes both spellings, a separate word and an equals sign, and puts the settings after the
    // command's file; the text x must still be found behind them.
    const ParsedCommandLine parsed = ParseCommandLine(
        {"vellora", "--svg", "a.svg", "--level", "H", "--size=640", "--margin", "0", "x"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.line.level, QrLevel::H);
    EXPECT_EQ(parsed.line.size, 640);
    // Zero is the lowest margin allowed and must be accepted as a value.
    EXPECT_EQ(parsed.line.margin, 0);
    const ParsedCommandLine plain = ParseCommandLine({"vellora", "--png", "a.png", "x"});
    // Settings that were not given must test as false, so that the command can apply its own
    // defaults.
    EXPECT_FALSE(plain.line.level || plain.line.size || plain.line.margin);
}

TEST(CommandLineSettings, GiveWhatScanPrints) {
    // The short "-0" has to set the same member as "--null".
    const ParsedCommandLine parsed =
        ParseCommandLine({"vellora", "--scan", "--all", "-0", "--json", "--format", "any"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.line.all && parsed.line.null && parsed.line.json);
    // The word "any" stands for the whole set of formats, where other names select single ones.
    EXPECT_EQ(parsed.line.formats, kEveryFormat);
    // A plain scan must leave the flags off and the formats unset.
    const ParsedCommandLine plain = ParseCommandLine({"vellora", "--scan"});
    EXPECT_FALSE(plain.line.all || plain.line.null || plain.line.json || plain.line.formats);
}

// Every option of the table in --help with its operands and in every shell's completion; every
// help line within 79 columns, so that the man page made from it reads as it does.
TEST(CommandLineTexts, HelpAndCompletionsNameEveryOption) {
    const std::string usage = UsageText();
    // Driven by the parser's own table: a new option fails here until the help and all three
    // completion scripts name it.
    for (const OptionSpec& option : Options()) {
        const std::string name(option.longName);
        // The leading space keeps a match from starting inside a longer word, and the operands
        // must follow directly: an option --x with the operand FILE is looked for as " --x FILE",
        // one without operands as " --x".
        EXPECT_NE(usage.find(" " + name + (option.operandsName.empty() ? "" : " ") +
                             std::string(option.operandsName)),
                  std::string::npos)
            << name;
        EXPECT_NE(CompletionScript("bash").find(name), std::string::npos) << name;
        EXPECT_NE(CompletionScript("zsh").find(name), std::string::npos) << name;
        // Fish declares a long option as -l and the name without dashes, so the first two
        // characters are cut: --png is looked for as "-l png".
        EXPECT_NE(CompletionScript("fish").find("-l " + name.substr(2)), std::string::npos) << name;
    }
    // Steps from newline to newline and counts on the text ending with one. The newline is not
    // part of the length, so a line of 79 characters passes and one of 80 fails.
    for (std::size_t start = 0, end; start < usage.size(); start = end + 1) {
        end = usage.find('\n', start);
        EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    }
    // The help's list of formats, written out for its wrapping, names each one.
    for (const CodeFormatName& format : CodeFormatNames())
        EXPECT_NE(usage.find(format.name), std::string::npos) << format.name;
    // An unknown shell gives an empty script, which a caller can tell from a real one.
    EXPECT_EQ(CompletionScript("ksh"), "");
    EXPECT_TRUE(VersionText().starts_with("vellora ")) << VersionText();
}

} // namespace
