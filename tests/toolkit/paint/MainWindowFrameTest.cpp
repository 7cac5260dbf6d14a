// The main window's skin, from the package the build embeds, drawn on the headless desktop: its
// frame shows legible button texts and the caption sprites. With VELLORA_FRAME_DIR set, the
// frame is also written there as main-window.png to be looked at.
#include "../support/BuiltPackage.h"
#include "SkinHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DuiLib {
namespace {

using namespace win32;
using testing::SkinHost;

using testing::PackageBytes;
using testing::PackagePassword;

class MainWindowFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string password = PackagePassword();
        ASSERT_FALSE(password.empty()) << "no VELLORA_SKIN_PASSWORD in the build's cache";
        ASSERT_FALSE(PackageBytes().empty()) << "the skin package was not built";
        SetResourceZip(PackageBytes().data(), PackageBytes().size(), password.c_str());
        ASSERT_TRUE(host.Load(u"QrcodeWnd.xml"));
        host.Paint();
        if (const char* dir = std::getenv("VELLORA_FRAME_DIR"))
            host.frame.SavePng(std::string(dir) + "/main-window.png");
    }

    // The host resets the toolkit first, so the package is set after it.
    SkinHost host{{}, 860, 560};
};

TEST_F(MainWindowFrameTest, TheWholeWindowIsDrawn) {
    ASSERT_EQ(host.frame.Width(), 860);
    ASSERT_EQ(host.frame.Height(), 560);
    // Every pixel is opaque: nothing of the window is left undrawn.
    int clear = 0;
    for (int y = 0; y < 560; ++y)
        for (int x = 0; x < 860; ++x)
            clear += (host.frame.Pixel(x, y) >> 24) != 0xFF ? 1 : 0;
    EXPECT_EQ(clear, 0);
}

TEST_F(MainWindowFrameTest, EveryCommandButtonShowsItsText) {
    for (std::u16string_view name : {u"detect_qrcode", u"copy_text", u"copy_img", u"save_img"}) {
        const RECT r = host.Rect(name);
        ASSERT_GT(r.right - r.left, 40) << Utf16ToUtf8(name);
        const std::uint32_t background = host.Rgb(r.left + 3, r.top + 3);
        const RECT inner{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
        // Four Chinese characters at 13 pixels leave well over a hundred pixels of ink.
        EXPECT_GT(host.CountNot(background, inner), 100) << Utf16ToUtf8(name);
    }
}

TEST_F(MainWindowFrameTest, TheCaptionButtonsShowTheirSprites) {
    for (std::u16string_view name : {u"btn_top", u"btn_min", u"btn_max", u"btn_close"}) {
        const RECT r = host.Rect(name);
        EXPECT_EQ(r.right - r.left, 35) << Utf16ToUtf8(name);
        EXPECT_EQ(r.bottom - r.top, 27) << Utf16ToUtf8(name);
        EXPECT_GT(host.CountNot(host.Rgb(r.left, r.top), r), 10) << Utf16ToUtf8(name);
    }
}

TEST_F(MainWindowFrameTest, AClickOnACommandButtonNamesItAndHoverRepaintsIt) {
    const RECT r = host.Rect(u"copy_text");
    const std::uint32_t normal = host.Rgb(r.left + 3, r.top + 3);
    host.MoveTo(host.Centre(u"copy_text"));
    host.Paint();
    EXPECT_NE(host.Rgb(r.left + 3, r.top + 3), normal);
    host.Click(u"copy_text");
    EXPECT_EQ(host.log.Of({"click"}), (std::vector<std::string>{"click:copy_text"}));
}

} // namespace
} // namespace DuiLib
