// The sample screens of blackbox/: each NAME.png must give the text of NAME.txt (no .txt: no
// code at all). Prints one line per file, hit or miss, with the time it took.
#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<fs::path> Samples() {
    std::vector<fs::path> samples;
    for (const auto& entry :
         fs::directory_iterator(fs::path(VELLORA_SOURCE_DIR) / "tests/decoder/blackbox"))
        if (entry.path().extension() == ".png")
            samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    return samples;
}

TEST(Blackbox, EverySampleScreenGivesTheTextOfItsLargestCode) {
    const auto samples = Samples();
    ASSERT_FALSE(samples.empty());
    int hits = 0;
    for (const auto& png : samples) {
        auto expectedPath = png;
        expectedPath.replace_extension(".txt");
        const std::string expected = fs::exists(expectedPath) ? ReadText(expectedPath) : "";
        const LumImage image = LoadImageFile(png.string());
        ASSERT_FALSE(image.Empty()) << png;
        const auto start = std::chrono::steady_clock::now();
        const std::string found = LargestQrCodeText(image);
        const auto took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        const bool hit = found == expected;
        hits += hit ? 1 : 0;
        std::printf("%-4s %-28s %7.1f ms\n", hit ? "hit" : "MISS", png.filename().string().c_str(),
                    took.count());
        EXPECT_TRUE(hit) << png.filename() << " gave " << found.substr(0, 80);
    }
    std::printf("%d of %zu sample screens read right\n", hits, samples.size());
}

} // namespace
