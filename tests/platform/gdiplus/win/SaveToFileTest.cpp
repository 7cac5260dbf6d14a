// Saving a picture over an existing file on Windows: a read-only file is replaced and stays
// read-only, as on Linux, where only the folder's permissions count; a file another program holds
// open is an error that leaves its bytes; nothing is left beside it either way.
#include "tests/platform/gdiplus/support/GdiplusCalls.h"

using namespace win32::Gdiplus::testing_support;

namespace {

namespace fs = std::filesystem;

TEST_F(SavingToAFile, AReadOnlyFileIsReplacedAndStaysReadOnly) {
    const auto path = m_folder / "kept.png";
    std::ofstream(path) << "old";
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    GpBitmap* canvas = Canvas(2, 2, 0xFF102030);
    EXPECT_EQ(GdipSaveImageToFile(AsImage(canvas), PathOf("kept.png").c_str(), &m_png, nullptr),
              Ok);
    GdipDisposeImage(AsImage(canvas));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(IsPng(path));
    EXPECT_EQ(EntriesIn(m_folder), 1u) << "no temporary file is left";
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(SavingToAFile, AFileHeldOpenElsewhereIsAnErrorAndKeepsItsBytes) {
    const auto path = m_folder / "busy.png";
    std::ofstream(path) << "old";
    {
        // The C runtime opens files without letting others delete or rename them.
        std::ifstream holder(path);
        GpBitmap* canvas = Canvas(2, 2, 0xFF102030);
        EXPECT_NE(GdipSaveImageToFile(AsImage(canvas), PathOf("busy.png").c_str(), &m_png, nullptr),
                  Ok);
        GdipDisposeImage(AsImage(canvas));
    }
    EXPECT_EQ(ReadFile(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
    EXPECT_EQ(EntriesIn(m_folder), 1u) << "no temporary file is left";
}

} // namespace
