// Toolkit-wide skin file state: resource path, package set-up, file reading and the Import pass.
#include "toolkit/markup/SkinFiles.h"

#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace DuiLib {
namespace {

using test::BuildArchive;
using test::TestEntry;

constexpr char kPassword[] = "Qv8hP1eU5nSd6GqB";

// An empty file gives "" and a failed read gives "<missing>", so the two can't be confused in a
// comparison.
std::string Text(const std::optional<FileBytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// The resource path and the package are shared by the whole program, so the state is reset both
// before and after each test to keep tests independent of their order.
class SkinFilesTest : public testing::Test {
protected:
    void SetUp() override { ResetForTests(); }
    void TearDown() override { ResetForTests(); }

    // The buffer must outlive the package, as the program's resource copy does.
    void UsePackage(const std::vector<TestEntry>& entries, const char* password = kPassword) {
        // The archive is always built with kPassword. The password parameter only decides what the
        // toolkit is told, which is how a test hands over one that does not fit.
        m_buffers.push_back(BuildArchive(entries, kPassword));
        SetResourceZip(m_buffers.back().data(), m_buffers.back().size(), password);
    }

    // The package is given a plain pointer into these bytes. When the outer vector grows it moves
    // the inner ones, which keep their storage, so pointers handed over earlier remain valid.
    std::vector<std::vector<std::uint8_t>> m_buffers;
};

// A slash is added only when the path ends in neither kind of slash. An empty path stays empty,
// since "/" would name the root of the file system.
TEST_F(SkinFilesTest, ResourcePathEndsWithASlash) {
    SetResourcePath(u"/opt/vellora/skin/Vellora");
    EXPECT_EQ(GetResourcePath(), u"/opt/vellora/skin/Vellora/");
    SetResourcePath(u"skin/");
    EXPECT_EQ(GetResourcePath(), u"skin/");
    SetResourcePath(u"skin\\");
    EXPECT_EQ(GetResourcePath(), u"skin\\");
    SetResourcePath(u"");
    EXPECT_EQ(GetResourcePath(), u"");
}

TEST_F(SkinFilesTest, InstancePathIsTheModuleFolder) {
    SetInstance(win32::GetModuleHandleW(nullptr));
    EXPECT_EQ(GetInstance(), win32::GetModuleHandleW(nullptr));
    win32::WCHAR module[4096] = {};
    ASSERT_GT(win32::GetModuleFileNameW(GetInstance(), module, 4096), 0u);
    const UiString path = GetInstancePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), u'/');
    // The path must be the beginning of the module's file name, and the next line finds no further
    // slash behind it. Together they prove that it is the folder that holds the module and not one
    // higher up.
    EXPECT_TRUE(UiString(module).starts_with(path));
    EXPECT_EQ(UiString(module).find(u'/', path.size()), UiString::npos);
}

TEST_F(SkinFilesTest, ReadsFromTheResourcePathWithoutAPackage) {
    const std::string folder = test::MakeTempFolder();
    std::filesystem::create_directories(folder + "/com");
    test::WriteFile(folder + "/com/a.xml", "<Window/>");
    SetResourcePath(Utf8ToUtf16(folder));
    EXPECT_FALSE(IsResourceZipInUse());
    EXPECT_EQ(Text(ReadSkinFile(u"com/a.xml")), "<Window/>");
    EXPECT_EQ(Text(ReadSkinFile(u"com\\a.xml")), "<Window/>");
    EXPECT_EQ(ReadSkinFile(u"com/missing.xml"), std::nullopt);
    EXPECT_EQ(ReadSkinFile(u"com"), std::nullopt); // a folder is not a file
    // The file has 9 bytes, so a limit of 8 gives no result at all and not a shortened file.
    EXPECT_EQ(ReadSkinFile(u"com/a.xml", 8), std::nullopt);
}

TEST_F(SkinFilesTest, ReadsEntriesOfTheInMemoryPackage) {
    const std::string folder = test::MakeTempFolder();
    // The file on disk has the same name but other text, so reading from the folder in place of
    // the package would show in the last check.
    test::WriteFile(folder + "/QrcodeWnd.xml", "from disk");
    SetResourcePath(Utf8ToUtf16(folder));
    UsePackage({{"com/", ""}, {"com/sbtn/tbtn.png", "sprite"}, {"QrcodeWnd.xml", "<Window/>"}});
    EXPECT_TRUE(IsResourceZipInUse());
    // Package lookups accept backslashes and ignore case: com\sbtn\TBTN.png finds
    // com/sbtn/tbtn.png.
    EXPECT_EQ(Text(ReadSkinFile(u"com\\sbtn\\TBTN.png")), "sprite");
    EXPECT_EQ(Text(ReadMarkupFile(u"QrcodeWnd.xml")), "<Window/>");
}

