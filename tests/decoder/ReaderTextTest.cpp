// Both readers give a code's text in UTF-8 by the same rules, whichever of them reads it.
#include "decoder/CodeReaders.h"
#include "tests/decoder/support/QrFixture.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string TextOfLargest(const std::vector<FoundCode>& codes) {
    return codes.empty() ? std::string("(nothing)") : LargestCodeText(codes);
}

struct TextCase {
    const char* name;
    std::string bytes; // as the code holds them, without an ECI
    std::string text;  // UTF-8
};

TEST(ReaderText, TheSameBytesGiveTheSameTextFromEitherReader) {
    const TextCase cases[] = {
        {"UTF-8",
         "\xc3\xb1"
         "and\xc3\xba caf\xc3\xa9",
         "ñandú café"},
        {"Latin-1",
         "\xf1"
         "and\xfa caf\xe9",
         "ñandú café"},
        {"Shift-JIS", "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67",
         "日本語のテキスト"},
        {"ASCII", "plain text", "plain text"},
    };
    for (const auto& c : cases) {
        const LumImage picture = QrPicture(c.bytes);
        EXPECT_EQ(TextOfLargest(ReadWithZbar(picture)), c.text) << c.name;
        EXPECT_EQ(TextOfLargest(ReadWithZxing(picture, picture.Whole())), c.text) << c.name;
    }
}

// A code whose ECI names its character set: Cyrillic in ISO-8859-5.
TEST(ReaderText, AnEciNamesTheCharacterSet) {
    const auto matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                            .setEncoding(ZXing::CharacterSet::ISO8859_5)
                            .setMargin(4)
                            .encode(L"\u0416\u0437\u0438", 0, 0);
    const int scale = 4;
    LumImage picture(matrix.width() * scale, matrix.height() * scale);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.Row(y)[x] = matrix.get(x / scale, y / scale) ? 0 : 255;
    EXPECT_EQ(TextOfLargest(ReadWithZbar(picture)), "Жзи");
    EXPECT_EQ(TextOfLargest(ReadWithZxing(picture, picture.Whole())), "Жзи");
}

} // namespace
