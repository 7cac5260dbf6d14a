// The sample screens of blackbox/: each NAME.png must give the text of NAME.txt (no .txt: no
// code at all), or nothing where known-misses.txt names it. A text that differs from NAME.txt
// fails always, known miss or not: a wrong text is worse than none. Prints one line per file,
// hit, known (a known miss), MISS or WRONG, with the time it took.
#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The test decodes the sample images one after another and compares each result with the text file
// beside it, byte for byte, so a final line break in that file counts. A wrong text is noted and
// the loop goes on, which lets the last line sum up the whole set. An empty folder or an image
// that does not load ends the test at once.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

const fs::path kFolder = fs::path(VELLORA_SOURCE_DIR) / "tests/decoder/blackbox";

// The names of known-misses.txt: the first word of each line that is not a comment.
std::set<std::string> KnownMisses() {
    std::set<std::string> names;
    std::istringstream lines(ReadText(kFolder / "known-misses.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        if (std::string name; words >> name && name[0] != '#')
            names.insert(name);
    }
    return names;
}

std::vector<fs::path> Samples() {
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(kFolder))
        if (entry.path().extension() == ".png")
            samples.push_back(entry.path());
    std::sort(samples.begin(), samples.end());
    return samples;
}

TEST(Blackbox, EverySampleScreenGivesTheTextOfItsLargestCode) {
    const auto samples = Samples();
    ASSERT_FALSE(samples.empty());
    const auto knownMisses = KnownMisses();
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
        const std::string name = png.stem().string();
        const bool hit = found == expected;
        const bool known = !hit && found.empty() && knownMisses.contains(name);
        hits += hit ? 1 : 0;
        const char* verdict = hit ? "hit" : known ? "known" : found.empty() ? "MISS" : "WRONG";
        std::printf("%-5s %-30s %7.1f ms\n", verdict, png.filename().string().c_str(),
                    took.count());
        EXPECT_TRUE(hit || known) << png.filename() << " gave " << found.substr(0, 80);
        if (hit && knownMisses.contains(name))
            std::printf("      %s reads now: take it off known-misses.txt\n", name.c_str());
    }
    std::printf("%d of %zu sample screens read right\n", hits, samples.size());
}

} // namespace
