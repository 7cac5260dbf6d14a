// The container: owns its children, lays them out inside its inset, and searches them topmost
// first.
#include "toolkit/controls/ContainerUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/Geometry.h"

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
    NeedParentUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* child) {
    const int index = GetItemIndex(child);
    if (index < 0)
        return false;
    child->Invalidate();
    // Out of the list first, so that nothing finds it while it is destroyed.
    std::unique_ptr<CControlUI> removed = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    removed.reset();
    NeedParentUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<std::unique_ptr<CControlUI>> removed;
    removed.swap(m_items);
    removed.clear();
    NeedParentUpdate();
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

void CContainerUI::SetInset(const RECT& inset) {
    m_inset = inset;
    NeedParentUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    m_childPadding = padding;
    NeedParentUpdate();
}

RECT CContainerUI::ContentRect() const {
    RECT content{render::Add(m_rect.left, m_inset.left), render::Add(m_rect.top, m_inset.top),
                 render::Clamped(static_cast<long long>(m_rect.right) - m_inset.right),
                 render::Clamped(static_cast<long long>(m_rect.bottom) - m_inset.bottom)};
    content.right = std::max(content.right, content.left);
    content.bottom = std::max(content.bottom, content.top);
    return content;
}

void CContainerUI::PlaceFloatingChildren() {
    for (const auto& child : m_items)
        if (child->IsVisible() && child->IsFloat())
            child->PlaceFloat(m_rect);
}

void CContainerUI::SetPos(const RECT& rect) {
    CControlUI::SetPos(rect);
    const RECT content = ContentRect();
    for (const auto& child : m_items) {
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const RECT& pad = child->GetPadding();
        RECT place{render::Add(content.left, pad.left), render::Add(content.top, pad.top),
                   render::Clamped(static_cast<long long>(content.right) - pad.right),
                   render::Clamped(static_cast<long long>(content.bottom) - pad.bottom)};
        // A plain container gives each child the whole area; only a fixed size is kept.
        if (child->GetFixedWidth() > 0)
            place.right = render::Add(place.left, child->GetFixedWidth());
        if (child->GetFixedHeight() > 0)
            place.bottom = render::Add(place.top, child->GetFixedHeight());
        child->SetPos(place);
    }
    PlaceFloatingChildren();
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
    RECT area{};
    if (!IntersectRect(&area, &paintArea, &m_rect))
        return;
    PaintOwnParts(dc, area);
    for (const auto& child : m_items) {
        RECT overlap{};
        if (child->IsVisible() && IntersectRect(&overlap, &area, &child->GetPos()))
            child->DoPaint(dc, area);
    }
    PaintCover(dc, area);
}

void CContainerUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"inset") {
        SetInset(ParseRect(value));
    } else if (name == u"childpadding") {
        SetChildPadding(ParseInt(value).value);
    } else if (name == u"childalign") {
        if (value == u"left" || value == u"center" || value == u"right") {
            m_childAlign = value == u"center" ? DT_CENTER : value == u"right" ? DT_RIGHT : DT_LEFT;
            NeedParentUpdate();
        }
    } else if (name == u"childvalign") {
        if (value == u"top" || value == u"vcenter" || value == u"bottom") {
            m_childVAlign = value == u"vcenter"  ? DT_VCENTER
                            : value == u"bottom" ? DT_BOTTOM
                                                 : DT_TOP;
            NeedParentUpdate();
        }
    } else if (name == u"mousechild") {
        SetMouseChildEnabled(ParseBool(value));
    } else {
        // "vscrollbar", "hscrollbar" and their styles are kept: nothing here scrolls yet.
        CControlUI::SetAttribute(name, value);
    }
}

} // namespace DuiLib
