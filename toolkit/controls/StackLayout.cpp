// Places the visible children of a container one after the other along one axis.
#include "toolkit/controls/StackLayout.h"

#include <algorithm>

namespace DuiLib {

using win32::RECT;

void StackChildren(const std::vector<std::unique_ptr<CControlUI>>& children, const RECT& area,
                   int childPadding, Axis axis) {
    const bool vertical = axis == Axis::Vertical;
    const auto fixedAlong = [vertical](const CControlUI& c) {
        return vertical ? c.GetFixedHeight() : c.GetFixedWidth();
    };
    const auto fixedAcross = [vertical](const CControlUI& c) {
        return vertical ? c.GetFixedWidth() : c.GetFixedHeight();
    };
    const auto paddingAlong = [vertical](const CControlUI& c) {
        const RECT& p = c.GetPadding();
        return vertical ? p.top + p.bottom : p.left + p.right;
    };

    const int length = vertical ? area.bottom - area.top : area.right - area.left;
    int fixedTotal = 0;
    int flexible = 0;
    int visible = 0;
    for (const auto& child : children) {
        if (!child->IsVisible())
            continue;
        ++visible;
        fixedTotal += paddingAlong(*child);
        if (fixedAlong(*child) > 0)
            fixedTotal += fixedAlong(*child);
        else
            ++flexible;
    }
    if (visible > 1)
        fixedTotal += childPadding * (visible - 1);
    const int share = flexible > 0 ? std::max(0, length - fixedTotal) / flexible : 0;

    int cursor = vertical ? area.top : area.left;
    for (const auto& child : children) {
        if (!child->IsVisible())
            continue;
        const RECT& pad = child->GetPadding();
        const int size = fixedAlong(*child) > 0 ? fixedAlong(*child) : share;
        RECT rect{};
        if (vertical) {
            rect.top = cursor + pad.top;
            rect.bottom = rect.top + size;
            rect.left = area.left + pad.left;
            rect.right =
                fixedAcross(*child) > 0 ? rect.left + fixedAcross(*child) : area.right - pad.right;
            cursor = rect.bottom + pad.bottom + childPadding;
        } else {
            rect.left = cursor + pad.left;
            rect.right = rect.left + size;
            rect.top = area.top + pad.top;
            rect.bottom =
                fixedAcross(*child) > 0 ? rect.top + fixedAcross(*child) : area.bottom - pad.bottom;
            cursor = rect.right + pad.right + childPadding;
        }
        child->SetPos(rect);
    }
}

} // namespace DuiLib