// Neither another buffer nor a package file replaces the first package, and the empty password
// given later doesn't disturb reading.
TEST_F(SkinFilesTest, FirstInMemoryPackageStaysWithItsOwnPassword) {
    UsePackage({{"com/shadow.png", "first"}});
    // A later window sets up a package again with an empty password.
    UsePackage({{"com/shadow.png", "second"}}, "");
    EXPECT_EQ(Text(ReadSkinFile(u"com/shadow.png")), "first");
    SetResourceZip(u"other.zip", "");
    EXPECT_EQ(Text(ReadSkinFile(u"com/shadow.png")), "first");
}

// The first set-up also fixes the password. Giving the right one later does not help, so the
// enciphered entry stays unreadable while the entry stored without encryption can still be read.
TEST_F(SkinFilesTest, EmptyPasswordFirstLeavesEncipheredEntriesUnreadable) {
    UsePackage({{"com/shadow.png", "first"}, {"plain.txt", "plain", false}}, "");
    UsePackage({{"com/shadow.png", "second"}});
    EXPECT_EQ(ReadSkinFile(u"com/shadow.png"), std::nullopt);
    EXPECT_EQ(Text(ReadSkinFile(u"plain.txt")), "plain");
}

TEST_F(SkinFilesTest, PasswordIsCutAt64Bytes) {
    // The toolkit is given 68 characters while the archive was made with the first 64, so the read
    // succeeds only if the rest is ignored.
    const std::string longPassword = std::string(64, 'k') + "tail";
    m_buffers.push_back(BuildArchive({{"a.txt", "secret"}}, std::string(64, 'k')));
    SetResourceZip(m_buffers.back().data(), m_buffers.back().size(), longPassword.c_str());
    EXPECT_EQ(Text(ReadSkinFile(u"a.txt")), "secret");
}

TEST_F(SkinFilesTest, BrokenPackageMakesEveryReadFail) {
    const std::string folder = test::MakeTempFolder();
    test::WriteFile(folder + "/QrcodeWnd.xml", "<Window/>");
    SetResourcePath(Utf8ToUtf16(folder));
    // Static storage keeps the bytes alive after the test body ends, because the package stays set
    // until TearDown resets it.
    static const char kNotAZip[] = "not a zip archive";
    SetResourceZip(kNotAZip, sizeof kNotAZip, kPassword);
    // The same file exists on disk and the resource path points to it, yet it is not used: once a
    // package is set, even a broken one, markup does not fall back to the folder.
    EXPECT_EQ(ReadMarkupFile(u"QrcodeWnd.xml"), std::nullopt);
    // It stays the in-memory package: a good one later does not replace it.
    UsePackage({{"QrcodeWnd.xml", "<Window/>"}});
    EXPECT_EQ(ReadMarkupFile(u"QrcodeWnd.xml"), std::nullopt);
}

TEST_F(SkinFilesTest, PackageFileInTheResourcePathIsOpenedOnce) {
    const std::string folder = test::MakeTempFolder();
    test::WriteFile(folder + "/skin.zip",
                    BuildArchive({{"QrcodeWnd.xml", "<Window/>"}}, kPassword));
    SetResourcePath(Utf8ToUtf16(folder));
    SetResourceZip(u"skin.zip", kPassword);
    EXPECT_EQ(Text(ReadMarkupFile(u"QrcodeWnd.xml")), "<Window/>");
    // With the file deleted, a second opening would find nothing. The read that still succeeds
    // shows that the package already open was kept.
    std::filesystem::remove(folder + "/skin.zip");
    SetResourceZip(u"skin.zip", kPassword); // already open: kept
    EXPECT_EQ(Text(ReadMarkupFile(u"QrcodeWnd.xml")), "<Window/>");
}

TEST_F(SkinFilesTest, ImagesMissingFromThePackageAreTriedAsPlainPaths) {
    const std::string folder = test::MakeTempFolder();
    test::WriteFile(folder + "/close.png", "on disk");
    UsePackage({{"com/shadow.png", "packed"}});
    EXPECT_EQ(Text(ReadImageFile(u"com/shadow.png")), "packed");
    EXPECT_EQ(Text(ReadImageFile(Utf8ToUtf16(folder + "/close.png"))), "on disk");
    // Only image reads fall back to a plain path. The same path read as an ordinary skin file
    // finds nothing, because that lookup stays inside the package.
    EXPECT_EQ(ReadSkinFile(Utf8ToUtf16(folder + "/close.png")), std::nullopt);
    EXPECT_EQ(ReadImageFile(u"com/sbtn/close.png"), std::nullopt);
}

