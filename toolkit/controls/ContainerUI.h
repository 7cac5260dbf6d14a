// The container: owns its children, lays them out inside its inset, searches them topmost
// first, and with scroll bars shows them in a scrolled view.
#pragma once

#include "toolkit/controls/ControlUI.h"
#include "toolkit/controls/ScrollBarUI.h"
#include "toolkit/controls/StackLayout.h"
#include "toolkit/render/DrawTextFlags.h"

#include <vector>

namespace DuiLib {

class CContainerUI : public CControlUI {
public:
    std::u16string_view GetClass() const override { return u"CContainerUI"; }

    // Takes the child; false (the child destroyed) when the container refuses it.
    virtual bool Add(std::unique_ptr<CControlUI> child);
    virtual bool AddAt(std::unique_ptr<CControlUI> child, int index);
    // Destroys the child; false when it is not one of ours.
    virtual bool Remove(CControlUI* child);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(const CControlUI* child) const;

    const win32::RECT& GetInset() const { return m_inset; }
    void SetInset(const win32::RECT& inset);
    int GetChildPadding() const { return m_childPadding; }
    void SetChildPadding(int padding);
    // DT_LEFT, DT_CENTER or DT_RIGHT.
    win32::UINT GetChildAlign() const { return m_childAlign; }
    // DT_TOP, DT_VCENTER or DT_BOTTOM.
    win32::UINT GetChildVAlign() const { return m_childVAlign; }
    bool IsMouseChildEnabled() const { return m_mouseChild; }
    void SetMouseChildEnabled(bool enabled) { m_mouseChild = enabled; }

    // "vscrollbar", "hscrollbar": the bar shows while the children need more room than the
    // view has.
    void EnableScrollBar(bool vertical, bool horizontal);
    CScrollBarUI* GetVerticalScrollBar() const { return m_vBar.get(); }
    CScrollBarUI* GetHorizontalScrollBar() const { return m_hBar.get(); }
    // The offset of the view into the children's extent.
    win32::SIZE GetScrollPos() const;
    void SetScrollPos(win32::SIZE pos);
    // What the children need beyond the view: 0 without a shown bar.
    win32::SIZE GetScrollRange() const;
    // The inner area less the shown bars: the children show only here.
    const win32::RECT& GetViewRect() const { return m_view; }
    // A bar of this container was moved: the children follow it.
    virtual void OnScrollBarMoved();

    void SetPos(const win32::RECT& rect) override;
    void DoEvent(TEventUI& event) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void ForEach(const std::function<void(CControlUI&)>& visit) override;
    CControlUI* FindControlAt(win32::POINT point, unsigned flags) override;
    void DoPaint(win32::HDC dc, const win32::RECT& paintArea) override;
    // The attributes this kind reads before its base.
    static std::span<const AttributeRow<CContainerUI>> AttributeRows();
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    // The area inside the inset, where the children go.
    win32::RECT ContentRect() const;
    // Floating children are placed by their "pos" inside this container's rectangle.
    void PlaceFloatingChildren();
    // Sets the rectangle and places the children one after another along the axis, in the
    // scrolled view when the container has scroll bars.
    void LayoutStack(const win32::RECT& rect, Axis axis);
    // Sets the rectangle, then: without bars place(inner area); with bars, needed(view) is the
    // extent the children ask of a view, the bars show where it does not fit, and place gets
    // the extent moved by the scroll offset.
    void LayoutScrolled(const win32::RECT& rect,
                        const std::function<win32::SIZE(const win32::RECT&)>& needed,
                        const std::function<void(const win32::RECT&)>& place);
    // Shows the bars that exist of those asked for at the edges of inner, sets their ranges for
    // content of the extent, and makes the rest of inner the view.
    void PlaceScrollBars(const win32::RECT& inner, bool showV, bool showH, win32::SIZE extent);

    std::vector<std::unique_ptr<CControlUI>> m_items;
    win32::RECT m_inset{};
    int m_childPadding = 0;
    win32::UINT m_childAlign = DT_LEFT;
    win32::UINT m_childVAlign = DT_TOP;
    bool m_mouseChild = true;

private:
    std::unique_ptr<CScrollBarUI>& Bar(bool vertical) { return vertical ? m_vBar : m_hBar; }
    void PlaceWhole(const win32::RECT& area);
    bool IsScrolling() const { return m_vBar || m_hBar; }
    // A bar shows: the children are cut at the view. (Layouts of their own, like the tile
    // layout, never show one.)
    bool IsScrolled() const { return m_vBarShown || m_hBarShown; }

    std::unique_ptr<CScrollBarUI> m_vBar;
    std::unique_ptr<CScrollBarUI> m_hBar;
    bool m_vBarShown = false;
    bool m_hBarShown = false;
    win32::RECT m_view{};
    bool m_inLayout = false;
};

} // namespace DuiLib
