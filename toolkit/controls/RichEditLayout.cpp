// The laid-out text of a rich-edit field: the text in blocks that are laid out only when they are
// looked at or drawn, and kept while their text stays; caret places, hit testing and drawing.
#include "toolkit/controls/RichEditLayout.h"

#include "toolkit/core/UIString.h"

#include "toolkit/render/PangoSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace DuiLib {

namespace {

// Layouts kept for blocks away from the last drawn or looked-at place; past this they are dropped
// (their measured height stays).
constexpr std::size_t kMostLaidOut = 512;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// East Asian characters and pictographs take about two narrow ones.
int Columns(char16_t unit) {
    // The high half of a surrogate pair already counts two, being above 0x2E80, so the low half
    // adds nothing and a pair comes to two columns.
    if (IsLowSurrogate(unit))
        return 0;
    return unit >= 0x2E80 ? 2 : 1;
}

// What an edit left alone: a common start and a common end that do not overlap.
struct UnchangedEnds {
    std::size_t prefix = 0;
    std::size_t suffix = 0;
};

UnchangedEnds UnchangedEndsOf(std::u16string_view old, std::u16string_view text) {
    UnchangedEnds same;
    const std::size_t most = std::min(old.size(), text.size());
    same.prefix = static_cast<std::size_t>(
        std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(most), text.begin())
            .first -
        old.begin());
    while (same.suffix < most - same.prefix &&
           old[old.size() - 1 - same.suffix] == text[text.size() - 1 - same.suffix])
        ++same.suffix;
    return same;
}

void SetColour(cairo_t* cr, win32::DWORD colour) {
    render::SetOpaqueSource(cr, colour);
}

// A displayed line: where its text starts and its baseline, and the rows it covers.
struct LineToDraw {
    PangoLayoutLine* line;
    double left;
    double baseline;
    int top;
    int height;
};

// The line over the selection's background, the bytes [selFrom, selTo) of its block selected.
void DrawLine(cairo_t* cr, const LineToDraw& l, int x, int selFrom, int selTo, win32::DWORD colour,
              const SelectionLook& selection) {
    int* ranges = nullptr;
    int count = 0;
    if (selFrom < selTo)
        pango_layout_line_get_x_ranges(l.line, selFrom, selTo, &ranges, &count);
    const auto selectionPath = [&] {
        cairo_new_path(cr);
        for (int i = 0; i < count; ++i)
            cairo_rectangle(cr, x + render::FromPango(ranges[2 * i]), l.top,
                            render::FromPango(ranges[2 * i + 1] - ranges[2 * i]), l.height);
    };
    selectionPath();
    SetColour(cr, selection.back);
    cairo_fill(cr);
    SetColour(cr, colour);
    cairo_move_to(cr, l.left, l.baseline);
    pango_cairo_show_layout_line(cr, l.line);
    if (count > 0 && selection.recolour) {
        // The selected part again in its own colour, cut to the selection.
        cairo_save(cr);
        selectionPath();
        cairo_clip(cr);
        SetColour(cr, selection.text);
        cairo_move_to(cr, l.left, l.baseline);
        pango_cairo_show_layout_line(cr, l.line);
        cairo_restore(cr);
    }
    g_free(ranges);
}

} // namespace

RichEditLayout::RichEditLayout() = default;
RichEditLayout::~RichEditLayout() = default;

