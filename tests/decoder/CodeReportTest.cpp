// Every code of a picture once, where it lies in the picture, and how the readings are printed.
#include "decoder/CodeReport.h"
#include "decoder/CodeFinder.h"
#include "decoder/ModuleSize.h"
#include "tests/decoder/support/QrFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each corner of the code drawn at (x, y), its quiet zone outside, is one the reader gave.
void ExpectCorners(const FoundCode& code, double left, double top, double side, double slack) {
    // The corners a code must have when drawn as an upright square of the given side, clockwise
    // from the top left.
    const CornerPoint expected[] = {
        {left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}};
    // Each expected corner may be met by any reported one, because a reader may start at a
    // different corner or turn the other way. The test thus fixes where the corners lie, not their
    // order.
    for (const CornerPoint& want : expected) {
        bool found = false;
        // The slack is a straight-line distance in pixels, the same in all directions.
        for (const CornerPoint& corner : code.corners)
            found = found || std::hypot(corner.x - want.x, corner.y - want.y) <= slack;
        EXPECT_TRUE(found) << "no corner near (" << want.x << ", " << want.y << ")";
    }
}

// Codes that different readings find, each in a copy of a piece of the picture: the corners are
// the picture's own and the module is measured there.
TEST(CodePlace, CornersAndModulesAreThePicturesWhicheverReadingFindsTheCode) {
    // The background is the grey the code is laid on. It equals the code's own light value except
    // in the dark grey case, where the code has no margin and the grey touches its modules.
    struct Case {
        const char* name;
        QrLook look;
        std::uint8_t background;
    };
    const Case cases[] = {
        {"first reading", {4, 4, 0, 255}, 255},
        {"inverted", {5, 4, 255, 0}, 0},
        {"no quiet zone on dark grey", {4, 0, 0, 255}, 0x40},
        {"large modules", {14, 4, 0, 255}, 255},
    };
    for (const Case& c : cases) {
        const std::string text = "where am I";
        const LumImage code = QrPicture(text, c.look);
        const int x = 230, y = 90;
        const LumImage picture = OnBackground(code, 900, 700, c.background, x, y);
        // Exactly one code must come back even where more than one reading sees it, so this also
        // guards the merging of duplicates.
        const std::vector<FoundCode> codes = FindCodes(picture);
        ASSERT_EQ(codes.size(), 1u) << c.name;
        // The quiet zone in pixels. The reported corners exclude it, so it shifts the expected
        // corner inwards and comes off the width twice. With 4-pixel modules and a margin of 4 it
        // is 16 pixels, and a code of 21 modules gives a picture of 116 pixels and a side of 116 -
        // 32 = 84.
        const double margin = c.look.margin * c.look.scale;
        const double side = code.width - 2 * margin;
        // The slack grows with the modules: 6 pixels at scale 4, 21 at scale 14.
        ExpectCorners(codes[0], x + margin, y + margin, side, 1.5 * c.look.scale);
        // The size is measured in the whole picture, not in the copy a reading worked on. A
        // reading that enlarged or shrank its copy without mapping the corners back would fail
        // here.
        EXPECT_NEAR(ModuleSize(picture, codes[0]), c.look.scale, 0.2) << c.name;
    }
}

TEST(CodePlace, EachCodeOnceTheLargestFirst) {
    // The same margin and different module sizes, so the order of the results follows from the
    // modules' scale.
    const LumImage small = QrPicture("small", {2, 4}), large = QrPicture("large", {8, 4}),
                   middle = QrPicture("middle", {4, 4});
    LumImage picture = OnBackground(small, 800, 400, 255, 600, 40);
    // The rows are copied without a bounds check, so a code must fit at its place. A version 1
    // code with its margin is 29 modules wide: the large one takes 232 pixels from x = 20 and the
    // middle one 116 from x = 360, clear of the small one at 600.
    for (const auto& [code, x] : {std::pair{&large, 20}, std::pair{&middle, 360}})
        for (int row = 0; row < code->height; ++row)
            std::copy_n(code->Row(row), code->width, picture.Row(40 + row) + x);
    std::vector<std::string> texts;
    for (const FoundCode& code : FindCodes(picture))
        texts.push_back(code.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"large", "middle", "small"}));
}

