// The picture reader on Windows: what it refuses of the files it is given and why.
#include "decoder/ImageFile.h"

#include "platform/pictures/PictureLimits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <process.h>

namespace {

namespace fs = std::filesystem;

// Builds a temporary folder of things that cannot be read as pictures and expects an empty image
// and one exact message for each. SetUp makes the entries that the test's table names, all but the
// missing file and NUL, and TearDown removes them.
class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("vellora-pictures-" + std::to_string(_getpid()));
        // Makes the parent as well, which the files below need, and a folder that has a picture's
        // extension.
        fs::create_directories(folder / "folder.png");
        std::ofstream(folder / "large.png") << "\x89PNG";
        // One byte over the limit is the smallest size to be refused; growing the file spares
        // writing its contents.
        fs::resize_file(folder / "large.png", pictures::kMaxPictureBytes + 1);
        std::ofstream(folder / "text.png") << "no picture";
        std::ofstream(folder / u8"二维码.png") << "no picture either";
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Path(const char* name) const { return (folder / name).string(); }
    fs::path folder;
};

TEST_F(PictureFileTest, RefusesWhatIsNoPictureFileWithOneLineNamingIt) {
    // The cast serves both language versions: u8string() gives char before C++20 and char8_t from
    // then on.
    const std::string wide =
        reinterpret_cast<const char*>((folder / u8"二维码.png").u8string().c_str());
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {Path("folder.png"), "'" + Path("folder.png") + "' is a folder, not a file"},
        {"NUL", "'NUL' is not a regular file"},
        {Path("large.png"), "'" + Path("large.png") + "' is larger than 64 MiB"},
        {Path("missing.png"),
         "cannot read '" + Path("missing.png") + "': No such file or directory"},
        {Path("text.png"), "not a picture: '" + Path("text.png") + "'"},
        // A name outside the system's code page is found by its UTF-8 form.
        {wide, "not a picture: '" + wide + "'"},
    };
    for (const auto& c : cases) {
        const PictureFile picture = ReadPictureFile(c.path);
        EXPECT_TRUE(picture.image.Empty()) << c.path;
        EXPECT_EQ(picture.error, c.error);
    }
}

} // namespace
