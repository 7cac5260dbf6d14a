// The first reading, and the retries that count only where it finds nothing.
#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"
#include "tests/decoder/support/QrFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace {

// The screens are shared with the blackbox test, so redrawing one there changes what these tests
// read.
LumImage Sample(const char* name) {
    return LoadImageFile(
        (std::filesystem::path(VELLORA_SOURCE_DIR) / "tests/decoder/blackbox" / name).string());
}

// Checks which stage reads the code, not only that it is read: a first reading that found it would
// fail the test too.
TEST(CodeSearch, AnInvertedCodeIsLeftToTheRetries) {
    const LumImage image = Sample("inverted.png");
    CodeSearch search(image);
    EXPECT_TRUE(search.FirstReading().empty());
    EXPECT_EQ(LargestCodeText(search.Retries()), "light on dark");
}

TEST(CodeSearch, ADenseCodeIsReadByLibzbarWhereItIsDense) {
    const LumImage image = Sample("tool-v40-a.png");
    CodeSearch search(image);
    EXPECT_TRUE(search.FirstReading().empty());
    // 2953 bytes is the most a QR code can hold, version 40 at the lowest error correction, so the
    // whole capacity has to come through intact.
    EXPECT_EQ(LargestCodeText(search.Retries()), std::string(2953, 'a'));
}

TEST(CodeSearch, ModulesWhoseEdgesFallBetweenBlocksAreReadAtOnce) {
    const LumImage image = Sample("aligned-modules.png");
    // Only the first reading is asked, so a success by the retries would not count.
    EXPECT_EQ(LargestCodeText(CodeSearch(image).FirstReading()), "aligned modules");
}

TEST(CodeSearch, WhatTheFirstReadingFindsStandsAlone) {
    const LumImage image = Sample("two-codes.png");
    CodeSearch search(image);
    EXPECT_EQ(search.FirstReading().size(), 2u);
    // The full search must give the same two codes: nothing is added or doubled after a first
    // reading that succeeded.
    EXPECT_EQ(FindQrCodes(image).size(), 2u);
}

TEST(CodeSearch, AFlatImageHoldsNoCodeAndNeedsNoRetries) {
    LumImage flat(300, 200);
    // One even grey leaves the levels no contrast to work from; the retries must cope with that
    // and come back empty.
    std::fill(flat.pixels.begin(), flat.pixels.end(), 200);
    CodeSearch search(flat);
    EXPECT_TRUE(search.FirstReading().empty());
    EXPECT_TRUE(search.Retries().empty());
}

// Our levels make a plain dark background as dark as the modules next to it: no quiet zone.
TEST(CodeSearch, ACodeWithoutAQuietZoneOnAPlainBackgroundIsRead) {
    // The values "dark" and "light" name the modules' roles, not their brightness: in the last two
    // cases the dark modules are white.
    struct Case {
        const char* name;
        std::uint8_t background, dark, light;
    };
    const Case cases[] = {
        {"dark grey", 0x40, 0, 255},
        {"black", 0, 0, 255},
        {"light on white", 255, 255, 0},
        {"light on light grey", 0xc0, 255, 0},
    };
    for (const Case& c : cases) {
        // With a margin of 0 the outer modules touch the background. In the "black" and "light on
        // white" cases they have its very colour and merge with it.
        const LumImage code = QrPicture("no quiet zone", {4, 0, c.dark, c.light});
        EXPECT_EQ(LargestQrCodeText(OnBackground(code, 640, 400, c.background, 200, 100)),
                  "no quiet zone")
            << c.name;
    }
}

// zxing-cpp pairs every three of the 600 finder patterns and finds nothing in seconds.
TEST(CodeSearch, ASheetOfTwoHundredSmallCodesGivesEveryCode) {
    // A cell of 58 pixels just holds a code of 25 modules with its margins: (25 + 2 * 2) * 2 = 58.
    // A longer text that needs a larger code would overwrite its neighbours.
    const int columns = 20, rows = 10, cell = 58;
    LumImage sheet = OnBackground(LumImage(), columns * cell, rows * cell, 255, 0, 0);
    std::set<std::string> texts;
    for (int i = 0; i < columns * rows; ++i) {
        const std::string text = "code number " + std::to_string(i + 1);
        texts.insert(text);
        const LumImage code = QrPicture(text, {.scale = 2, .margin = 2});
        // Codes fill the sheet row by row: i = 23 goes to row 1, column 3, so to x = 174, y = 58.
        for (int y = 0; y < code.height; ++y)
            std::copy_n(code.Row(y), code.width,
                        sheet.Row(i / columns * cell + y) + i % columns * cell);
    }
    std::set<std::string> found;
    for (const FoundCode& code : FindQrCodes(sheet))
        found.insert(code.text);
    // Comparing sets shows both missing and misread codes, whatever order they are found in.
    EXPECT_EQ(found, texts);
    // The codes are about equally large, so which one wins is left open; it only has to be one of
    // those drawn.
    EXPECT_TRUE(texts.contains(LargestQrCodeText(sheet)));
}

} // namespace