TEST(DistinctCodes, OneCodeFoundTwiceIsOneTheSameBytesElsewhereAreTwo) {
    // Builds an upright square code at the top edge whose area agrees with its corners, with the
    // same string as text and bytes.
    const auto at = [](const char* bytes, double x, double side) {
        FoundCode code{bytes, side * side, bytes};
        code.corners = {{{x, 0}, {x + side, 0}, {x + side, side}, {x, side}}};
        return code;
    };
    // The second "a" lies 3 pixels beside the first and is slightly smaller, 98 x 98 = 9604
    // against 10000, so it counts as the same code. The "b" covers the same place but holds other
    // bytes and stays, as does the "a" at 500, which overlaps neither.
    const std::vector<FoundCode> found = {at("a", 0, 100), at("b", 0, 120), at("a", 3, 98),
                                          at("a", 500, 100)};
    const std::vector<FoundCode> distinct = DistinctCodes(found);
    // The result is ordered by area: "b" with 14400 comes first, then the two of 10000 in the
    // order they were found. Corner x = 0 shows that the larger of the duplicates was kept, not
    // the one at 3.
    ASSERT_EQ(distinct.size(), 3u);
    EXPECT_EQ(distinct[0].bytes, "b");
    EXPECT_EQ(distinct[1].corners[0].x, 0);
    EXPECT_EQ(distinct[2].corners[0].x, 500);
}

TEST(CodeReport, TextsOrJsonObjectsEachWithItsEnd) {
    // Text and bytes are equal here, so the JSON has no "bytes" member. The line break and quotes
    // test the escaping, and the 40.25 shows that corners keep their fractions.
    FoundCode first{"line\none \"q\"", 400, "line\none \"q\""};
    first.corners = {{{10, 20}, {30, 20}, {30, 40.25}, {10, 40}}};
    // The single byte FF is not UTF-8 and its text is the two-byte form of U+00FF, so the JSON
    // adds the raw bytes in hex. Its corners are left unset and must print as null.
    FoundCode binary{"\xC3\xBF", 100, "\xFF"};
    binary.format = CodeFormat::DataMatrix;
    const std::vector<FoundCode> codes = {first, binary};
    // An image without detail offers no modules to measure, hence the null module_size even for
    // the code with corners.
    const LumImage blank(50, 50);
    struct Case {
        ReportStyle style;
        std::optional<std::string> file;
        std::string report;
    } const cases[] = {
        {{}, "a.png", "line\none \"q\"\n"},
        {{.all = true}, "a.png", "line\none \"q\"\n\xC3\xBF\n"},
        {{.all = true, .end = '\0'}, "a.png", std::string("line\none \"q\"\0\xC3\xBF\0", 16)},
        {{.all = true, .json = true},
         std::nullopt,
         "{\"file\":null,\"format\":\"QRCode\",\"text\":\"line\\u000aone \\\"q\\\"\","
         "\"corners\":[[10,20],[30,20],[30,40.25],[10,40]],\"module_size\":null}\n"
         "{\"file\":null,\"format\":\"DataMatrix\",\"text\":\"\xC3\xBF\",\"bytes\":\"ff\","
         "\"corners\":null,\"module_size\":null}\n"},
        {{.json = true},
         "b\xFF.png",
         "{\"file\":\"b\\ufffd.png\",\"format\":\"QRCode\",\"text\":\"line\\u000aone "
         "\\\"q\\\"\",\"corners\":[[10,20],[30,20],[30,40.25],[10,40]],\"module_size\":null}\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeReport(codes, blank, c.file, c.style), c.report);
}

TEST(Utf8, WellFormedOnly) {
    // The cut-short case is the first two bytes of 中, E4 B8 AD. The last one decodes to 110000
    // hex, one past the highest code point.
    struct Case {
        std::string bytes;
        bool utf8;
    } const cases[] = {
        {"", true},
        {"plain", true},
        {"中文", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xFF", false},
        {"\xC0\x80", false},         // overlong NUL
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xE4\xB8", false},         // cut short
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(CodeFormats, NamesAndListsOfThem) {
    // Names match whatever their case, and hyphens, spaces and underscores do not matter. One bad
    // entry voids the whole list: an empty list, a trailing comma and an unknown name all give
    // nullopt, not an empty or partial set.
    struct Case {
        const char* list;
        std::optional<unsigned> formats;
    } const cases[] = {
        {"QRCode", kQrCodeOnly},
        {"qr", kQrCodeOnly},
        {"ean-13,Code 128", FormatBit(CodeFormat::Ean13) | FormatBit(CodeFormat::Code128)},
        {"UPC_A", FormatBit(CodeFormat::UpcA)},
        {"any", kEveryFormat},
        {"", std::nullopt},
        {"qrcode,", std::nullopt},
        {"bogus", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeFormatsNamed(c.list), c.formats) << c.list;
    // Every name the program lists must be accepted back and stand for its own format alone.
    for (const CodeFormatName& name : CodeFormatNames())
        EXPECT_EQ(CodeFormatsNamed(name.name), FormatBit(name.format)) << name.name;
}

} // namespace