// Finds one block from start on and fills its start, length, break flag and columns; sizes are
// left to Estimate and the layout to LaidOut. The result depends on nothing but the wrap option
// and the text from start on, which Update relies on when it takes old blocks again.
RichEditLayout::Block RichEditLayout::Split(std::size_t start) const {
    Block block;
    block.start = start;
    const std::size_t size = m_text.size();
    // The window reaches one unit past the limit, so a break standing right after a full block is
    // still seen. With start 0 and a CR at 2048, end is 2048 and the block is broken; without that
    // CR, end becomes 2049 and the paragraph is cut.
    const std::size_t limit =
        m_options.wrap ? std::min(size, start + kMostBlockUnits) : m_text.size();
    // Only as far as the limit: a paragraph cut into blocks is not searched again for each.
    const std::u16string_view window(m_text.data() + start, std::min(size, limit + 1) - start);
    const std::size_t lineBreak = window.find(u'\r');
    std::size_t end =
        lineBreak == std::u16string_view::npos ? start + window.size() : start + lineBreak;
    if (end <= limit) {
        // When end is the end of the text no break was found, so the block is the last one. A text
        // that ends in CR gets a further, empty block after it, where the caret can stand.
        block.broken = end < size;
    } else {
        // A long paragraph: cut after the last blank of the second half, else at the limit (but
        // never inside a surrogate pair).
        end = limit;
        // Looking no further back than the middle keeps a cut block longer than 1024 units,
        // however the blanks lie. The blank stays at the end of the block it closes.
        for (std::size_t i = limit; i > start + kMostBlockUnits / 2; --i) {
            if (m_text[i - 1] == u' ' || m_text[i - 1] == u'\t') {
                end = i;
                break;
            }
        }
        // Reading m_text[end] is within the text, since this branch is reached when the text goes
        // on past the limit. Moving back one unit puts both halves of the pair in the next block.
        if (end == limit && IsLowSurrogate(m_text[end]))
            --end;
    }
    block.length = end - start;
    for (std::size_t i = start; i < end; ++i)
        block.columns += Columns(m_text[i]);
    return block;
}

// Guesses the size from the column count. 100 columns of 7 pixels are 700 pixels, which at a wrap
// width of 300 makes ceil(2.33) = 3 lines. An empty block still counts one line, and LaidOut later
// replaces the guess.
void RichEditLayout::Estimate(Block& block) {
    const double width = block.columns * m_columnWidth;
    int lines = 1;
    if (m_options.wrap && m_options.width > 0)
        lines = std::max(1, static_cast<int>(std::ceil(width / m_options.width)));
    block.height = lines * m_lineHeight;
    // Without wrapping the width is held to 1 << 24, so that a huge paragraph cannot overflow the
    // conversion to int.
    block.width = static_cast<int>(m_options.wrap ? std::min<double>(width, m_options.width)
                                                  : std::min<double>(width, 1 << 24));
    block.measured = false;
}

// Gives up the layout and the byte table but leaves height, width and measured alone, so the
// blocks below do not move. Every layout has to be dropped through here, or m_laidOut no longer
// matches the layouts held.
void RichEditLayout::Forget(Block& block) {
    if (block.layout) {
        block.layout.reset();
        block.bytes.clear();
        block.bytes.shrink_to_fit();
        --m_laidOut;
    }
}

// The line height and the width of a narrow character in the current font, for estimates.
void RichEditLayout::Measure() {
    InitialiseFonts();
    render::LayoutPtr sample = render::MakeLayout();
    render::FontDescriptionPtr description = render::MakeFontDescription(m_options.font);
    pango_layout_set_font_description(sample.get(), description.get());
    constexpr std::string_view kNarrow = "the quick brown fox jumps over a lazy dog 0123456789";
    pango_layout_set_text(sample.get(), kNarrow.data(), static_cast<int>(kNarrow.size()));
    PangoRectangle logical;
    pango_layout_get_pixel_extents(sample.get(), nullptr, &logical);
    // The mean width over the sample stands for one column. Both results are held to at least 1,
    // so that a font without extents cannot give blocks of no height.
    m_columnWidth = std::max(1.0, static_cast<double>(logical.width) / kNarrow.size());
    m_lineHeight = std::max(logical.height, 1);
}

void RichEditLayout::Update(std::u16string_view text, const RichEditLayoutOptions& options) {
    const bool sameOptions = m_hasOptions && options == m_options;
    const bool sameSplit = m_hasOptions && options.wrap == m_options.wrap;
    if (sameOptions && text == m_text)
        return;
    TakeOptions(options);

    const std::u16string old = std::move(m_text);
    m_text.assign(text);
    std::vector<Block> oldBlocks = std::move(m_blocks);
    m_blocks.clear();
    if (!sameOptions) {
        for (Block& block : oldBlocks)
            Forget(block);
    }
    UnchangedEnds same;
    if (sameSplit)
        same = UnchangedEndsOf(old, m_text);
    else
        oldBlocks.clear();
    const long long delta =
        static_cast<long long>(m_text.size()) - static_cast<long long>(old.size());

    const std::size_t kept = KeepBlocksBefore(oldBlocks, same.prefix, old.size());
    const std::size_t resume = SplitEdited(oldBlocks, kept, old.size() - same.suffix, delta);
    TakeBlocksAfter(oldBlocks, kept, resume, delta);
    if (!sameOptions) {
        for (Block& block : m_blocks)
            Estimate(block);
    }
    m_tops.assign(m_blocks.size() + 1, 0);
    m_topsValid = std::min(kept + 1, m_tops.size());
    for (std::size_t i = 1; i < m_topsValid; ++i)
        m_tops[i] = m_tops[i - 1] + m_blocks[i - 1].height;
}

