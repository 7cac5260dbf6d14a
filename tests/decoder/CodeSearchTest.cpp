// The first reading, and the retries that count only where it finds nothing.
#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

LumImage Sample(const char* name) {
    return LoadImageFile(
        (std::filesystem::path(VELLORA_SOURCE_DIR) / "tests/decoder/blackbox" / name).string());
}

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
    EXPECT_EQ(LargestCodeText(search.Retries()), std::string(2953, 'a'));
}

TEST(CodeSearch, ModulesWhoseEdgesFallBetweenBlocksAreReadAtOnce) {
    const LumImage image = Sample("aligned-modules.png");
    EXPECT_EQ(LargestCodeText(CodeSearch(image).FirstReading()), "aligned modules");
}

TEST(CodeSearch, WhatTheFirstReadingFindsStandsAlone) {
    const LumImage image = Sample("two-codes.png");
    CodeSearch search(image);
    EXPECT_EQ(search.FirstReading().size(), 2u);
    EXPECT_EQ(FindQrCodes(image).size(), 2u);
}

TEST(CodeSearch, AFlatImageHoldsNoCodeAndNeedsNoRetries) {
    LumImage flat(300, 200);
    std::fill(flat.pixels.begin(), flat.pixels.end(), 200);
    CodeSearch search(flat);
    EXPECT_TRUE(search.FirstReading().empty());
    EXPECT_TRUE(search.Retries().empty());
}

} // namespace
