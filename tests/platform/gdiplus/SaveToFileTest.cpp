// Saving a picture over what a path names on Linux: symbolic links, permission bits, owners.
#include "tests/platform/gdiplus/support/GdiplusCalls.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace win32::Gdiplus::testing_support;

namespace {

// Saves PNG pictures over symbolic links and existing files and looks at the folder afterwards. A
// save has to follow links to the file they lead to, replace its content there, and keep the
// links, permission bits and owner as they were. Counting the entries of a folder shows whether a
// temporary file was left behind.
TEST_F(SavingToAFile, ThroughSymbolicLinksTheTargetIsReplacedAndTheLinksStay) {
    namespace fs = std::filesystem;
    fs::create_directory(m_folder / "real");
    // The unnamed stream closes at the end of the statement, so the old content is on disk before
    // the save.
    std::ofstream(m_folder / "real" / "picture.png") << "old";
    fs::create_symlink("real/picture.png", m_folder / "first.png"); // relative to its folder
    fs::create_symlink(m_folder / "first.png", m_folder / "second.png");
    GpBitmap* canvas = Canvas(2, 2, 0xFF102030);
    ASSERT_EQ(GdipSaveImageToFile(AsImage(canvas), PathOf("second.png").c_str(), &m_png, nullptr),
              Ok);
    GdipDisposeImage(AsImage(canvas));
    EXPECT_EQ(fs::read_symlink(m_folder / "second.png"), m_folder / "first.png");
    EXPECT_EQ(fs::read_symlink(m_folder / "first.png"), "real/picture.png");
    EXPECT_TRUE(IsPng(m_folder / "real" / "picture.png"));
    // The folder "real" and the two links.
    EXPECT_EQ(EntriesIn(m_folder), 3u);
    EXPECT_EQ(EntriesIn(m_folder / "real"), 1u) << "no temporary file is left";
}

TEST_F(SavingToAFile, ADanglingLinkGetsItsTargetAndLoopingLinksFailLeavingThemAlone) {
    namespace fs = std::filesystem;
    // "made.png" does not exist yet: the save must create it and keep the link.
    fs::create_symlink("made.png", m_folder / "dangling.png");
    fs::create_symlink("loop-b", m_folder / "loop-a");
    fs::create_symlink("loop-a", m_folder / "loop-b");
    GpBitmap* canvas = Canvas(2, 2, 0xFF102030);
    EXPECT_EQ(GdipSaveImageToFile(AsImage(canvas), PathOf("dangling.png").c_str(), &m_png, nullptr),
              Ok);
    EXPECT_NE(GdipSaveImageToFile(AsImage(canvas), PathOf("loop-a").c_str(), &m_png, nullptr), Ok);
    GdipDisposeImage(AsImage(canvas));
    EXPECT_TRUE(fs::is_symlink(m_folder / "dangling.png"));
    EXPECT_TRUE(IsPng(m_folder / "made.png"));
    EXPECT_TRUE(fs::is_symlink(m_folder / "loop-a"));
    EXPECT_TRUE(fs::is_symlink(m_folder / "loop-b"));
    // The three links and made.png; the failed save adds nothing.
    EXPECT_EQ(EntriesIn(m_folder), 4u);
}

TEST_F(SavingToAFile, AnExistingFileKeepsItsPermissionBitsAndOwner) {
    const auto path = m_folder / "private.png";
    // 0640 lets only the group read besides the owner, 0604 only the others, so mixing up the two
    // shows.
    for (const mode_t mode : {0600, 0640, 0604}) {
        std::ofstream(path) << "old";
        // Set explicitly, because the umask limits the bits of a newly created file.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // Another owner where this process may give files away.
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
        }
        GpBitmap* canvas = Canvas(2, 2, 0xFF102030);
        ASSERT_EQ(
            GdipSaveImageToFile(AsImage(canvas), PathOf("private.png").c_str(), &m_png, nullptr),
            Ok);
        GdipDisposeImage(AsImage(canvas));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type, which st_mode holds above the permission bits.
        EXPECT_EQ(info.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(info.st_uid, 1234u);
            EXPECT_EQ(info.st_gid, 5678u);
        }
        EXPECT_TRUE(IsPng(path));
    }
}

} // namespace
