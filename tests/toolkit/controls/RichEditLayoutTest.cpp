// The rich edit's layout in blocks: what an edit keeps must lay out as a fresh layout does, and a
// long text is laid out only where it is looked at.
#include "toolkit/controls/RichEditLayout.h"

#include <algorithm>
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DuiLib {
namespace {

RichEditLayoutOptions Options(int width = 200, bool wrap = true) {
    return RichEditLayoutOptions{DefaultUiFont(), width, wrap, false, TextAlign::kLeft};
}

// Words and CJK text in paragraphs of a few lines, and every seventh paragraph far past a block.
std::u16string Paragraphs(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        const int words = i % 7 == 3 ? 900 : 3 + i % 5;
        for (int w = 0; w < words; ++w)
            text += (w % 4 == 1 ? u"二维码 " : u"word ") + std::u16string(1, u'a' + w % 26);
        text += u'\r';
    }
    return text;
}

// Where the caret stands at every third position and at the end, with the whole text laid out.
std::vector<RichEditLayout::Place> Places(RichEditLayout& layout, std::size_t size) {
    layout.Reveal(0, layout.Height() + 1000000);
    std::vector<RichEditLayout::Place> places;
    for (std::size_t at = 0; at < size; at += 3)
        places.push_back(layout.CaretPlace(at));
    places.push_back(layout.CaretPlace(size));
    return places;
}

// The rightmost column with ink in the first line of text drawn black on white at width.
int RightmostInkOfFirstLine(const std::u16string& text, int width) {
    RichEditLayout layout;
    layout.Update(text, Options(width));
    const int height = layout.LineHeight();
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface{
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width + 40, height), cairo_surface_destroy};
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    layout.Draw(cr, 0, 0, 0xFF000000, 0, 0, SelectionLook{0xFF000000, 0xFFFFFFFF, false});
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    int rightmost = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width + 40; ++x)
            if (data[y * stride + x * 4 + 1] < 128)
                rightmost = std::max(rightmost, x);
    return rightmost;
}

TEST(RichEditLayoutTest, AnEditLaysOutAsAFreshLayoutOfTheNewText) {
    const std::u16string base = Paragraphs(12);
    const std::size_t longStart = base.find(u"word a", base.find(u'\r', 100)); // some paragraph
    struct Case {
        const char* what;
        std::size_t at;
        std::size_t erase;
        std::u16string insert;
        bool wrap;
        std::u16string before = {}; // the base text when empty
    };
    const Case cases[] = {
        {"typed at the start", 0, 0, u"x", true},
        {"typed at the end", base.size(), 0, u"x", true},
        {"a line break typed mid paragraph", 40, 0, u"\r", true},
        {"a line break deleted, joining paragraphs", base.find(u'\r'), 1, u"", true},
        {"paragraphs deleted across blocks", 30, 3000, u"", true},
        {"a long paragraph pasted", 50, 0, Paragraphs(4), true},
        {"typed inside a paragraph cut into blocks", base.size() / 2, 0, u"zz", true},
        {"blanks taken out of a cut paragraph", base.size() / 2, 40, u"", true},
        {"a line break at the end", base.size(), 0, u"\r", true},
        {"typed without wrapping", longStart, 0, u"q", false},
        {"everything replaced", 0, base.size(), u"new", true},
        // A new paragraph starts where an old one did, before the text that stayed the same.
        {"a break typed where a paragraph began", 2, 1, u"\rW", true, u"x\ryyyyyy\rz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string& before = c.before.empty() ? base : c.before;
        std::u16string edited = before;
        edited.replace(c.at, std::min(c.erase, edited.size() - c.at), c.insert);

        RichEditLayout incremental;
        incremental.Update(before, Options(200, c.wrap));
        Places(incremental, before.size());
        incremental.Update(edited, Options(200, c.wrap));
        RichEditLayout fresh;
        fresh.Update(edited, Options(200, c.wrap));

        EXPECT_EQ(incremental.BlockCount(), fresh.BlockCount());
        const auto expected = Places(fresh, edited.size());
        const auto actual = Places(incremental, edited.size());
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t at = 0; at < actual.size(); ++at) {
            ASSERT_EQ(actual[at], expected[at]) << "at " << at * 3;
        }
        EXPECT_EQ(incremental.Height(), fresh.Height());
        EXPECT_EQ(incremental.PositionAt(30, fresh.Height() / 2),
                  fresh.PositionAt(30, fresh.Height() / 2));
    }
}

TEST(RichEditLayoutTest, AnEditLaysOutAgainOnlyTheBlocksItTouched) {
    RichEditLayout layout;
    std::u16string text = Paragraphs(40);
    layout.Update(text, Options());
    Places(layout, text.size());
    const std::size_t all = layout.LaidOutCount();
    ASSERT_EQ(all, layout.BlockCount());
    text.insert(text.size() / 2, u"typed");
    layout.Update(text, Options());
    EXPECT_GE(layout.LaidOutCount(), all - 1);
}

TEST(RichEditLayoutTest, AMegabyteIsLaidOutOnlyWhereItIsLookedAt) {
    struct Case {
        const char* what;
        std::u16string text;
    };
    std::u16string lines;
    while (lines.size() < (1u << 20))
        lines += u"a line of text 二维码\r";
    std::u16string words;
    while (words.size() < (1u << 20))
        words += u"word ";
    const Case cases[] = {
        {"short lines", lines},
        {"one paragraph", std::u16string(1u << 20, u'w')},
        {"one paragraph of words", words},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RichEditLayout layout;
        layout.Update(c.text, Options());
        const RichEditLayout::Place end = layout.CaretPlace(c.text.size());
        layout.Reveal(end.y - 300, end.y + end.height);
        EXPECT_GT(end.y, 10000);
        EXPECT_LT(layout.LaidOutCount(), 64u);
        EXPECT_GE(layout.BlockCount(), (1u << 20) / RichEditLayout::kMostBlockUnits);
    }
}

// Pango would end the first line of a broken word with a hyphen that the text does not have.
TEST(RichEditLayoutTest, AWordBrokenAtTheLineEndShowsOnlyItsOwnCharacters) {
    const std::u16string word(300, u'x');
    RichEditLayout layout;
    layout.Update(word, Options(200));
    const std::size_t firstLineEnd = layout.LineEnd(0);
    ASSERT_GT(firstLineEnd, 0u);
    ASSERT_LT(firstLineEnd, word.size());
    EXPECT_EQ(RightmostInkOfFirstLine(word, 200),
              RightmostInkOfFirstLine(word.substr(0, firstLineEnd), 200));
}

} // namespace
} // namespace DuiLib
