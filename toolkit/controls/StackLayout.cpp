// Places the visible children of a container one after the other along one axis.
#include "toolkit/controls/StackLayout.h"

#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/Geometry.h"

#include <algorithm>

namespace DuiLib {

using win32::RECT;
using win32::SIZE;

namespace {

// Skin numbers may be anything: sums are taken in 64 bits and placed rectangles held to int.
using Long = long long;

// Lays out the visible, non-floating children of a container in one line, and separately measures
// the room such a line needs. For placing, ItemsOf records estimates and fixed lengths,
// ShareRemaining gives the flexible children theirs, and PlaceItem walks a cursor along the axis
// and calls SetPos on each child. That order matters, since the starting offset depends on a total
// known only after the sharing. Item borrows its control pointer from the children list, so it
// must not outlive the call. Measuring makes the same choice of children but moves nothing.
struct Item {
    CControlUI* control;
    SIZE estimate;
    Long along = 0;
    bool flexible = false;
};

Long Limit(Long value, Long low, Long high) {
    // std::clamp needs low <= high, so a maximum below the minimum is raised to it and the minimum
    // wins: Limit(50, 80, 60) gives 80.
    return std::clamp(value, low, std::max(low, high));
}

// Where a block of length size goes in [start, end) by alignment: 0 leading, 1 centre, 2 end.
Long Offset(Long start, Long end, Long size, int where) {
    // A block longer than its room leaves free at 0, so it begins at start and overruns the end
    // whatever the alignment. With start 10, end 110 and size 40, free is 60 and the block begins
    // at 10, 40 or 70.
    const Long free = std::max<Long>(0, end - start - size);
    return start + (where == 1 ? free / 2 : where == 2 ? free : 0);
}

int Where(win32::UINT flags, win32::UINT centre, win32::UINT end) {
    // DT_LEFT and DT_TOP are zero and can't be tested as bits, so leading is what remains. Centre
    // wins if both flags are set.
    return (flags & centre) != 0 ? 1 : (flags & end) != 0 ? 2 : 0;
}

// The room a child may take: the area without its outer padding.
SIZE OfferedSize(const CControlUI& child, const RECT& area) {
    const RECT& pad = child.GetPadding();
    return {
        render::Clamped(std::max<Long>(0, Long{area.right} - area.left - pad.left - pad.right)),
        render::Clamped(std::max<Long>(0, Long{area.bottom} - area.top - pad.top - pad.bottom))};
}

int MinAlong(const CControlUI& c, bool vertical) {
    return vertical ? c.GetMinHeight() : c.GetMinWidth();
}
int MaxAlong(const CControlUI& c, bool vertical) {
    return vertical ? c.GetMaxHeight() : c.GetMaxWidth();
}
Long PaddingAlong(const CControlUI& c, bool vertical) {
    const RECT& p = c.GetPadding();
    return vertical ? Long{p.top} + p.bottom : Long{p.left} + p.right;
}

// The children laid out, each with its estimate and, where fixed or estimated, its length along
// the axis; used grows by those lengths and every padding.
std::vector<Item> ItemsOf(const std::vector<std::unique_ptr<CControlUI>>& children,
                          const RECT& area, bool vertical, Long& used) {
    std::vector<Item> items;
    for (const auto& child : children) {
        // StackNeeded has to skip the same children, or measured and placed sizes would disagree.
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const SIZE offered = OfferedSize(*child, area);
        Item item{child.get(), child->EstimateSize(offered)};
        const int wanted = vertical ? item.estimate.cy : item.estimate.cx;
        // An estimate of 0 or less along the axis makes the child flexible; its along stays 0
        // until ShareRemaining sets it.
        if (wanted > 0) {
            item.along = Limit(wanted, MinAlong(*child, vertical), MaxAlong(*child, vertical));
            used += item.along;
        } else {
            item.flexible = true;
        }
        used += PaddingAlong(*child, vertical);
        items.push_back(item);
    }
    return items;
}

// Shares what is left among the flexible items; one held by its minimum or maximum leaves the
// rest to the others.
void ShareRemaining(std::vector<Item>& items, Long remaining, bool vertical) {
    std::vector<Item*> open;
    for (Item& item : items)
        if (item.flexible)
            open.push_back(&item);
    bool settled = false;
    // Each pass either takes one item out of open or settles, so the loop ends. With 300 left for
    // three items and one capped at 50, the first share is 100; the capped item takes 50, and the
    // others then share 250 as 125 each.
    while (!open.empty() && !settled) {
        settled = true;
        const Long share = remaining / static_cast<Long>(open.size());
        for (auto it = open.begin(); it != open.end(); ++it) {
            const CControlUI& control = *(*it)->control;
            const Long limited =
                Limit(share, MinAlong(control, vertical), MaxAlong(control, vertical));
            if (limited != share) {
                (*it)->along = limited;
                remaining = std::max<Long>(0, remaining - limited);
                // The erase invalidates the iterators and the share is out of date, so the scan
                // starts again.
                open.erase(it);
                settled = false;
                break;
            }
        }
    }
    if (!open.empty()) {
        // The division rounds down: 100 among three gives 33 each, and the remaining 1 goes to the
        // last.
        const Long share = remaining / static_cast<Long>(open.size());
        for (Item* item : open)
            item->along = share;
        // The last one takes the pixels the division leaves.
        open.back()->along += remaining - share * static_cast<Long>(open.size());
    }
}

// Places an item at cursor along the axis and by the alignment across it; the cursor after it.
Long PlaceItem(const Item& item, const RECT& area, bool vertical, int acrossWhere, Long cursor,
               int childPadding) {
    CControlUI& child = *item.control;
    const RECT& pad = child.GetPadding();
    Long left = 0;
    Long top = 0;
    Long right = 0;
    Long bottom = 0;
    if (vertical) {
        const Long start = Long{area.left} + pad.left;
        const Long end = Long{area.right} - pad.right;
        // Without an estimate across the axis the child fills the padded room. The limits come
        // after that choice, so a filling child with a small maximum ends up narrower than the
        // room and is placed by the alignment.
        const Long width = Limit(item.estimate.cx > 0 ? item.estimate.cx : end - start,
                                 child.GetMinWidth(), child.GetMaxWidth());
        left = Offset(start, end, width, acrossWhere);
        right = left + width;
        top = cursor + pad.top;
        bottom = top + item.along;
        // Cursor 10, top padding 5, length 20, bottom padding 5 and childPadding 8 put the child
        // at 15 to 35 and move the cursor to 48.
        cursor = bottom + pad.bottom + childPadding;
    } else {
        const Long start = Long{area.top} + pad.top;
        const Long end = Long{area.bottom} - pad.bottom;
        const Long height = Limit(item.estimate.cy > 0 ? item.estimate.cy : end - start,
                                  child.GetMinHeight(), child.GetMaxHeight());
        top = Offset(start, end, height, acrossWhere);
        bottom = top + height;
        left = cursor + pad.left;
        right = left + item.along;
        cursor = right + pad.right + childPadding;
    }
    child.SetPos(RECT{render::Clamped(left), render::Clamped(top), render::Clamped(right),
                      render::Clamped(bottom)});
    return cursor;
}

} // namespace

void StackChildren(const std::vector<std::unique_ptr<CControlUI>>& children, const RECT& area,
                   const StackOptions& options) {
    const bool vertical = options.axis == Axis::Vertical;
    const Long length = vertical ? Long{area.bottom} - area.top : Long{area.right} - area.left;
    Long used = 0;
    std::vector<Item> items = ItemsOf(children, area, vertical, used);
    if (items.empty())
        return;
    // Gaps lie only between children, so n items have n - 1; the early return above keeps this
    // from becoming -1.
    const Long gaps = Long{options.childPadding} * (static_cast<Long>(items.size()) - 1);
    used += gaps;
    // When the fixed part already exceeds the area, 0 is shared and the flexible children fall
    // back to their minimum.
    ShareRemaining(items, std::max<Long>(0, length - used), vertical);

    // Summed afresh because used was taken before the flexible lengths were set. If those filled
    // the area, total equals its length and the alignment has no effect.
    Long total = gaps;
    for (const Item& item : items)
        total += item.along + PaddingAlong(*item.control, vertical);
    const int alongWhere = vertical ? Where(options.childVAlign, DT_VCENTER, DT_BOTTOM)
                                    : Where(options.childAlign, DT_CENTER, DT_RIGHT);
    const int acrossWhere = vertical ? Where(options.childAlign, DT_CENTER, DT_RIGHT)
                                     : Where(options.childVAlign, DT_VCENTER, DT_BOTTOM);
    Long cursor = vertical ? Offset(area.top, area.bottom, total, alongWhere)
                           : Offset(area.left, area.right, total, alongWhere);
    for (const Item& item : items)
        cursor = PlaceItem(item, area, vertical, acrossWhere, cursor, options.childPadding);
}

SIZE StackNeeded(const std::vector<std::unique_ptr<CControlUI>>& children, const RECT& area,
                 const StackOptions& options) {
    const bool vertical = options.axis == Axis::Vertical;
    Long along = 0;
    Long across = 0;
    int count = 0;
    for (const auto& child : children) {
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const SIZE offered = OfferedSize(*child, area);
        const SIZE estimate = child->EstimateSize(offered);
        // A child without an estimate counts with its minimum, as its final share is unknown while
        // measuring.
        const Long width = estimate.cx > 0
                               ? Limit(estimate.cx, child->GetMinWidth(), child->GetMaxWidth())
                               : child->GetMinWidth();
        const Long height = estimate.cy > 0
                                ? Limit(estimate.cy, child->GetMinHeight(), child->GetMaxHeight())
                                : child->GetMinHeight();
        const RECT& pad = child->GetPadding();
        const Long padX = Long{pad.left} + pad.right;
        const Long padY = Long{pad.top} + pad.bottom;
        along += vertical ? height + padY : width + padX;
        across = std::max(across, vertical ? width + padX : height + padY);
        ++count;
    }
    if (count > 1)
        along += Long{options.childPadding} * (count - 1);
    return vertical ? SIZE{render::Clamped(across), render::Clamped(along)}
                    : SIZE{render::Clamped(along), render::Clamped(across)};
}

} // namespace DuiLib
