// The container: owns its children, lays them out inside its inset, and searches them topmost
// first.
#pragma once

#include "toolkit/controls/ControlUI.h"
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
    void RemoveAll();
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

    void SetPos(const win32::RECT& rect) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void ForEach(const std::function<void(CControlUI&)>& visit) override;
    CControlUI* FindControlAt(win32::POINT point, unsigned flags) override;
    void DoPaint(win32::HDC dc, const win32::RECT& paintArea) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

protected:
    // The area inside the inset, where the children go.
    win32::RECT ContentRect() const;
    // Floating children are placed by their "pos" inside this container's rectangle.
    void PlaceFloatingChildren();

    std::vector<std::unique_ptr<CControlUI>> m_items;
    win32::RECT m_inset{};
    int m_childPadding = 0;
    win32::UINT m_childAlign = DT_LEFT;
    win32::UINT m_childVAlign = DT_TOP;
    bool m_mouseChild = true;
};

} // namespace DuiLib
