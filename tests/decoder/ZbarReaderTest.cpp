// libzbar, loaded on first use from the system's libraries, reads what zxing-cpp may leave.
#include "decoder/CodeReaders.h"
#include "decoder/ImageFile.h"
#include "decoder/LargestCode.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ZbarReader, LoadsTheLibraryAndReadsADenseCode) {
    const LumImage image = LoadImageFile(
        (std::filesystem::path(VELLORA_SOURCE_DIR) / "tests/decoder/blackbox/tool-v40-a.png")
            .string());
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(LargestCodeText(ReadWithZbar(image)), std::string(2953, 'a'));
}

} // namespace