void RichEditLayout::TakeOptions(const RichEditLayoutOptions& options) {
    if (!m_hasOptions || options.font != m_options.font) {
        m_options = options;
        Measure();
    }
    m_options = options;
    m_hasOptions = true;
}

// Blocks before the edit stay as they are: moved over, and counted.
std::size_t RichEditLayout::KeepBlocksBefore(std::vector<Block>& oldBlocks, std::size_t prefix,
                                             std::size_t oldSize) {
    std::size_t kept = 0;
    while (kept < oldBlocks.size()) {
        const Block& block = oldBlocks[kept];
        const std::size_t decision = block.broken ? block.start + block.length
                                     : block.start + block.length == oldSize
                                         ? oldSize
                                         : block.start + kMostBlockUnits;
        if (decision >= prefix)
            break;
        ++kept;
    }
    for (std::size_t i = 0; i < kept; ++i)
        m_blocks.push_back(std::move(oldBlocks[i]));
    return kept;
}

// New blocks after the kept ones, until a boundary meets an old block of the unchanged end;
// that block's index, else the number of old blocks.
std::size_t RichEditLayout::SplitEdited(const std::vector<Block>& oldBlocks, std::size_t kept,
                                        std::size_t oldSuffixStart, long long delta) {
    std::size_t start = 0;
    if (!m_blocks.empty())
        start = m_blocks.back().start + m_blocks.back().length + (m_blocks.back().broken ? 1 : 0);
    std::size_t search = kept;
    for (;;) {
        Block block = Split(start);
        const std::size_t next = block.start + block.length + (block.broken ? 1 : 0);
        Estimate(block);
        m_blocks.push_back(std::move(block));
        if (!m_blocks.back().broken && next == m_text.size())
            return oldBlocks.size();
        start = next;
        const long long oldStart = static_cast<long long>(next) - delta;
        if (oldStart >= static_cast<long long>(oldSuffixStart) && oldStart > 0) {
            while (search < oldBlocks.size() &&
                   static_cast<long long>(oldBlocks[search].start) < oldStart)
                ++search;
            if (search < oldBlocks.size() &&
                static_cast<long long>(oldBlocks[search].start) == oldStart)
                return search;
        }
    }
}

// The old blocks the new ones replaced are forgotten; those of the unchanged end move by delta.
void RichEditLayout::TakeBlocksAfter(std::vector<Block>& oldBlocks, std::size_t kept,
                                     std::size_t resume, long long delta) {
    for (std::size_t i = kept; i < resume; ++i)
        Forget(oldBlocks[i]);
    for (std::size_t i = resume; i < oldBlocks.size(); ++i) {
        Block& block = oldBlocks[i];
        block.start = static_cast<std::size_t>(static_cast<long long>(block.start) + delta);
        m_blocks.push_back(std::move(block));
    }
}

RichEditLayout::Block& RichEditLayout::LaidOut(std::size_t index) {
    Block& block = m_blocks[index];
    if (block.layout)
        return block;
    InitialiseFonts();
    const std::u16string_view text(m_text.data() + block.start, block.length);
    std::string utf8;
    utf8.reserve(text.size() * 3);
    block.bytes.assign(text.size() + 1, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        block.bytes[i] = static_cast<int>(utf8.size());
        char32_t c = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            block.bytes[++i] = static_cast<int>(utf8.size());
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (m_options.password)
            c = u'*';
        AppendUtf8(utf8, c);
    }
    block.bytes[text.size()] = static_cast<int>(utf8.size());

    PangoLayout* layout = render::MakeLayout().release();
    block.layout.reset(layout, g_object_unref);
    ++m_laidOut;
    render::FontDescriptionPtr description = render::MakeFontDescription(m_options.font);
    pango_layout_set_font_description(layout, description.get());
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    pango_layout_set_attributes(layout, render::NewAttributes().get());
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout,
                           m_options.wrap ? render::ToPango(std::max(m_options.width, 1)) : -1);
    pango_layout_set_alignment(layout, m_options.align == TextAlign::kCenter  ? PANGO_ALIGN_CENTER
                                       : m_options.align == TextAlign::kRight ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const int height = std::max(logical.height, 1);
    if (height != block.height || !block.measured) {
        block.height = height;
        m_topsValid = std::min(m_topsValid, index + 1);
    }
    block.width = logical.x + logical.width;
    block.measured = true;
    return block;
}

