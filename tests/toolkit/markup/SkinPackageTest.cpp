// The skin package: name matching, decryption, inflation and damaged archives.
#include "toolkit/markup/SkinPackage.h"

#include "toolkit/core/UIString.h"

#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace DuiLib {
namespace {

using test::BuildArchive;
using test::TestEntry;

// InfoZipArchiveWithACommentReads pastes this unquoted into a shell command, so keep it to
// characters the shell takes literally.
constexpr char kPassword[] = "Qv8hP1eU5nSd6GqB";

// Keeps an absent entry apart from an empty one: nullopt becomes "<missing>" and zero bytes become
// "", so a failed read shows up as readable text in a comparison.
std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

class SkinPackageTest : public testing::Test {
protected:
    void SetUp() override {
        // The first flag set to false leaves an entry plain, the second leaves it stored instead
        // of deflated. Names ending in a slash are directory entries, and the accented name is
        // spelled as UTF-8 bytes, two for each é.
        m_archive = BuildArchive(
            {
                {"com/", ""},
                {"com/sbtn/", ""},
                {"com/sbtn/tbtn.png", "sprite bytes"},
                {"com/stored.bin", "stored and enciphered", true, false},
                {"QrcodeWnd.xml", std::string(10000, 'x') + "<Window/>"},
                {"plain.txt", "not enciphered", false},
                {"com/\xC3\xA9t\xC3\xA9.png", "accented"},
            },
            kPassword);
        // A fatal failure here makes gtest skip the test body. Without it, the loops over the
        // archive's size would run zero times on an empty archive and pass.
        ASSERT_FALSE(m_archive.empty());
    }

