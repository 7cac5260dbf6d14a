// The program on a desktop that shows each unit as two pixels each way (HiDPI): the main
// window's pixels are twice as many each way, laid out as the reference frame, its text drawn at
// the pixels' resolution; clicks land in units; the copied picture keeps its own 500 x 500.
#include "support/RunningMainWindow.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <cstdlib>
#include <stb/stb_image.h>
#include <string>

namespace {

using namespace win32;

const std::string kReference = std::string(VELLORA_SOURCE_DIR) + "/tests/ref/MainWnd.png";

class ScaledDesktop : public vellora::test::RunningMainWindow {
protected:
    ScaledDesktop() { options.scale = 2; }

    static std::string Decode(const headless::Frame& frame) {
        const ZXing::ImageView view(frame.Bytes().data(), frame.Width(), frame.Height(),
                                    ZXing::ImageFormat::BGRX);
        const ZXing::Result result =
            ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        return result.isValid() ? result.text() : std::string();
    }
};

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

TEST_F(ScaledDesktop, TheMainWindowIsTheReferenceFrameAtTwiceItsResolution) {
    const headless::Frame frame = desk->Frame(main);
    ASSERT_EQ(frame.Width(), 1720);
    ASSERT_EQ(frame.Height(), 1120);
    const auto desc = desk->Describe(main);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->bounds.right - desc->bounds.left, 860); // the program's own geometry
    EXPECT_EQ(desc->bounds.bottom - desc->bounds.top, 560);

    int width = 0, height = 0, channels = 0;
    stbi_uc* reference = stbi_load(kReference.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(reference, nullptr) << kReference;
    ASSERT_EQ(width, 860);
    ASSERT_EQ(height, 560);
    int differing = 0; // units whose four pixels, averaged, are not the reference's pixel
    int detailed = 0;  // units whose four pixels are not all alike: finer than a unit
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t four[] = {frame.Pixel(2 * x, 2 * y), frame.Pixel(2 * x + 1, 2 * y),
                                          frame.Pixel(2 * x, 2 * y + 1),
                                          frame.Pixel(2 * x + 1, 2 * y + 1)};
            const stbi_uc* ref = reference + (static_cast<std::size_t>(y) * width + x) * 4;
            bool alike = true;
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                int sum = 0;
                for (std::uint32_t pixel : four) {
                    sum += Channel(pixel, shift);
                    alike = alike && Channel(pixel, shift) == Channel(four[0], shift);
                }
                if (std::abs(sum / 4 - ref[c]) > 24) {
                    ++differing;
                    break;
                }
            }
            detailed += alike ? 0 : 1;
        }
    }
    stbi_image_free(reference);
    EXPECT_LE(differing, width * height / 200) << differing << " units differ";
    // Pixels doubled from a frame in units would have none.
    EXPECT_GT(detailed, 2000) << "the text is not drawn at the screen's resolution";
}

TEST_F(ScaledDesktop, ClicksLandInUnitsAndTheCopiedPictureIsFiveHundredPixelsSquare) {
    SetText(u"scaled twice");
    ClickButton(u"copy_img");
    const auto copied = desk->ClipboardImage();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->Width(), 500);
    EXPECT_EQ(copied->Height(), 500);
    EXPECT_EQ(Decode(*copied), "scaled twice");
    EXPECT_EQ(Notices(), std::vector<std::u16string>{u"图片复制成功"});
    // The picture on the screen reads the same.
    EXPECT_EQ(Decode(desk->Frame(main)), "scaled twice");
}

} // namespace
