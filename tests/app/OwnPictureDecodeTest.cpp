// The tool's own picture, from version 1 to 40, is read back exactly by the code finder that the
// screen decoder uses.
#include "support/RunningMainWindow.h"

#include "app/QrImage.h"
#include "decoder/CodeFinder.h"

#include "platform/core/GdiInternal.h"
#include "toolkit/core/UIString.h"

#include <string>

namespace {

using vellora::test::RunningMainWindow;

// The length is the piece's length times the count: 29 times u"二维码" is 87 characters, which become
// 261 bytes in UTF-8.
std::u16string Repeated(std::u16string_view piece, std::size_t times) {
    std::u16string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Printable characters in a fixed jumble, so that no segment mode shortens them.
std::u16string Jumble(std::size_t length) {
    std::u16string text;
    unsigned state = 12345;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        // The remainder is 0 to 93, so the characters run from '!' (33) to '~' (126), without the
        // space, and each is one byte in UTF-8. The fixed seed gives the same text on every run.
        text.push_back(static_cast<char16_t>(u'!' + (state >> 16) % 94));
    }
    return text;
}

class OwnPictureDecodeTest : public RunningMainWindow {
protected:
    std::string DecodedPicture() {
        const auto pixels = win32::gdi::BitmapPixels(Picture());
        // This text equals none of the cases, so a missing picture fails the comparison.
        if (!pixels)
            return "<no picture>";
        ScreenImage view;
        // The view points into the bitmap's own pixels, so the picture must not be rebuilt before
        // the finder returns.
        view.pixels = reinterpret_cast<const std::uint8_t*>(pixels->bits);
        view.width = pixels->width;
        view.height = pixels->height;
        view.stride = pixels->stride;
        view.layout = PixelLayout::Bgrx;
        return LargestQrCodeText(view);
    }
};

TEST_F(OwnPictureDecodeTest, EveryVersionFromOneToFortyIsReadBackExactly) {
    struct Case {
        int version;
        std::u16string text;
    } const cases[] = {
        {1, u"A"},
        {1, u"二维码"},
        {1, u"https://x.org"},
        {10, Repeated(u"x", 260)},
        {10, Repeated(u"二维码", 29)},
        {10, Jumble(250)},
        {25, Repeated(u"q", 1200)},
        {25, Repeated(u"7", 3000)},
        {25, Jumble(1250)},
        {40, Repeated(u"a", 2953)},
        {40, Repeated(u"码", 984)},
        {40, Jumble(2900)},
    };
    for (const auto& c : cases) {
        const std::string utf8 = DuiLib::Utf16ToUtf8(c.text);
        const QrSymbol symbol = EncodeQrSymbol(utf8);
        ASSERT_NE(symbol, nullptr);
        // This proves that the text really needs the version it stands for; 984 times u"码", for
        // example, is 2952 bytes and has to give version 40.
        ASSERT_EQ(symbol->version, c.version) << utf8.substr(0, 40);
        SetText(c.text);
        // Building directly spares the wait for the typing pause.
        desk->Run([&] { Window().BuildQrImage(); });
        // Comparing inside EXPECT_TRUE keeps a failure short, as EXPECT_EQ would print both texts
        // in full.
        EXPECT_TRUE(DecodedPicture() == utf8)
            << "version " << c.version << ": " << utf8.substr(0, 40) << "...";
    }
}

} // namespace
