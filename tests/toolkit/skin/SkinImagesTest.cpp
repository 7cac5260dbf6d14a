// The generated skin images as the toolkit's image loader reads them: every file decodes, with
// the size and transparency the skin and the program's fixed markup rely on.
#include "platform/core/Pixels.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace DuiLib {
namespace {

std::vector<std::uint8_t> ReadGenerated(const char* name) {
    std::ifstream file(std::filesystem::path(VELLORA_BINARY_DIR) / "skin" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct ImageCase {
    const char* name;
    int minWidth, minHeight; // what the descriptors that name it need
    bool transparent;
};

TEST(SkinImagesTest, EveryImageDecodesWithTheSizeItsUsersNeed) {
    const ImageCase cases[] = {
        {"com/sbtn/combobox.png", 1, 1, true},
        {"com/sbtn/combobox_40.png", 1, 1, true},
        {"com/sbtn/option.png", 1, 1, true},
        {"com/sbtn/scrollbar.png", 1, 1, true},
        {"com/sbtn/scrollbar.psd", 1, 1, true},
        {"com/sbtn/slider_bg.png", 1, 1, true},
        {"com/sbtn/slider_fg.bmp", 1, 1, false},
        {"com/sbtn/slider_thumb.bmp", 1, 1, false},
        {"com/sbtn/switch.png", 1, 1, true},
        {"com/sbtn/switch.psd", 1, 1, true},
        // The chrome's cells reach x 35 and row 335; the skin's own use the second column.
        {"com/sbtn/tbtn.png", 70, 336, true},
        // Nine-grid corners 23,13,23,33 with something left between them.
        {"com/shadow.png", 23 + 23 + 1, 13 + 33 + 1, true},
        {"com/trans_black_bg.png", 1, 1, true},
    };
    for (const ImageCase& c : cases) {
        const std::vector<std::uint8_t> bytes = ReadGenerated(c.name);
        ASSERT_FALSE(bytes.empty()) << c.name << " was not generated";
        const auto image = win32::pixels::DecodeBitmap(bytes);
        ASSERT_TRUE(image.has_value()) << c.name << " does not decode";
        EXPECT_GE(image->width, c.minWidth) << c.name;
        EXPECT_GE(image->height, c.minHeight) << c.name;
        EXPECT_EQ(image->hasAlpha, c.transparent) << c.name;
        win32::DeleteObject(image->bitmap);
    }
}

} // namespace
} // namespace DuiLib