// Goes down to half of the limit rather than just below it, so that scrolling does not drop a few
// layouts at each step. Blocks from keepFirst to keepLast are spared even if that leaves more.
void RichEditLayout::DropFarLayouts(std::size_t keepFirst, std::size_t keepLast) {
    if (m_laidOut <= kMostLaidOut)
        return;
    for (std::size_t i = 0; i < m_blocks.size() && m_laidOut > kMostLaidOut / 2; ++i)
        if (i < keepFirst || i > keepLast)
            Forget(m_blocks[i]);
}

// Adds up heights from the last valid top. An index equal to the number of blocks is allowed and
// gives the height of the whole text.
int RichEditLayout::Top(std::size_t index) {
    for (; m_topsValid <= index; ++m_topsValid)
        m_tops[m_topsValid] = m_tops[m_topsValid - 1] + m_blocks[m_topsValid - 1].height;
    return m_tops[index];
}

// Takes the last block that starts at or before at. The place before a CR belongs to the block the
// CR ends; the place at a cut without a break belongs to the later block.
std::size_t RichEditLayout::BlockOf(std::size_t at) const {
    const auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), at,
                                     [](std::size_t a, const Block& b) { return a < b.start; });
    return it == m_blocks.begin() ? 0 : static_cast<std::size_t>(it - m_blocks.begin()) - 1;
}

std::size_t RichEditLayout::BlockAtY(int y) {
    // The binary search needs every top up to date. With tops 0, 20 and 60, y 59 falls in block 1;
    // a y above or below the text gives the first or the last block. There must be at least one
    // block.
    Top(m_blocks.size());
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    const std::size_t index =
        it == m_tops.begin() ? 0 : static_cast<std::size_t>(it - m_tops.begin()) - 1;
    return std::min(index, m_blocks.size() - 1);
}

int RichEditLayout::Width() {
    int width = 0;
    for (const Block& block : m_blocks)
        width = std::max(width, block.width);
    return width;
}

int RichEditLayout::Height() {
    return m_blocks.empty() ? 0 : Top(m_blocks.size());
}

int RichEditLayout::LineHeight() {
    return m_lineHeight;
}

void RichEditLayout::Reveal(int top, int bottom) {
    if (m_blocks.empty())
        return;
    // Blocks above top keep their heights, so the first block found keeps its place while the
    // ones below it move as they are measured.
    const std::size_t first = BlockAtY(top);
    std::size_t last = first;
    // Top is asked again each round because laying out a block can push the next one down or pull
    // it up, which changes how many blocks reach the view.
    for (std::size_t i = first; i < m_blocks.size() && Top(i) < bottom; ++i) {
        LaidOut(i);
        last = i;
    }
    DropFarLayouts(first, last);
}

RichEditLayout::Place RichEditLayout::CaretPlace(std::size_t at) {
    if (m_blocks.empty())
        return Place{0, 0, m_lineHeight};
    const std::size_t index = BlockOf(at);
    Block& block = LaidOut(index);
    // The inner min keeps the unsigned subtraction from going below zero, the outer one holds a
    // position past the block to its end.
    const std::size_t local = std::min(at - std::min(at, block.start), block.length);
    PangoRectangle strong;
    // Only this block is laid out. Blocks above it may still count by estimate, so y can change
    // once they are measured.
    pango_layout_get_cursor_pos(block.layout.get(), block.bytes[local], &strong, nullptr);
    return Place{render::FromPango(strong.x), Top(index) + render::FromPango(strong.y),
                 std::max(render::FromPango(strong.height), 1)};
}

