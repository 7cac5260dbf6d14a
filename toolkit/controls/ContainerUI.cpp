// The container: owns its children, lays them out inside its inset, searches them topmost
// first, and with scroll bars shows them in a scrolled view.
#include "toolkit/controls/ContainerUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/render/Geometry.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

namespace {

// Keeps an owned list of children and passes layout, painting, searching and manager changes down
// to it. SetPos and LayoutStack both end in LayoutScrolled, which settles which bars show, stores
// the visible part in m_view and gives a callback the area to fill, moved by the scroll offset.
// DoPaint and FindControlAt then cut at m_view, so they depend on a finished layout. A moved bar
// returns through OnScrollBarMoved and starts a new layout, unless one is running. Changes to the
// children or settings place nothing themselves but call NeedParentUpdate.
constexpr int kWheelLines = 3;

} // namespace

// Goes through the virtual AddAt, so a subclass that overrides AddAt also sees appended children.
bool CContainerUI::Add(std::unique_ptr<CControlUI> child) {
    return AddAt(std::move(child), GetCount());
}

// An index equal to the count is valid and appends. A refused child is destroyed on return,
// because the parameter owns it.
bool CContainerUI::AddAt(std::unique_ptr<CControlUI> child, int index) {
    if (!child || index < 0 || index > GetCount())
        return false;
    // Init is requested only when there is a manager. A child added earlier gets its turn when the
    // container's own SetManager passes the manager on.
    child->SetManager(m_manager, this, m_manager != nullptr);
    m_items.insert(m_items.begin() + index, std::move(child));
    NeedParentUpdate();
    return true;
}

