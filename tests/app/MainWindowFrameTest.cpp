// The main window's first frame on the headless desktop, against the reference frame in
// tests/ref (rewritten only on purpose, with VELLORA_UPDATE_REFS=1). The end-to-end test
// compares the x11 screenshot with the same file.
#include "app/ProgramEntry.h"

#include "toolkit/markup/SkinFiles.h"

#include "platform/core/Resources.h"
#include "platform/drivers/headless/Desktop.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stb/stb_image.h>
#include <string>

namespace {

using namespace win32;

const std::string kReference = std::string(VELLORA_SOURCE_DIR) + "/tests/ref/MainWnd.png";

TEST(MainWindowFrame, MatchesTheReferenceFrame) {
    DuiLib::ResetForTests();
    resources::ClearAll();
    RegisterEmbeddedResources();
    headless::Frame frame;
    {
        headless::Desktop desk;
        desk.Start([] { return RunVellora(GetModuleHandleW(nullptr)); });
        const HWND main = desk.FindWindow(u"MainWnd");
        ASSERT_NE(main, nullptr);
        frame = desk.Frame(main);
    }
    resources::ClearAll();
    DuiLib::ResetForTests();
    ASSERT_EQ(frame.Width(), 860);
    ASSERT_EQ(frame.Height(), 560);

    const char* update = std::getenv("VELLORA_UPDATE_REFS");
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(frame.SavePng(kReference));
        GTEST_SKIP() << "reference frame written to " << kReference;
    }

    int width = 0, height = 0, channels = 0;
    stbi_uc* reference = stbi_load(kReference.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(reference, nullptr) << kReference;
    ASSERT_EQ(width, frame.Width());
    ASSERT_EQ(height, frame.Height());
    // Small differences of anti-aliasing are allowed; a changed layout or colour is not.
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = frame.Pixel(x, y);
            const stbi_uc* ref = reference + (static_cast<std::size_t>(y) * width + x) * 4;
            const int dr = std::abs(static_cast<int>((pixel >> 16) & 0xFF) - ref[0]);
            const int dg = std::abs(static_cast<int>((pixel >> 8) & 0xFF) - ref[1]);
            const int db = std::abs(static_cast<int>(pixel & 0xFF) - ref[2]);
            if (dr > 24 || dg > 24 || db > 24)
                ++differing;
        }
    }
    stbi_image_free(reference);
    EXPECT_LE(differing, width * height / 500) << differing << " pixels differ";
}

} // namespace
