// Choosing the user's language and reading its catalog as msgfmt wrote it (the English catalog
// of the build tree), with a damaged catalog and the program's own language beside it.
#include "platform/core/Translation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace win32::translation;
namespace fs = std::filesystem;

// Checks which catalog is bound for a list of languages, what texts come out of it, and how the
// list is drawn from the environment. Most tests bind with BindTextDomain and then look at
// Translate, whose answer depends on the last binding. That binding lives outside the fixture, so
// TearDown resets it after each test. The environment test changes the process's own variables and
// puts them back itself.
const std::string kCatalogs = std::string(VELLORA_BINARY_DIR) + "/share/locale";

class Translation : public ::testing::Test {
protected:
    // "C" selects no catalog, which leaves the program's own texts in force for the next test.
    void TearDown() override { BindTextDomain("vellora", kCatalogs, "C", "zh"); }
};

struct LanguageCase {
    const char* languages;
    const char* bound; // the catalog taken, "" for the program's own texts
};

TEST_F(Translation, TheFirstLanguageWithACatalogOrTheProgramsOwnIsTaken) {
    const LanguageCase cases[] = {
        {"en", "en"},
        {"en_US.UTF-8", "en"},
        {"en_GB.ISO-8859-15@euro", "en"},
        {"fr_FR:de:en", "en"},
        {"::en", "en"},
        {"fr", ""},
        {"zh_CN.UTF-8:en", ""}, // the program's own language comes first
        {"zh_TW:en", ""},
        {"C", ""},
        {"C.UTF-8:en", ""},
        {"POSIX", ""},
        {"", ""},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.languages);
        // The result is true only when a catalog is taken. "fr_FR:de:en" passes over two languages
        // without one and gives "en"; "zh_CN.UTF-8:en" stops at the program's own language and
        // gives false.
        EXPECT_EQ(BindTextDomain("vellora", kCatalogs, c.languages, "zh"), *c.bound != '\0');
        EXPECT_EQ(BoundLanguage(), c.bound);
        EXPECT_EQ(Translate(u"保存到"), *c.bound != '\0' ? u"Save to" : u"保存到");
    }
}

TEST_F(Translation, TextsWithoutAnEntryAndEscapesOfTheCatalog) {
    ASSERT_TRUE(BindTextDomain("vellora", kCatalogs, "en", "zh"));
    EXPECT_EQ(Translate(u"没有这一条"), u"没有这一条");
    // A catalog keeps its header under the empty text, so a plain lookup would return that header
    // here.
    EXPECT_EQ(Translate(u""), u"");
    EXPECT_EQ(Translate(u" 已存在。\n要替换它吗?"),
              u" already exists.\nDo you want to replace it?");
    EXPECT_EQ(
        Translate(u"检测时窗口会暂时隐藏。{a https://www.qrcode.com/en/about/}什么是二维码？{/a}"),
        u"The window hides while scanning. {a https://www.qrcode.com/en/about/}What is a QR "
        u"code?{/a}");
}

TEST_F(Translation, ADamagedOrMissingCatalogLeavesTheTextsAsTheyAre) {
    const fs::path folder = fs::temp_directory_path() / ("vellora-mo-" + std::to_string(getpid()));
    const fs::path messages = folder / "en" / "LC_MESSAGES";
    fs::create_directories(messages);
    const fs::path good = fs::path(kCatalogs) / "en" / "LC_MESSAGES" / "vellora.mo";
    ASSERT_TRUE(fs::exists(good));
    const std::uintmax_t size = fs::file_size(good);
    // Three cuts: an empty file, one that ends inside the 28-byte header, and one with a whole
    // header whose later parts are missing.
    for (const std::uintmax_t keep : {std::uintmax_t{0}, std::uintmax_t{12}, size / 2}) {
        SCOPED_TRACE(keep);
        fs::copy_file(good, messages / "vellora.mo", fs::copy_options::overwrite_existing);
        fs::resize_file(messages / "vellora.mo", keep);
        EXPECT_FALSE(BindTextDomain("vellora", folder.string(), "en", "zh"));
        EXPECT_EQ(Translate(u"保存到"), u"保存到");
    }
    // Here the folder itself does not exist, as opposed to a file that is cut short.
    EXPECT_FALSE(BindTextDomain("vellora", (folder / "nowhere").string(), "en", "zh"));
    fs::remove_all(folder);
}

// LANGUAGE first, then the locale variables in the order that the C library reads them.
TEST_F(Translation, UserLanguagesFollowTheEnvironment) {
    // A null pointer means the variable is unset, "" that it is set but empty. The second case
    // shows that an empty LANGUAGE gives way to LC_ALL.
    struct Case {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"en:fr", "zh_CN.UTF-8", nullptr, "C", "en:fr"},
        {"", "zh_CN.UTF-8", "en_US.UTF-8", "C", "zh_CN.UTF-8"},
        {nullptr, nullptr, "en_US.UTF-8", "zh_CN.UTF-8", "en_US.UTF-8"},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", "en_GB.UTF-8"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Copies, because setenv may invalidate what getenv returned; an empty optional records that
    // the variable was unset.
    std::optional<std::string> saved[4];
    for (int i = 0; i < 4; ++i)
        if (const char* value = std::getenv(names[i]))
            saved[i] = value;
    for (const Case& c : cases) {
        // Same order as names, since both are walked with one index.
        const char* values[] = {c.language, c.all, c.messages, c.lang};
        for (int i = 0; i < 4; ++i) {
            if (values[i] != nullptr)
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(UserLanguages(), c.expected);
    }
    // Reached even after a mismatch, because the loop above uses EXPECT and not ASSERT.
    for (int i = 0; i < 4; ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

} // namespace
