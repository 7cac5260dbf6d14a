// The popup menu's list of items ("Menu" in menu markup): item look and the menu's size.
#include "toolkit/menu/MenuUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/menu/MenuElementUI.h"

#include <algorithm>
#include <vector>

namespace DuiLib {

using namespace win32;

namespace {

// Keeps track of the hot item, works out the menu's size and takes the item look from markup.
// Items report pointer moves through SetHotItem, and MoveHotItem uses the same path for stepping,
// so both repaint alike. The minimum width here applies before the insets are added.
constexpr int kMinMenuWidth = 80;

} // namespace

// Repaints both the item that loses the highlight and the one that gains it; null just clears it.
void CMenuUI::SetHotItem(CMenuElementUI* item) {
    if (item == m_hot)
        return;
    if (m_hot != nullptr)
        m_hot->Invalidate();
    m_hot = item;
    if (m_hot != nullptr)
        m_hot->Invalidate();
}

// Hidden and disabled items are skipped, and with none left the hot item stays as it is.
void CMenuUI::MoveHotItem(int step) {
    std::vector<CMenuElementUI*> items;
    for (const auto& child : m_items)
        if (auto* item = dynamic_cast<CMenuElementUI*>(child.get());
            item != nullptr && item->IsVisible() && item->IsEnabled())
            items.push_back(item);
    if (items.empty())
        return;
    const auto it = std::find(items.begin(), items.end(), m_hot);
    const int count = static_cast<int>(items.size());
    // With no hot item in the list, the start lies just outside it: of 3 items, step 1 goes from
    // -1 to 0 and step -1 from 3 to 2.
    int index = it == items.end() ? (step > 0 ? -1 : count) : static_cast<int>(it - items.begin());
    // % keeps the sign of a negative left side, hence the added count: from 0 by -1 of 3, (-1 + 3)
    // % 3 = 2.
    index = ((index + step) % count + count) % count;
    SetHotItem(items[static_cast<std::size_t>(index)]);
}

// Items 100 and 60 wide, each 30 high, with insets of 5 all round give 110 by 70. Other visible
// children add height but do not widen the menu.
SIZE CMenuUI::EstimateMenuSize() const {
    int width = kMinMenuWidth;
    int height = 0;
    for (const auto& child : m_items) {
        if (!child->IsVisible())
            continue;
        if (const auto* item = dynamic_cast<const CMenuElementUI*>(child.get()))
            width = std::max(width, item->EstimateWidth());
        height += child->GetFixedHeight();
    }
    return SIZE{width + m_inset.left + m_inset.right, height + m_inset.top + m_inset.bottom};
}

void CMenuUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"font")
        m_font = ParseInt(value).value;
    else if (name == u"itemfont")
        m_itemFont = ParseInt(value).value;
    else if (name == u"itemtextpadding")
        m_itemTextPadding = ParseRect(value);
    else if (name == u"itemtextcolor")
        m_itemTextColour = ParseColour(value);
    else if (name == u"itemselectedbkcolor")
        m_itemSelectedBkColour = ParseColour(value);
    else if (name == u"itemselectedtextcolor")
        m_itemSelectedTextColour = ParseColour(value);
    else if (name == u"itemhotbkcolor")
        m_itemHotBkColour = ParseColour(value);
    else if (name == u"itemhottextcolor")
        m_itemHotTextColour = ParseColour(value);
    else
        CListUI::SetAttribute(name, value);
}

} // namespace DuiLib