// A null pointer or a stranger matches no item and gives false.
bool CContainerUI::Remove(CControlUI* child) {
    const int index = GetItemIndex(child);
    if (index < 0)
        return false;
    // Has to happen while the child still exists and sits in the tree, since afterwards its
    // rectangle is gone.
    child->Invalidate();
    // Out of the list first, so that nothing finds it while it is destroyed.
    std::unique_ptr<CControlUI> removed = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    removed.reset();
    NeedParentUpdate();
    return true;
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

// Compares addresses only and never looks into the child, so any pointer may be asked about; -1
// means not found.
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

// The right and bottom insets are subtracted in 64 bits, so the result cannot overflow before it
// is narrowed. Insets larger than the control give an empty area, never an inverted one: for left
// 0, right 10 and insets 8 and 6, left becomes 8 and right 4, which is raised to 8.
RECT CContainerUI::ContentRect() const {
    RECT content{render::Add(m_rect.left, m_inset.left), render::Add(m_rect.top, m_inset.top),
                 render::Clamped(static_cast<long long>(m_rect.right) - m_inset.right),
                 render::Clamped(static_cast<long long>(m_rect.bottom) - m_inset.bottom)};
    content.right = std::max(content.right, content.left);
    content.bottom = std::max(content.bottom, content.top);
    return content;
}

// Uses the container's full rectangle, so neither the inset nor the scroll offset moves a floating
// child.
void CContainerUI::PlaceFloatingChildren() {
    for (const auto& child : m_items)
        if (child->IsVisible() && child->IsFloat())
            child->PlaceFloat(m_rect);
}

// Children are not stacked but share the area, each less its own padding. In an area from 0 to 200
// with padding 10 on both sides, a child spans 10 to 190, or 10 to 60 with a fixed width of 50.
void CContainerUI::PlaceWhole(const RECT& content) {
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
}

void CContainerUI::SetPos(const RECT& rect) {
    // As the children lie over each other, the largest one decides, not the sum: 50 wide with
    // padding 10 and 10, next to 120 without padding, needs 120. A child without a fixed size adds
    // only its padding. The view is ignored, so each round of LayoutScrolled gets the same answer.
    const auto needed = [this](const RECT&) {
        long long width = 0;
        long long height = 0;
        for (const auto& child : m_items) {
            if (!child->IsVisible() || child->IsFloat())
                continue;
            const RECT& pad = child->GetPadding();
            width = std::max(width,
                             static_cast<long long>(child->GetFixedWidth()) + pad.left + pad.right);
            height = std::max(height, static_cast<long long>(child->GetFixedHeight()) + pad.top +
                                          pad.bottom);
        }
        return SIZE{render::Clamped(width), render::Clamped(height)};
    };
    LayoutScrolled(rect, needed, [this](const RECT& area) { PlaceWhole(area); });
}

void CContainerUI::LayoutStack(const RECT& rect, Axis axis) {
    // Measuring and placing share these options; if they differed, the scroll range would not fit
    // the children's real positions.
    const StackOptions options{axis, m_childPadding, m_childAlign, m_childVAlign};
    LayoutScrolled(
        rect, [&](const RECT& view) { return StackNeeded(m_items, view, options); },
        [&](const RECT& area) { StackChildren(m_items, area, options); });
}

void CContainerUI::LayoutScrolled(const RECT& rect, const std::function<SIZE(const RECT&)>& needed,
                                  const std::function<void(const RECT&)>& place) {
    // Comes first because ContentRect reads m_rect, which this call sets.
    CControlUI::SetPos(rect);
    const RECT inner = ContentRect();
    m_view = inner;
    if (!IsScrolling()) {
        place(inner);
        PlaceFloatingChildren();
        return;
    }
    // Moving the bars below must not lay the children out again from inside this layout.
    m_inLayout = true;
    const int vThickness = m_vBar ? m_vBar->Thickness() : 0;
    const int hThickness = m_hBar ? m_hBar->Thickness() : 0;
    bool showV = false;
    bool showH = false;
    SIZE need{};
    const auto viewFor = [&] {
        RECT view = inner;
        if (showV)
            view.right = std::max(view.left, render::Add(view.right, -vThickness));
        if (showH)
            view.bottom = std::max(view.top, render::Add(view.bottom, -hThickness));
        return view;
    };
    // One bar narrows the view and may call for the other; a bar once shown stays, so this
    // settles within three rounds.
    for (int round = 0; round < 3; ++round) {
        // Example with a view of 100 by 100, bars 10 thick and a need of 95 by 150: the first
        // round asks for the vertical bar, the second finds 95 wider than the remaining 90 and
        // adds the horizontal one, the third changes nothing and stops.
        m_view = viewFor();
        need = needed(m_view);
        const bool wantV = m_vBar && need.cy > render::Height(m_view);
        const bool wantH = m_hBar && need.cx > render::Width(m_view);
        if (wantV == showV && wantH == showH)
            break;
        showV = showV || wantV;
        showH = showH || wantH;
    }
    // Repeated after the loop, because the last round may have switched on a bar after its
    // measurement.
    m_view = viewFor();
    need = needed(m_view);
    PlaceScrollBars(inner, showV, showH, need);
    // The extent is never smaller than the view, so children that need less still get the whole
    // view to fill.
    const long long extentWidth = std::max<long long>(render::Width(m_view), need.cx);
    const long long extentHeight = std::max<long long>(render::Height(m_view), need.cy);
    // Read only after PlaceScrollBars, so that the offset is the one the bars hold with their new
    // ranges. With a view from 0 to 100, a need of 300 and an offset of 40, the children get the
    // area from -40 to 260.
    const SIZE offset = GetScrollPos();
    const long long left = static_cast<long long>(m_view.left) - offset.cx;
    const long long top = static_cast<long long>(m_view.top) - offset.cy;
    place(RECT{render::Clamped(left), render::Clamped(top), render::Clamped(left + extentWidth),
               render::Clamped(top + extentHeight)});
    PlaceFloatingChildren();
    m_inLayout = false;
}

// Works out m_view from inner by itself and does not rely on the caller's value. A request for a
// bar that does not exist is dropped.
void CContainerUI::PlaceScrollBars(const RECT& inner, bool showV, bool showH, SIZE extent) {
    showV = showV && m_vBar;
    showH = showH && m_hBar;
    m_view = inner;
    if (showV)
        m_view.right = std::max(m_view.left, render::Add(m_view.right, -m_vBar->Thickness()));
    if (showH)
        m_view.bottom = std::max(m_view.top, render::Add(m_view.bottom, -m_hBar->Thickness()));
    m_vBarShown = showV;
    m_hBarShown = showH;
    const int viewWidth = render::Width(m_view);
    const int viewHeight = render::Height(m_view);
    const long long extentWidth = std::max<long long>(viewWidth, extent.cx);
    const long long extentHeight = std::max<long long>(viewHeight, extent.cy);
    if (m_vBar) {
        // The range is the part that does not fit: an extent of 300 in a view of 100 gives 200. A
        // hidden bar gets 0.
        m_vBar->SetScrollRange(showV ? render::Clamped(extentHeight - viewHeight) : 0);
        m_vBar->SetPageSize(viewHeight);
        // The bar ends at the bottom of the view, not of inner, which leaves the corner free when
        // both bars show. Hidden, it shrinks to an empty rectangle.
        m_vBar->SetPos(showV ? RECT{m_view.right, inner.top, inner.right, m_view.bottom}
                             : RECT{inner.right, inner.top, inner.right, inner.top});
    }
    if (m_hBar) {
        m_hBar->SetScrollRange(showH ? render::Clamped(extentWidth - viewWidth) : 0);
        m_hBar->SetPageSize(viewWidth);
        m_hBar->SetPos(showH ? RECT{inner.left, m_view.bottom, m_view.right, inner.bottom}
                             : RECT{inner.left, inner.bottom, inner.left, inner.bottom});
    }
}

// Describes the wanted end state for both bars. A bar that exists and is still wanted is left
// alone, so its settings and offset survive a repeated call.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
    for (const bool isVertical : {true, false}) {
        const bool wanted = isVertical ? vertical : horizontal;
        std::unique_ptr<CScrollBarUI>& bar = Bar(isVertical);
        if (wanted && !bar) {
            bar = std::make_unique<CScrollBarUI>();
            bar->SetHorizontal(!isVertical);
            bar->SetOwner(this);
            bar->SetManager(m_manager, this, m_manager != nullptr);
        } else if (!wanted && bar) {
            // The shown flag has to go with the bar: events, searching and painting follow the
            // bar's pointer whenever the flag is set, without testing it.
            bar.reset();
            (isVertical ? m_vBarShown : m_hBarShown) = false;
        }
    }
    NeedParentUpdate();
    Invalidate();
}