std::size_t RichEditLayout::PositionAt(int x, int y) {
    if (m_blocks.empty())
        return 0;
    const std::size_t index = BlockAtY(y);
    Block& block = LaidOut(index);
    int byte = 0;
    int trailing = 0;
    pango_layout_xy_to_index(block.layout.get(), render::ToPango(x),
                             render::ToPango(y - Top(index)), &byte, &trailing);
    // Finds the first unit with a byte offset, which for a pair is its high half, so the caret
    // does not land between the two.
    const auto unitOf = [&block](int b) {
        return static_cast<std::size_t>(
            std::lower_bound(block.bytes.begin(), block.bytes.end(), b) - block.bytes.begin());
    };
    std::size_t local = unitOf(byte);
    // trailing counts the characters of the cluster after the point; a pair is one character.
    const char* text = pango_layout_get_text(block.layout.get());
    for (; trailing > 0 && local < block.length; --trailing)
        local = unitOf(static_cast<int>(g_utf8_next_char(text + block.bytes[local]) - text));
    return block.start + std::min(local, block.length);
}

std::size_t RichEditLayout::LineStart(std::size_t at) {
    if (m_blocks.empty())
        return 0;
    Block& block = LaidOut(BlockOf(at));
    // The line is looked up within the block, so at a cut in a long paragraph the result does not
    // go back past the cut.
    const std::size_t local = std::min(at - std::min(at, block.start), block.length);
    int line = 0;
    pango_layout_index_to_line_x(block.layout.get(), block.bytes[local], FALSE, &line, nullptr);
    PangoLayoutLine* l = pango_layout_get_line_readonly(block.layout.get(), line);
    if (l == nullptr)
        return block.start;
    return block.start +
           static_cast<std::size_t>(
               std::lower_bound(block.bytes.begin(), block.bytes.end(), l->start_index) -
               block.bytes.begin());
}

std::size_t RichEditLayout::LineEnd(std::size_t at) {
    if (m_blocks.empty())
        return 0;
    Block& block = LaidOut(BlockOf(at));
    const std::size_t local = std::min(at - std::min(at, block.start), block.length);
    PangoLayout* layout = block.layout.get();
    int line = 0;
    pango_layout_index_to_line_x(layout, block.bytes[local], FALSE, &line, nullptr);
    PangoLayoutLine* l = pango_layout_get_line_readonly(layout, line);
    if (l == nullptr)
        return block.start + block.length;
    const auto unitOf = [&block](int b) {
        return static_cast<std::size_t>(
            std::lower_bound(block.bytes.begin(), block.bytes.end(), b) - block.bytes.begin());
    };
    std::size_t end = unitOf(l->start_index + l->length);
    // A wrapped line ends before the blank it broke at, so that End stays on the line.
    const char* text = pango_layout_get_text(layout);
    const bool wrapped = pango_layout_get_line_count(layout) > line + 1;
    // The end of "hello " wrapped before "world" is 6, which is also the start of the next line,
    // so 5 is returned. The check against the line's start makes sure that the unit looked at is
    // on this line.
    if (wrapped && end > unitOf(l->start_index) && text[block.bytes[end - 1]] == ' ')
        --end;
    return block.start + end;
}

void RichEditLayout::Draw(cairo_t* cr, int x, int y, win32::DWORD colour, std::size_t selStart,
                          std::size_t selEnd, const SelectionLook& selection) {
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    const int top = static_cast<int>(std::floor(clipTop)) - y;
    const int bottom = static_cast<int>(std::ceil(clipBottom)) - y;
    Reveal(top, bottom);
    for (std::size_t index = BlockAtY(top); index < m_blocks.size(); ++index) {
        const int blockTop = Top(index);
        if (blockTop >= bottom)
            break;
        Block& block = LaidOut(index);
        // The selection inside this block, in its bytes.
        const std::size_t from = std::clamp(selStart, block.start, block.start + block.length);
        const std::size_t to = std::clamp(selEnd, block.start, block.start + block.length);
        const int selFrom = block.bytes[from - block.start];
        const int selTo = block.bytes[to - block.start];
        PangoLayoutIter* iter = pango_layout_get_iter(block.layout.get());
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            const int lineTop = blockTop + render::FromPango(logical.y);
            const int lineBottom = blockTop + render::FromPango(logical.y + logical.height);
            if (lineBottom < top)
                continue;
            if (lineTop > bottom)
                break;
            const double baseline =
                y + blockTop +
                static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
            const LineToDraw line{pango_layout_iter_get_line_readonly(iter),
                                  static_cast<double>(x + render::FromPango(logical.x)), baseline,
                                  y + lineTop, lineBottom - lineTop};
            DrawLine(cr, line, x, selFrom, selTo, colour, selection);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
}

} // namespace DuiLib
