// The laid-out text of a rich-edit field: the text in blocks that are laid out only when they are
// looked at or drawn, and kept while their text stays; caret places, hit testing and drawing.
#pragma once

#include "toolkit/render/Font.h"

#include "platform/win32.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _cairo;
struct _PangoLayout;

namespace DuiLib {

enum class TextAlign { kLeft, kCenter, kRight };

struct RichEditLayoutOptions {
    FontSpec font;
    int width = 0; // wrap width in pixels
    bool wrap = true;
    bool password = false;
    TextAlign align = TextAlign::kLeft;

    bool operator==(const RichEditLayoutOptions&) const = default;
};

// How a selection is drawn: its background, and its text colour when recolour is set.
struct SelectionLook {
    win32::DWORD back;
    win32::DWORD text;
    bool recolour;
};

// Positions are UTF-16 units of the field's text, where a line break is one CR. Pixels are
// layout pixels: y 0 is the top of the first line.
//
// Each paragraph is a block; with wrapping, a paragraph longer than kMostBlockUnits is cut into
// blocks at a blank (or anywhere when it has none), each starting a line of its own. A block not
// laid out yet counts with an estimated height, which becomes exact once the block is laid out.
class RichEditLayout {
public:
    static constexpr std::size_t kMostBlockUnits = 2048;

    RichEditLayout();
    ~RichEditLayout();
    RichEditLayout(const RichEditLayout&) = delete;
    RichEditLayout& operator=(const RichEditLayout&) = delete;

    // Takes the text; the blocks whose text and options stay keep their layout.
    void Update(std::u16string_view text, const RichEditLayoutOptions& options);

    // The widest line, of the blocks not laid out yet by an estimate.
    int Width();
    // The whole text, of the blocks not laid out yet by an estimate.
    int Height();
    int LineHeight();
    // Lays out every block that meets the rows [top, bottom).
    void Reveal(int top, int bottom);

    struct Place {
        int x;
        int y;
        int height;
        bool operator==(const Place&) const = default;
    };
    // Where the caret stands before the unit at.
    Place CaretPlace(std::size_t at);
    // The position nearest to a point.
    std::size_t PositionAt(int x, int y);
    // The start and end of the displayed line that holds at.
    std::size_t LineStart(std::size_t at);
    std::size_t LineEnd(std::size_t at);

    // Draws the lines inside cr's clip with the text's top-left at (x, y), [selStart, selEnd)
    // in the selection's look.
    void Draw(_cairo* cr, int x, int y, win32::DWORD colour, std::size_t selStart,
              std::size_t selEnd, const SelectionLook& selection);

    // How many blocks there are and how many hold a layout.
    std::size_t BlockCount() const { return m_blocks.size(); }
    std::size_t LaidOutCount() const { return m_laidOut; }

private:
    struct Block {
        std::size_t start = 0;
        std::size_t length = 0; // units, without the line break that ends it
        bool broken = false;    // a line break ends it
        int columns = 0;        // narrow characters count one, wide ones two
        int height = 0;         // exact when measured, else an estimate
        int width = 0;
        bool measured = false;
        std::shared_ptr<_PangoLayout> layout; // null until laid out, and again when dropped
        std::vector<int> bytes; // byte offset of each unit's character, one more for the end
    };

    // The steps of Update.
    void TakeOptions(const RichEditLayoutOptions& options);
    std::size_t KeepBlocksBefore(std::vector<Block>& oldBlocks, std::size_t prefix,
                                 std::size_t oldSize);
    std::size_t SplitEdited(const std::vector<Block>& oldBlocks, std::size_t kept,
                            std::size_t oldSuffixStart, long long delta);
    void TakeBlocksAfter(std::vector<Block>& oldBlocks, std::size_t kept, std::size_t resume,
                         long long delta);

    Block Split(std::size_t start) const;
    void Estimate(Block& block);
    void Forget(Block& block);
    void Measure();
    Block& LaidOut(std::size_t index);
    void DropFarLayouts(std::size_t keepFirst, std::size_t keepLast);
    int Top(std::size_t index);
    std::size_t BlockOf(std::size_t at) const;
    std::size_t BlockAtY(int y);

    std::u16string m_text;
    RichEditLayoutOptions m_options;
    bool m_hasOptions = false;
    std::vector<Block> m_blocks;
    std::vector<int> m_tops;     // the top of each block, valid below m_topsValid
    std::size_t m_topsValid = 0; // how many of m_tops are up to date
    std::size_t m_laidOut = 0;
    int m_lineHeight = 1;
    double m_columnWidth = 1; // pixels of a narrow character, for estimates
};

} // namespace DuiLib
