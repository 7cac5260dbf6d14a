// The picture reader: what it refuses of the files it is given and why, and the limits it holds
// pictures to before they are decoded, which every format it takes passes when it keeps to them.
#include "decoder/ImageFile.h"

#include "platform/pictures/PictureLimits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const fs::path kFuzz = fs::path(VELLORA_SOURCE_DIR) / "fuzz";

class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vellora-pictures-" + std::to_string(getpid()));
        fs::create_directories(folder / "folder.png");
        ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0600), 0);
        std::ofstream(folder / "large.png") << "\x89PNG";
        fs::resize_file(folder / "large.png", pictures::kMaxPictureBytes + 1);
        std::ofstream(folder / "text.png") << "no picture";
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(PictureFileTest, RefusesWhatIsNoPictureFileWithOneLineNamingIt) {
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
        EXPECT_TRUE(picture.image.Empty()) << c.path;
        EXPECT_EQ(picture.error, c.error);
    }
}

TEST_F(PictureFileTest, ReadsEveryFormatItTakesWithinTheLimits) {
    // The seeds: one code as PNG (plain, interlaced, 16-bit), JPEG, BMP and GIF.
    for (const auto& entry : fs::directory_iterator(kFuzz / "corpus/PictureReaderFuzz")) {
        const PictureFile picture = ReadPictureFile(entry.path().string());
        EXPECT_EQ(picture.error, "") << entry.path();
        EXPECT_FALSE(picture.image.Empty()) << entry.path();
        EXPECT_TRUE(pictures::CheckPicture(Bytes(entry.path()))) << entry.path();
    }
}

TEST_F(PictureFileTest, RefusesPicturesWhoseHeadersPromiseMoreThanTheLimitsOrTheFile) {
    // A BMP of 16449295 x 16, one within the pixels whose rows are not in the file, one whose
    // compression no reader knows (stb_image read it as rows, 100 MB of them), a GIF of
    // 4372 x 27924, a 2 x 2 PNG whose data inflates to 64 MiB and one whose IDAT length says
    // 576 MiB: each refused from its header or its first inflated bytes.
    for (const auto& entry : fs::directory_iterator(kFuzz / "reproducers/PictureReaderFuzz")) {
        const std::vector<std::uint8_t> bytes = Bytes(entry.path());
        EXPECT_FALSE(pictures::CheckPicture(bytes)) << entry.path();
        const PictureFile picture = ReadPictureFile(entry.path().string());
        EXPECT_TRUE(picture.image.Empty()) << entry.path();
        EXPECT_NE(picture.error.find("past the limits"), std::string::npos) << picture.error;
    }
}

} // namespace
