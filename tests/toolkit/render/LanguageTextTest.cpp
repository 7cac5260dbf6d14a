// Substitution of "%{id}" language texts.
#include "toolkit/render/LanguageText.h"

#include <gtest/gtest.h>

#include <map>

namespace DuiLib {
namespace {

// Each case runs one text through SubstituteLanguageTexts with a lookup over a three-entry table
// and compares the whole result. Braces around a known id are replaced, and a reference that
// cannot be resolved stays exactly as written.
struct LanguageCase {
    const char* name;
    const char16_t* text;
    const char16_t* expected;
};

class LanguageTexts : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageTexts, ReplaceKnownIdsOnly) {
    // Entry 12 itself looks like a reference to id 1, so a substitution that scanned its own
    // output would give "复制" where the case expects "%{1}".
    const std::map<int, std::u16string> table = {{0, u"zero"}, {1, u"复制"}, {12, u"%{1}"}};
    const LanguageLookup lookup = [&](int id) -> const std::u16string* {
        const auto it = table.find(id);
        // Null tells the substitution that the id is unknown; any other pointer aims into the
        // table, which outlives the call.
        return it == table.end() ? nullptr : &it->second;
    };
    EXPECT_EQ(SubstituteLanguageTexts(GetParam().text, lookup), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageTexts,
    ::testing::Values(LanguageCase{"KnownId", u"[%{1}]", u"[复制]"},
                      LanguageCase{"UnknownIdStays", u"%{7} %{1}", u"%{7} 复制"},
                      LanguageCase{"EmptyBracesAreIdZero", u"%{}", u"zero"},
                      LanguageCase{"ReplacementIsNotSearchedAgain", u"%{12}", u"%{1}"},
                      LanguageCase{"UnclosedStays", u"%{1", u"%{1"},
                      LanguageCase{"NonDigitsStay", u"%{a}", u"%{a}"},
                      LanguageCase{"HugeNumberStays", u"%{99999999999}", u"%{99999999999}"},
                      LanguageCase{"PlainText", u"100% sure", u"100% sure"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace DuiLib
