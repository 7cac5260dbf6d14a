// Reading the options: each command with its operands, and the usage errors.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds word lists through ParseCommandLine and compares what comes back, from two tables. Rows
// that must parse are checked for an empty error, the command and its operands. Rows that must
// fail are checked for the complete error text. The last test reads the help and version texts
// directly.
struct Case {
    const char* name;
    std::vector<std::string> words; // after the program's name
    Command command;
    // The expected operands leave out the option word and a bare "--". "--png=a.png -" therefore
    // gives "a.png" and "-", the same shape as the spaced form.
    std::vector<std::string> arguments;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, GivesTheCommandAndItsOperands) {
    std::vector<std::string> argv{"vellora"};
    argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
    const ParsedCommandLine parsed = ParseCommandLine(argv);
    // An empty error is how a successful parse is told from a failed one, so it is checked along
    // with the result.
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.line.command, GetParam().command);
    EXPECT_EQ(parsed.line.arguments, GetParam().arguments);
}

// The name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores. In DashesEndTheOptions the "-v" after "--" stays an operand instead of asking for
// the version.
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
        Case{"CopyWithText", {"--copy", "x y"}, Command::Copy, {"x y"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The error is stored without the hint that ends the message; the test appends that.
struct ErrorCase {
    const char* name;
    std::vector<std::string> words;
    std::string error;
};

class CommandLineErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrorTest, NamesTheFaultAndTheHelp) {
    std::vector<std::string> argv{"vellora"};
    argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
    // The whole message is compared, so for "-x" it must read "unknown option '-x'; try 'vellora
    // --help'".
    EXPECT_EQ(ParseCommandLine(argv).error, GetParam().error + "; try 'vellora --help'");
}

// PngTooMany needs three words after the option, because a file and one text are both accepted.
// UnknownWithValue expects the message to name "--bogus" without its "=1".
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
        ErrorCase{"OptionAfterFiles", {"a.png", "--scan"}, "'--scan' must come before the files"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(CommandLineTexts, HelpNamesEveryOptionAndVersionNamesTheProgram) {
    // The option is streamed into the failure message, since the loop would otherwise not show
    // which one the help lacks.
    for (const char* option : {"--png", "--scan", "--copy", "--help", "--version"})
        EXPECT_NE(UsageText().find(option), std::string::npos) << option;
    EXPECT_TRUE(VersionText().starts_with("vellora ")) << VersionText();
}

} // namespace