    std::vector<std::uint8_t> m_archive;
};

TEST_F(SkinPackageTest, NamesMatchWithoutCaseAndWithEitherSlash) {
    CSkinPackage package;
    ASSERT_TRUE(package.OpenFromMemory(m_archive, kPassword));
    // Each spelling reduces to com/sbtn/tbtn.png: backslashes count as slashes, leading ones are
    // dropped and runs collapse to one. Unescaped, the last is \\com\/sbtn//tbtn.png.
    const std::u16string_view names[] = {
        u"com/sbtn/tbtn.png",   u"com/sbtn/TBTN.PNG",   u"COM/SBTN/tbtn.png",
        u"com\\sbtn\\tbtn.png", u"/com//sbtn/tbtn.png", u"\\\\com\\/sbtn//tbtn.png",
    };
    for (std::u16string_view name : names)
        EXPECT_EQ(Text(package.ReadEntry(name)), "sprite bytes") << Utf16ToUtf8(name);
}

TEST_F(SkinPackageTest, OtherBytesMustBeEqual) {
    CSkinPackage package;
    ASSERT_TRUE(package.OpenFromMemory(m_archive, kPassword));
    EXPECT_EQ(Text(package.ReadEntry(u"com/été.png")), "accented");
    // É and é differ in their second UTF-8 byte (0x89 against 0xA9), and case folding covers ASCII
    // letters alone, so this is another name.
    EXPECT_EQ(package.ReadEntry(u"com/ÉTÉ.png"), std::nullopt);
    EXPECT_EQ(package.ReadEntry(u"com/sbtn/tbtn.pn"), std::nullopt);
    EXPECT_EQ(package.ReadEntry(u"com/sbtn/tbtn.png "), std::nullopt);
    EXPECT_EQ(package.ReadEntry(u""), std::nullopt);
    // Once its leading slash is dropped this name is empty, the same case as the line above.
    EXPECT_EQ(package.ReadEntry(u"/"), std::nullopt);
}

TEST_F(SkinPackageTest, DeciphersStoredAndDeflatedEntries) {
    CSkinPackage package;
    ASSERT_TRUE(package.OpenFromMemory(m_archive, kPassword));
    EXPECT_EQ(Text(package.ReadEntry(u"com/stored.bin")), "stored and enciphered");
    EXPECT_EQ(Text(package.ReadEntry(u"qrcodewnd.xml")), std::string(10000, 'x') + "<Window/>");
    // A directory entry is found and has no bytes, which differs from the nullopt of an unknown
    // name.
    EXPECT_EQ(Text(package.ReadEntry(u"com/")), "");
}

TEST_F(SkinPackageTest, PlainEntriesReadWithAnyPassword) {
    for (const char* password : {kPassword, "", "wrong"}) {
        CSkinPackage package;
        // Opening succeeds whatever the password is; a wrong one shows up when an enciphered entry
        // is read.
        ASSERT_TRUE(package.OpenFromMemory(m_archive, password));
        EXPECT_EQ(Text(package.ReadEntry(u"plain.txt")), "not enciphered") << password;
    }
}

TEST_F(SkinPackageTest, WrongOrMissingPasswordReadsNothing) {
    // The one-byte header check lets about one wrong password in 256 through; the CRC check
    // at the end of the entry must catch those.
    for (int i = 0; i < 600; ++i) {
        // With 600 passwords and a pass rate of 1 in 256, about two per entry should get past the
        // header check, so the CRC check is really exercised. The stored entry matters most, as it
        // has no inflation step that could reject garbage first.
        const std::string password = "wrong" + std::to_string(i);
        CSkinPackage package;
        ASSERT_TRUE(package.OpenFromMemory(m_archive, password));
        ASSERT_EQ(package.ReadEntry(u"com/stored.bin"), std::nullopt) << password;
        ASSERT_EQ(package.ReadEntry(u"com/sbtn/tbtn.png"), std::nullopt) << password;
    }
    CSkinPackage package;
    ASSERT_TRUE(package.OpenFromMemory(m_archive, ""));
    EXPECT_EQ(package.ReadEntry(u"com/sbtn/tbtn.png"), std::nullopt);
}

TEST_F(SkinPackageTest, NamesOf256BytesOrMoreAreNotFound) {
    // 251 + 4 makes 255 bytes, the longest name that is found, and 252 + 4 makes 256. The second
    // entry really is in the archive, so its nullopt comes from the length and not from absence.
    const std::string name255 = std::string(251, 'a') + ".txt";
    const std::string name256 = std::string(252, 'b') + ".txt";
    const std::vector<std::uint8_t> archive =
        BuildArchive({{name255, "255"}, {name256, "256"}}, kPassword);
    CSkinPackage package;
    ASSERT_TRUE(package.OpenFromMemory(archive, kPassword));
    EXPECT_EQ(Text(package.ReadEntry(Utf8ToUtf16(name255))), "255");
    // The leading slash is dropped before the length is measured.
    EXPECT_EQ(Text(package.ReadEntry(u"/" + Utf8ToUtf16(name255))), "255");
    EXPECT_EQ(package.ReadEntry(Utf8ToUtf16(name256)), std::nullopt);
}

TEST_F(SkinPackageTest, EntriesLargerThanTheLimitAreNotRead) {
    CSkinPackage package;
    ASSERT_TRUE(package.OpenFromMemory(m_archive, kPassword));
    // "sprite bytes" is 12 bytes long and the limit is inclusive: 12 reads it, 11 refuses it.
    EXPECT_TRUE(package.ReadEntry(u"com/sbtn/tbtn.png", 12));
    EXPECT_EQ(package.ReadEntry(u"com/sbtn/tbtn.png", 11), std::nullopt);
}

TEST_F(SkinPackageTest, TruncatedArchivesFailToOpen) {
    // Tries each proper prefix, from no bytes up to all but the last one. The full size is left
    // out because it would open.
    for (std::size_t size = 0; size < m_archive.size(); ++size) {
        CSkinPackage package;
        EXPECT_FALSE(package.OpenFromMemory(std::span(m_archive).first(size), kPassword)) << size;
        // Reading from a package that failed to open must give nullopt, even for an entry that
        // needs no password.
        EXPECT_EQ(package.ReadEntry(u"plain.txt"), std::nullopt);
    }
}

TEST_F(SkinPackageTest, CorruptDataIsNeverReadAsGood) {
    // Flip each byte in turn: the archive either fails to open or its entries read back as
    // their original bytes or not at all.
    const std::string deflated = std::string(10000, 'x') + "<Window/>";
    for (std::size_t at = 0; at < m_archive.size(); ++at) {
        std::vector<std::uint8_t> damaged = m_archive;
        // XOR with a nonzero value changes the byte whatever it held. The copy is made afresh for
        // each position, so damage does not add up.
        damaged[at] ^= 0x5A;
        CSkinPackage package;
        if (!package.OpenFromMemory(damaged, kPassword))
            continue;
        const auto stored = package.ReadEntry(u"com/stored.bin");
        if (stored) {
            EXPECT_EQ(Text(stored), "stored and enciphered") << at;
        }
        const auto xml = package.ReadEntry(u"QrcodeWnd.xml");
        if (xml) {
            EXPECT_EQ(Text(xml), deflated) << at;
        }
    }
}

TEST_F(SkinPackageTest, OpensFromAFile) {
    // The same package object is used for both opens: the failed second one must also drop the
    // first archive, so IsOpen() ends up false.
    const std::string path = test::MakeTempFolder() + "/skin.zip";
    test::WriteFile(path, m_archive);
    CSkinPackage package;
    ASSERT_TRUE(package.OpenFromFile(path, kPassword));
    EXPECT_EQ(Text(package.ReadEntry(u"com/sbtn/tbtn.png")), "sprite bytes");
    EXPECT_FALSE(package.OpenFromFile(path + ".missing", kPassword));
    EXPECT_FALSE(package.IsOpen());
}

TEST(SkinPackageOtherWriterTest, InfoZipArchiveWithACommentReads) {
    // Info-ZIP leaves directory entries plain and puts a comment after the directory's end.
    const std::string folder = test::MakeTempFolder();
    std::filesystem::create_directories(folder + "/com");
    test::WriteFile(folder + "/com/a.txt", "enciphered by zip");
    // The cd makes the stored names relative, such as com/a.txt. The second zip run reads the
    // comment from standard input. The && chain stops at the first failure, so a status of 0 means
    // both runs worked.
    const std::string command = "cd '" + folder + "' && zip -q -P " + kPassword +
                                " -r skin.zip com && echo 'a comment' | zip -q -z skin.zip";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CSkinPackage package;
    ASSERT_TRUE(package.OpenFromFile(folder + "/skin.zip", kPassword));
    EXPECT_EQ(Text(package.ReadEntry(u"COM/A.TXT")), "enciphered by zip");
    EXPECT_EQ(Text(package.ReadEntry(u"com/")), "");
}

TEST_F(SkinPackageTest, NotAnArchiveFailsToOpen) {
    // At 48 bytes the text is longer than the 22-byte end record of a zip, so its size alone does
    // not rule it out.
    const std::string text = "this is not a zip archive at all, just some text";
    CSkinPackage package;
    EXPECT_FALSE(package.OpenFromMemory(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), kPassword));
    EXPECT_FALSE(package.OpenFromMemory({}, kPassword));
    EXPECT_FALSE(package.IsOpen());
}

} // namespace
} // namespace DuiLib