SIZE CContainerUI::GetScrollPos() const {
    return SIZE{m_hBar ? m_hBar->GetScrollPos() : 0, m_vBar ? m_vBar->GetScrollPos() : 0};
}

// An offset for a direction without a bar is ignored, and GetScrollPos goes on reporting 0 there.
void CContainerUI::SetScrollPos(SIZE pos) {
    if (m_hBar)
        m_hBar->SetScrollPos(pos.cx);
    if (m_vBar)
        m_vBar->SetScrollPos(pos.cy);
}

SIZE CContainerUI::GetScrollRange() const {
    return SIZE{m_hBar ? m_hBar->GetScrollRange() : 0, m_vBar ? m_vBar->GetScrollRange() : 0};
}

void CContainerUI::OnScrollBarMoved() {
    if (m_inLayout)
        return;
    // The rectangle stays the same, but the virtual SetPos runs the whole layout of the actual
    // class, which picks up the new offset.
    SetPos(m_rect);
    Invalidate();
}

void CContainerUI::DoEvent(TEventUI& event) {
    if (event.type == UiEvent::ScrollWheel && (m_vBarShown || m_hBarShown)) {
        // The vertical bar takes the wheel; a horizontal one alone scrolls sideways.
        CScrollBarUI& bar = m_vBarShown ? *m_vBar : *m_hBar;
        const int delta = GET_WHEEL_DELTA_WPARAM(event.wParam);
        // Turning the wheel forward gives a positive delta and lowers the offset. With a line size
        // of 10, one notch of 120 moves 120 * 3 * 10 / 120 = 30. Multiplying before dividing keeps
        // small steps from finely graded wheels: a delta of 40 moves 10, where dividing first
        // would give 0.
        bar.SetScrollPos(bar.GetScrollPos() -
                         delta * kWheelLines * bar.GetLineSize() / WHEEL_DELTA);
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CControlUI::SetManager(manager, parent, init);
    for (const auto& child : m_items)
        child->SetManager(manager, this, init);
    // The bars are not in m_items, so they need their own pass here, as in ForEach.
    for (const auto* bar : {&m_vBar, &m_hBar})
        if (*bar)
            (*bar)->SetManager(manager, this, init);
}

// Visits the container before its contents. The callback must not add or remove children, because
// the loop runs over m_items itself.
void CContainerUI::ForEach(const std::function<void(CControlUI&)>& visit) {
    visit(*this);
    for (const auto& child : m_items)
        child->ForEach(visit);
    for (const auto* bar : {&m_vBar, &m_hBar})
        if (*bar)
            (*bar)->ForEach(visit);
    if (m_cover)
        m_cover->ForEach(visit);
}

// Asks in the reverse of the painting order: cover, bars, children from last to first, then the
// container. Switching off mouse children hides them only from hit tests; other searches still
// reach them.
CControlUI* CContainerUI::FindControlAt(POINT point, unsigned flags) {
    if ((flags & kFindVisible) != 0 && !m_visible)
        return nullptr;
    if (!PtInRect(&m_rect, point))
        return nullptr;
    if (CControlUI* cover = FindCoverAt(point, flags))
        return cover;
    for (const auto& [bar, shown] :
         {std::pair{m_vBar.get(), m_vBarShown}, std::pair{m_hBar.get(), m_hBarShown}})
        if (shown)
            if (CControlUI* found = bar->FindControlAt(point, flags))
                return found;
    // In a scrolled view the children are found only where they show.
    if ((m_mouseChild || (flags & kFindHitTest) == 0) &&
        (!IsScrolled() || PtInRect(&m_view, point))) {
        // Later children are drawn over earlier ones.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (CControlUI* found = (*it)->FindControlAt(point, flags))
                return found;
    }
    // The filters are applied to the container last, so a child can be found even where the
    // container itself does not qualify.
    return PassesFilters(flags) ? this : nullptr;
}

void CContainerUI::DoPaint(HDC dc, const RECT& paintArea) {
    RECT area{};
    if (!IntersectRect(&area, &paintArea, &m_rect))
        return;
    PaintOwnParts(dc, area);
    // In a scrolled view the children are cut at the view.
    RECT childArea = area;
    // An empty child area skips the children but does not end the painting, since the bars and the
    // cover may still lie in the area.
    if (IsScrolled() && !IntersectRect(&childArea, &area, &m_view))
        childArea = RECT{};
    for (const auto& child : m_items) {
        RECT overlap{};
        if (child->IsVisible() && IntersectRect(&overlap, &childArea, &child->GetPos()))
            child->DoPaint(dc, childArea);
    }
    for (const auto& [bar, shown] :
         {std::pair{m_vBar.get(), m_vBarShown}, std::pair{m_hBar.get(), m_hBarShown}})
        if (shown)
            bar->DoPaint(dc, area);
    // Painted last, over children and bars, which is why FindControlAt asks the cover first.
    PaintCover(dc, area);
}

std::span<const AttributeRow<CContainerUI>> CContainerUI::AttributeRows() {
    using C = CContainerUI;
    using V = std::u16string_view;
    struct Apply {
        // The alignment of the children: one of the words, else unchanged.
        static void Align(C& c, UINT& align, V v, std::initializer_list<std::pair<V, UINT>> words) {
            for (const auto& [word, flag] : words) {
                if (v == word) {
                    align = flag;
                    c.NeedParentUpdate();
                }
            }
        }
        static void BarStyle(C& c, bool vertical, V v) {
            if (!c.Bar(vertical))
                c.EnableScrollBar(vertical || c.m_vBar != nullptr,
                                  !vertical || c.m_hBar != nullptr);
            c.Bar(vertical)->ApplyAttributeList(v);
            // The bar's side belongs to the container, whatever the list says.
            c.Bar(vertical)->SetHorizontal(!vertical);
            c.NeedParentUpdate();
        }
    };
    static constexpr AttributeRow<C> kRows[] = {
        {u"inset", [](C& c, V v) { c.SetInset(ParseRect(v)); }},
        {u"childpadding", [](C& c, V v) { c.SetChildPadding(ParseInt(v).value); }},
        {u"childalign",
         [](C& c, V v) {
             Apply::Align(c, c.m_childAlign, v,
                          {{u"left", DT_LEFT}, {u"center", DT_CENTER}, {u"right", DT_RIGHT}});
         }},
        {u"childvalign",
         [](C& c, V v) {
             Apply::Align(c, c.m_childVAlign, v,
                          {{u"top", DT_TOP}, {u"vcenter", DT_VCENTER}, {u"bottom", DT_BOTTOM}});
         }},
        {u"mousechild", [](C& c, V v) { c.SetMouseChildEnabled(ParseBool(v)); }},
        {u"vscrollbar", [](C& c, V v) { c.EnableScrollBar(ParseBool(v), c.m_hBar != nullptr); }},
        {u"hscrollbar", [](C& c, V v) { c.EnableScrollBar(c.m_vBar != nullptr, ParseBool(v)); }},
        {u"vscrollbarstyle", [](C& c, V v) { Apply::BarStyle(c, true, v); }},
        {u"hscrollbarstyle", [](C& c, V v) { Apply::BarStyle(c, false, v); }},
    };
    return kRows;
}

void CContainerUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (!ApplyAttribute(AttributeRows(), *this, name, value))
        CControlUI::SetAttribute(name, value);
}

} // namespace DuiLib
