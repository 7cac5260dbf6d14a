// The tile layout: a container that places its children in a grid, row by row.
#include "toolkit/controls/TileLayoutUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/render/Geometry.h"

#include <algorithm>
#include <vector>

namespace DuiLib {

using namespace win32;

// Arranges the visible, non-floating children in rows of equal-width cells, then hands the
// floating ones to PlaceFloatingChildren. The control's own rectangle is set first, and the
// content area is read after it. A fixed item width decides the number of columns; otherwise the
// column count decides the cell width. SetAttribute stores these numbers and asks the parent for
// an update, and the tiles move when SetPos next runs.
void CTileLayoutUI::SetPos(const RECT& rect) {
    CControlUI::SetPos(rect);
    const RECT content = ContentRect();
    std::vector<CControlUI*> tiles;
    for (const auto& child : m_items)
        if (child->IsVisible() && !child->IsFloat())
            tiles.push_back(child.get());
    // Skin numbers may be anything: sums are taken in 64 bits and rectangles held to int.
    using Long = long long;
    const Long gap = m_childPadding;
    const Long contentWidth = Long{content.right} - content.left;
    Long columns = std::max(1, m_columns);
    // The last column needs no gap after it, so one gap is added to the width before dividing. A
    // width of 320 with items of 100 and gaps of 10 gives 330 / 110 = 3 columns, where 320 / 110
    // would give 2.
    if (m_itemSize.cx > 0)
        columns = std::max<Long>(1, (contentWidth + gap) / std::max<Long>(1, m_itemSize.cx + gap));
    // Without a fixed width the gaps come off first: 320 with three columns and gaps of 10 gives
    // cells of 100. Pixels left by the division stay empty at the right.
    const Long cellWidth = m_itemSize.cx > 0
                               ? m_itemSize.cx
                               : std::max<Long>(0, (contentWidth - gap * (columns - 1)) / columns);
    Long top = content.top;
    // columns is at least 1 here, which keeps this loop moving forward.
    for (std::size_t first = 0; first < tiles.size(); first += static_cast<std::size_t>(columns)) {
        const std::size_t last = std::min<std::size_t>(tiles.size(), first + columns);
        Long cellHeight = m_itemSize.cy;
        // Each row finds its own height, so rows may differ. Estimates of 30 with padding 5 above
        // and below, and 24 without padding, make a row 40 high.
        if (cellHeight <= 0) {
            for (std::size_t i = first; i < last; ++i) {
                const RECT& pad = tiles[i]->GetPadding();
                const SIZE size = tiles[i]->EstimateSize(SIZE{render::Clamped(cellWidth), 0});
                cellHeight = std::max<Long>(cellHeight, Long{size.cy} + pad.top + pad.bottom);
            }
            if (cellHeight <= 0)
                cellHeight = cellWidth;
        }
        Long left = content.left;
        for (std::size_t i = first; i < last; ++i) {
            const RECT& pad = tiles[i]->GetPadding();
            tiles[i]->SetPos(RECT{render::Clamped(left + pad.left), render::Clamped(top + pad.top),
                                  render::Clamped(left + cellWidth - pad.right),
                                  render::Clamped(top + cellHeight - pad.bottom)});
            left += cellWidth + gap;
        }
        top += cellHeight + gap;
    }
    PlaceFloatingChildren();
}

void CTileLayoutUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"columns") {
        // Counts below 1 are stored as 1, so GetColumns reports the number SetPos works with.
        m_columns = std::max(1, ParseInt(value).value);
        NeedParentUpdate();
    } else if (name == u"itemsize") {
        m_itemSize = ParseSize(value);
        NeedParentUpdate();
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

} // namespace DuiLib
