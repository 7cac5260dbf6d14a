// The limits the picture reader holds pictures to before they are decoded, which every format it
// takes passes when it keeps to them.
#include "decoder/ImageFile.h"

#include "platform/pictures/PictureLimits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const fs::path kFuzz = fs::path(VELLORA_SOURCE_DIR) / "fuzz";

// The Windows build reads no WebP and no TIFF: it says which library it lacks.
bool LacksItsLibrary(const PictureFile& picture) {
#ifdef _WIN32
    return picture.error.ends_with("is missing");
#else
    (void)picture;
    return false;
#endif
}

TEST(PictureLimits, ReadsEveryFormatItTakesWithinTheLimits) {
    // The seeds: one code as PNG (plain, interlaced, 16-bit), JPEG, BMP (as it is, RLE8, RLE4,
    // OS/2 1.x and 2.x), GIF, WebP and TIFF, and an RLE8 BMP whose runs and moves go past its
    // rows.
    for (const auto& entry : fs::directory_iterator(kFuzz / "corpus/PictureReaderFuzz")) {
        const PictureFile picture = ReadPictureFile(entry.path().string());
        if (LacksItsLibrary(picture))
            continue;
        EXPECT_EQ(picture.error, "") << entry.path();
        EXPECT_FALSE(picture.image.Empty()) << entry.path();
        EXPECT_TRUE(pictures::CheckPicture(Bytes(entry.path()))) << entry.path();
    }
}

TEST(PictureLimits, RefusesPicturesWhoseHeadersPromiseMoreThanTheLimitsOrTheFile) {
    // A BMP of 16449295 x 16, one within the pixels whose rows are not in the file, one whose
    // compression no reader knows (stb_image read it as rows, 100 MB of them), a GIF of
    // 4372 x 27924, a 2 x 2 PNG whose data inflates to 64 MiB and one whose IDAT length says
    // 576 MiB, an RLE8 BMP of 20000 x 20000, an RLE4 one of 8-bit pixels, a WebP canvas of
    // 16384 x 16384, a TIFF of 100000 x 100000 and a 50 x 50 one of 65536 x 65536 tiles: each
    // refused from its header or its first inflated bytes.
    for (const auto& entry : fs::directory_iterator(kFuzz / "reproducers/PictureReaderFuzz")) {
        const std::vector<std::uint8_t> bytes = Bytes(entry.path());
        EXPECT_FALSE(pictures::CheckPicture(bytes)) << entry.path();
        const PictureFile picture = ReadPictureFile(entry.path().string());
        EXPECT_TRUE(picture.image.Empty()) << entry.path();
        if (LacksItsLibrary(picture))
            continue;
        EXPECT_NE(picture.error.find("past the limits"), std::string::npos) << picture.error;
    }
}

} // namespace
