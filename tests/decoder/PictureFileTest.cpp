// The picture reader: what it refuses of the files it is given and why.
#include "decoder/ImageFile.h"

#include "platform/pictures/PictureLimits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Makes one file of each kind the reader must refuse, afresh for each test, in a folder named by
// the process id so that test runs side by side do not collide.
class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vellora-pictures-" + std::to_string(getpid()));
        // Creates the test folder as well as the directory with a picture's name inside it.
        fs::create_directories(folder / "folder.png");
        // Opening a FIFO to read waits for a writer, and none comes here: a reader that opened it
        // before checking its kind would hang.
        ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0600), 0);
        std::ofstream(folder / "large.png") << "\x89PNG";
        // Grows the file to one byte past the limit without writing the data. It begins like a
        // PNG, so its size has to be what it is refused for.
        fs::resize_file(folder / "large.png", pictures::kMaxPictureBytes + 1);
        std::ofstream(folder / "text.png") << "no picture";
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(PictureFileTest, RefusesWhatIsNoPictureFileWithOneLineNamingIt) {
    // The messages are compared whole, so a change of wording has to be made here too. /dev/zero
    // never ends, so reading it before checking its kind would not stop at an end of file.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {(folder / "folder.png").string(),
         "'" + (folder / "folder.png").string() + "' is a folder, not a file"},
        {(folder / "fifo.png").string(),
         "'" + (folder / "fifo.png").string() + "' is not a regular file"},
        {"/dev/zero", "'/dev/zero' is not a regular file"},
        {(folder / "large.png").string(),
         "'" + (folder / "large.png").string() + "' is larger than 64 MiB"},
        {(folder / "missing.png").string(),
         "cannot read '" + (folder / "missing.png").string() + "': No such file or directory"},
        {(folder / "text.png").string(), "not a picture: '" + (folder / "text.png").string() + "'"},
    };
    for (const auto& c : cases) {
        const PictureFile picture = ReadPictureFile(c.path);
        // A refusal must leave no image behind, as well as give its reason.
        EXPECT_TRUE(picture.image.Empty()) << c.path;
        EXPECT_EQ(picture.error, c.error);
    }
}

} // namespace
