// The split of a command line into arguments by the C runtime's rules.
#include "platform/core/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win32;

namespace {

// Feeds command lines to process::SplitCommandLine and compares the whole list of arguments, so a
// lost, added or reordered argument fails. The cases form a table: the suite instantiation turns
// each SplitCase into one run of the TEST_P body, and the lambda after the table names it. A
// further case needs just another row.
struct SplitCase {
    // Becomes part of the test's name, so it must be unique in the table and use characters
    // GoogleTest accepts there.
    const char* name;
    std::u16string line;
    std::vector<std::u16string> args;
};

class SplitCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesTheArgumentsOfTheRuntimeRules) {
    EXPECT_EQ(process::SplitCommandLine(GetParam().line), GetParam().args);
}

// Read the rows through C++ escaping. In the even case four backslashes stand before the closing
// quote: they halve to two and the quote still closes, so b is an argument of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLine,
    testing::Values(
        SplitCase{"QuotedProgramWithSpaces",
                  u"\"/opt/my tools/Dornick\" qrcode",
                  {u"/opt/my tools/Dornick", u"qrcode"}},
        SplitCase{
            "BlanksSeparateAndRepeatedBlanksCountOnce", u"  a \t b   c  ", {u"a", u"b", u"c"}},
        SplitCase{"EmptyQuotesGiveAnEmptyArgument", u"p \"\" x", {u"p", u"", u"x"}},
        SplitCase{"QuotesJoinPartsOfOneArgument", u"p a\"b c\"d", {u"p", u"ab cd"}},
        SplitCase{
            "BackslashesNotBeforeAQuoteAreLiteral", u"p a\\\\b\\ c\\", {u"p", u"a\\\\b\\", u"c\\"}},
        SplitCase{"OddBackslashesBeforeAQuoteEscapeIt", u"p a\\\"b", {u"p", u"a\"b"}},
        SplitCase{"EvenBackslashesBeforeAQuoteHalveAndToggle",
                  u"p \"a\\\\\\\\\" b",
                  {u"p", u"a\\\\", u"b"}},
        SplitCase{"DoubledQuoteInsideQuotesIsOneQuote", u"p \"a\"\"b\" c", {u"p", u"a\"b", u"c"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", u"p \"a b", {u"p", u"a b"}},
        SplitCase{"ProgramNameMayHoldAnEscapedQuote",
                  u"\"/tmp/a\\\"b/Dornick\" qrcode",
                  {u"/tmp/a\"b/Dornick", u"qrcode"}},
        SplitCase{"ShellCharactersAreOrdinary",
                  u"p $(id) ;&|<>* '`x`'",
                  {u"p", u"$(id)", u";&|<>*", u"'`x`'"}},
        SplitCase{"EmptyLineGivesNothing", u"   ", {}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

} // namespace