TEST_F(SkinFilesTest, MarkupFilesMustHoldOneByteTo4MiB) {
    // Exactly kMaxMarkupBytes bytes must pass and one more must fail. The empty entry exists in
    // the package but is refused like a missing one.
    const std::string exact(kMaxMarkupBytes, ' ');
    UsePackage({{"exact.xml", exact}, {"over.xml", exact + " "}, {"empty.xml", ""}});
    const std::optional<FileBytes> loaded = ReadMarkupFile(u"exact.xml");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), kMaxMarkupBytes);
    EXPECT_EQ(ReadMarkupFile(u"over.xml"), std::nullopt);
    EXPECT_EQ(ReadMarkupFile(u"empty.xml"), std::nullopt);
    EXPECT_EQ(ReadMarkupFile(u"missing.xml"), std::nullopt);
}

// A missing or empty file leaves nothing in place of its tag, and the read still succeeds. An
// imported file may have imports of its own, and the name is matched without case. The last row
// puts a multi-byte character before the tag to check that the bytes around it survive.
TEST_F(SkinFilesTest, ImportsAreReplacedByTheFilesTheyName) {
    struct Case {
        const char* main;
        const char* expected;
    };
    const Case cases[] = {
        {R"(<Window><Import file="part.xml"/></Window>)", "<Window><Label/></Window>"},
        {R"(<Window><Import file="missing.xml"/><B/></Window>)", "<Window><B/></Window>"},
        {R"(<Window><Import file="empty.xml"/></Window>)", "<Window></Window>"},
        {R"(<Import file="nested.xml"/>)", "<A><Label/></A>"},
        {R"(<Import file="part.xml" /><Import file="PART.XML"/>)", "<Label/><Label/>"},
        {R"(<Window><Import   x="1" file="part.xml"  /></Window>)", "<Window><Label/></Window>"},
        {"<W>\xE5\x9B\xBE<Import file=\"part.xml\"/></W>", "<W>\xE5\x9B\xBE<Label/></W>"},
    };
    for (const Case& c : cases) {
        // The reset is needed in each round, because the first package would otherwise stay in use
        // for the later rows.
        ResetForTests();
        UsePackage({{"main.xml", c.main},
                    {"part.xml", "<Label/>"},
                    {"empty.xml", ""},
                    {"nested.xml", R"(<A><Import file="part.xml"/></A>)"}});
        EXPECT_EQ(Text(ReadMarkupFile(u"main.xml")), c.expected) << c.main;
    }
}

// A file one byte too large is treated like a missing one: its tag disappears and the main file is
// still read, in contrast to the malformed tags below.
TEST_F(SkinFilesTest, ImportedFilesKeepToTheSizeLimit) {
    UsePackage({{"main.xml", R"(<W><Import file="big.xml"/></W>)"},
                {"big.xml", std::string(kMaxMarkupBytes + 1, ' ')}});
    EXPECT_EQ(Text(ReadMarkupFile(u"main.xml")), "<W></W>");
}

// A bad tag or an endless import gives no text at all. The part files do exist in the package, so
// these failures come from the tag and not from a missing file. In the com/part.xml row the first
// "/" is the one in the name, and it is not followed by ">".
TEST_F(SkinFilesTest, MalformedOrEndlessImportsFailTheRead) {
    const char* mains[] = {
        R"(<W><Import file="self.xml"/></W>)",         // imports itself forever
        R"(<W><Import file="com/part.xml"/></W>)",     // a "/" in the name
        R"(<W><Import name="part.xml"/></W>)",         // no file attribute
        R"(<W><Import file="part.xml"></Import></W>)", // no "/>" after the first "/"
        "<W><Import file=\"part.xml\"",                // no "/" at all
    };
    for (const char* main : mains) {
        ResetForTests();
        UsePackage({{"main.xml", main},
                    {"part.xml", "<Label/>"},
                    {"com/part.xml", "<Label/>"},
                    {"self.xml", R"(<Import file="self.xml"/>)"}});
        EXPECT_EQ(ReadMarkupFile(u"main.xml"), std::nullopt) << main;
    }

    ResetForTests();
    // The tag is well formed but 275 characters long: 8 for the opening, 250 spaces and 17 for the
    // rest. A few extra spaces pass in the replacement test, so it is the length that makes this
    // read fail.
    const std::string longTag = "<Import " + std::string(250, ' ') + "file=\"part.xml\"/>";
    UsePackage({{"main.xml", longTag}, {"part.xml", "<Label/>"}});
    EXPECT_EQ(ReadMarkupFile(u"main.xml"), std::nullopt);
}

// No package is set here, so both the main file and the file it imports are looked up in the
// resource path.
TEST_F(SkinFilesTest, ImportsAlsoWorkOnDisk) {
    const std::string folder = test::MakeTempFolder();
    test::WriteFile(folder + "/main.xml", R"(<W><Import file="part.xml"/></W>)");
    test::WriteFile(folder + "/part.xml", "<Label/>");
    SetResourcePath(Utf8ToUtf16(folder));
    EXPECT_EQ(Text(ReadMarkupFile(u"main.xml")), "<W><Label/></W>");
}

} // namespace
} // namespace DuiLib
