// The container: owns its children, lays them out inside its inset, and searches them topmost
// first.
#include "toolkit/controls/ContainerUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

bool CContainerUI::Add(std::unique_ptr<CControlUI> child) {
    return AddAt(std::move(child), GetCount());
}

bool CContainerUI::AddAt(std::unique_ptr<CControlUI> child, int index) {
    if (!child || index < 0 || index > GetCount())
        return false;
    child->SetManager(m_manager, this, m_manager != nullptr);
    m_items.insert(m_items.begin() + index, std::move(child));
    if (m_manager != nullptr)
        m_manager->NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* child) {
    const int index = GetItemIndex(child);
    if (index < 0)
        return false;
    // Out of the list first, so that nothing finds it while it is destroyed.
    std::unique_ptr<CControlUI> removed = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    removed.reset();
    if (m_manager != nullptr)
        m_manager->NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<std::unique_ptr<CControlUI>> removed;
    removed.swap(m_items);
    removed.clear();
    if (m_manager != nullptr)
        m_manager->NeedUpdate();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

int CContainerUI::GetItemIndex(const CControlUI* child) const {
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [child](const auto& item) { return item.get() == child; });
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

RECT CContainerUI::ContentRect() const {
    return RECT{m_rect.left + m_inset.left, m_rect.top + m_inset.top, m_rect.right - m_inset.right,
                m_rect.bottom - m_inset.bottom};
}

void CContainerUI::SetPos(const RECT& rect) {
    CControlUI::SetPos(rect);
    const RECT content = ContentRect();
    for (const auto& child : m_items) {
        if (!child->IsVisible())
            continue;
        const RECT& pad = child->GetPadding();
        RECT place{content.left + pad.left, content.top + pad.top, content.right - pad.right,
                   content.bottom - pad.bottom};
        if (child->GetFixedWidth() > 0)
            place.right = place.left + child->GetFixedWidth();
        if (child->GetFixedHeight() > 0)
            place.bottom = place.top + child->GetFixedHeight();
        child->SetPos(place);
    }
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CControlUI::SetManager(manager, parent, init);
    for (const auto& child : m_items)
        child->SetManager(manager, this, init);
}

void CContainerUI::ForEach(const std::function<void(CControlUI&)>& visit) {
    visit(*this);
    for (const auto& child : m_items)
        child->ForEach(visit);
    if (m_cover)
        m_cover->ForEach(visit);
}

CControlUI* CContainerUI::FindControlAt(POINT point, unsigned flags) {
    if ((flags & kFindVisible) != 0 && !m_visible)
        return nullptr;
    if (!PtInRect(&m_rect, point))
        return nullptr;
    if (CControlUI* cover = FindCoverAt(point, flags))
        return cover;
    if (m_mouseChild || (flags & kFindHitTest) == 0) {
        // Later children are drawn over earlier ones.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (CControlUI* found = (*it)->FindControlAt(point, flags))
                return found;
    }
    return PassesFilters(flags) ? this : nullptr;
}

void CContainerUI::DoPaint(HDC dc, const RECT& paintArea) {
    CControlUI::DoPaint(dc, paintArea);
    for (const auto& child : m_items) {
        RECT overlap{};
        if (child->IsVisible() && IntersectRect(&overlap, &paintArea, &child->GetPos()))
            child->DoPaint(dc, paintArea);
    }
    if (m_cover && m_cover->IsVisible())
        m_cover->DoPaint(dc, paintArea);
}

void CContainerUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"inset")
        SetInset(ParseRect(value));
    else if (name == u"childpadding")
        SetChildPadding(ParseInt(value).value);
    else if (name == u"mousechild")
        SetMouseChildEnabled(value == u"true");
    else
        CControlUI::SetAttribute(name, value);
}

} // namespace DuiLib
