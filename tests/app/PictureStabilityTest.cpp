// What faster picture code must not change: the composed picture against reference pictures
// (tests/ref/QrPicture-v*.png, rewritten only on purpose with VELLORA_UPDATE_REFS=1), and the
// saved PNG file as libpng reads it.
#include "support/RunningMainWindow.h"

#include "platform/core/GdiInternal.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace win32;
namespace fs = std::filesystem;

// Top-down B, G, R, A rows without padding.
struct Pixels {
    int width = 0;
    int height = 0;
    // Holds width * height * 4 bytes. The readers below return a default Pixels when they fail, so
    // a width of 0 means there is no picture.
    std::vector<std::uint8_t> bgra;
};

// Copies the bitmap row by row into a packed array, so that it can be compared byte for byte with
// what libpng reads. A bitmap without readable pixels gives an empty result.
Pixels PicturePixels(HBITMAP picture) {
    const auto view = gdi::BitmapPixels(picture);
    if (!view)
        return {};
    Pixels pixels{view->width, view->height, {}};
    for (int y = 0; y < view->height; ++y) {
        // Rows are found by stride but copied by width, which leaves out padding at the row's end;
        // a row of 500 pixels gives 2000 bytes.
        const std::uint8_t* row = view->bits + static_cast<std::ptrdiff_t>(y) * view->stride;
        pixels.bgra.insert(pixels.bgra.end(), row, row + view->width * 4);
    }
    return pixels;
}

// libpng's own reader, so that a file any PNG program opens is what is checked.
Pixels ReadPng(const std::string& path) {
    png_image image{};
    // libpng checks this field before it does anything else with the structure and refuses a
    // version it does not know.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // Set between the two read calls: the first fills in the file's own format, and this replaces
    // it with the layout libpng shall convert to. PNG_IMAGE_SIZE depends on it, so the buffer is
    // sized afterwards: 500 x 500 pixels need 1,000,000 bytes.
    image.format = PNG_FORMAT_BGRA;
    Pixels pixels{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    pixels.bgra.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

bool WritePng(const std::string& path, const Pixels& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_BGRA;
    // The first 0 turns off conversion to 8 bits, which these samples already have; the second is
    // the row stride, where 0 means rows without padding.
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.bgra.data(), 0, nullptr) != 0;
}

std::string Decode(const Pixels& pixels) {
    // Reads with BGRX, so alpha plays no part, and looks for QR codes alone. A failed read becomes
    // a text that matches no case, so it shows up in the comparison.
    const ZXing::Result result = ZXing::ReadBarcode(
        ZXing::ImageView(pixels.bgra.data(), pixels.width, pixels.height, ZXing::ImageFormat::BGRX),
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? result.text() : "<no code>";
}

struct PictureCase {
    const char* name;
    // Names the reference file and decides whether the saved file is decoded as well. Nothing here
    // compares it with the symbol, so a changed text needs its version worked out again.
    int version;
    std::string text;
};

// The scale in a name is the number of pixels per module before the picture is resampled: 21
// modules at 24 make 504 pixels, 25 at 20 exactly 500, 57 at 9 make 513 and 177 at 3 make 531.
const PictureCase kPictures[] = {
    {"Version1Scale24", 1, "A"},
    {"Version2ExactScale20", 2, std::string(20, 'a')},
    {"Version10Scale9", 10, std::string(250, 'a')},
    {"Version40Scale3", 40, std::string(2953, 'a')},
};

class PictureAgainstReference : public vellora::test::RunningMainWindow,
                                public ::testing::WithParamInterface<PictureCase> {
protected:
    Pixels Build(const std::string& text) {
        // Widens byte by byte, which is right for ASCII texts only; a multi-byte character would
        // fall apart into several.
        SetText(std::u16string(text.begin(), text.end()));
        desk->Run([&] { Window().BuildQrImage(); });
        return PicturePixels(Picture());
    }
};

TEST_P(PictureAgainstReference, MatchesTheReferenceWithinTheResamplersRounding) {
    const PictureCase& c = GetParam();
    const Pixels picture = Build(c.text);
    ASSERT_EQ(picture.width, 500);
    ASSERT_EQ(picture.height, 500);
    const std::string reference = std::string(VELLORA_SOURCE_DIR) + "/tests/ref/QrPicture-v" +
                                  std::to_string(c.version) + ".png";
    const char* update = std::getenv("VELLORA_UPDATE_REFS");
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(WritePng(reference, picture));
        // Skips after writing, so a run that renews the references is not reported as a comparison
        // that passed.
        GTEST_SKIP() << "reference picture written to " << reference;
    }
    const Pixels expected = ReadPng(reference);
    // A missing or unreadable reference has width 0 and stops the test here, before the loop below
    // indexes its empty array.
    ASSERT_EQ(expected.width, 500) << reference;
    ASSERT_EQ(expected.height, 500);
    // Fixed-point cubic weights may round a grey edge pixel one or two steps either way.
    int worst = 0;
    int differing = 0;
    for (std::size_t i = 0; i < picture.bgra.size(); ++i) {
        const int difference = std::abs(picture.bgra[i] - expected.bgra[i]);
        worst = std::max(worst, difference);
        // Adds 1 for a byte that differs at all, so the failure message can tell one bad pixel
        // from a shifted picture.
        differing += difference != 0;
    }
    EXPECT_LE(worst, 2) << differing << " bytes differ";
    // The picture is opaque, its border white, and the code is drawn nowhere else.
    for (std::size_t i = 3; i < picture.bgra.size(); i += 4)
        ASSERT_EQ(picture.bgra[i], 255) << "pixel " << i / 4;
    for (int x = 0; x < 500; ++x)
        for (int y : {0, 9, 490, 499})
            ASSERT_EQ(picture.bgra[(y * 500 + x) * 4], 255) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Versions, PictureAgainstReference, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// Reuses the picture builder and adds a folder for the saved file. The base is set up first and
// torn down last, so the program is running for as long as the folder exists.
class SavedPictureFile : public PictureAgainstReference {
protected:
    void SetUp() override {
        PictureAgainstReference::SetUp();
        // The process id keeps tests that run at the same time in separate processes out of each
        // other's folder. An id can come round again, so leftovers are removed before the folder
        // is made.
        folder = fs::temp_directory_path() / ("vellora-savedpng-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        PictureAgainstReference::TearDown();
    }
    fs::path folder;
};

TEST_P(SavedPictureFile, ReadsBackThroughLibpngPixelForPixelAndDecodes) {
    const PictureCase& c = GetParam();
    const Pixels picture = Build(c.text);
    const fs::path target = folder / "code.png";
    const std::string path = target.string();
    // The answer must be waiting before the button is clicked, because the click opens the dialog.
    // The path is widened byte by byte, so the temporary folder's path has to be ASCII.
    desk->AnswerSaveDialog(std::u16string(path.begin(), path.end()));
    ClickButton(u"save_img");
    const Pixels saved = ReadPng(path);
    ASSERT_EQ(saved.width, 500) << "libpng could not read " << path;
    ASSERT_EQ(saved.height, 500);
    // PNG loses nothing, so the saved pixels must be equal to the last byte, without the tolerance
    // that the reference pictures get.
    EXPECT_TRUE(saved.bgra == picture.bgra);
    // zxing-cpp misses some version-40 pictures of this size; the pixels above cover those.
    if (c.version < 40) {
        EXPECT_EQ(Decode(saved), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, SavedPictureFile, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
