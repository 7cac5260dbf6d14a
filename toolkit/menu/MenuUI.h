// The popup menu's list of items ("Menu" in menu markup): item look and the menu's size.
#pragma once

#include "toolkit/controls/ListUI.h"

namespace DuiLib {

class CMenuElementUI;

class CMenuUI : public CListUI {
public:
    std::u16string_view GetClass() const override { return u"CMenuUI"; }

    int GetFont() const { return m_font; }
    int GetItemFont() const { return m_itemFont >= 0 ? m_itemFont : m_font; }
    const win32::RECT& GetItemTextPadding() const { return m_itemTextPadding; }
    win32::DWORD GetItemTextColor() const { return m_itemTextColour; }
    win32::DWORD GetItemSelectedBkColor() const { return m_itemSelectedBkColour; }
    win32::DWORD GetItemSelectedTextColor() const { return m_itemSelectedTextColour; }
    win32::DWORD GetItemHotBkColor() const { return m_itemHotBkColour; }
    win32::DWORD GetItemHotTextColor() const { return m_itemHotTextColour; }

    // The item under the mouse or chosen by the arrow keys, drawn selected; null for none.
    CMenuElementUI* GetHotItem() const { return m_hot; }
    void SetHotItem(CMenuElementUI* item);
    // Moves the hot item by step among the visible items, wrapping around.
    void MoveHotItem(int step);

    // The size the items need: the widest item and their heights, with the inset.
    win32::SIZE EstimateMenuSize() const;

    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

private:
    int m_font = -1;
    int m_itemFont = -1;
    win32::RECT m_itemTextPadding{};
    win32::DWORD m_itemTextColour = 0;
    win32::DWORD m_itemSelectedBkColour = 0;
    win32::DWORD m_itemSelectedTextColour = 0;
    win32::DWORD m_itemHotBkColour = 0;
    win32::DWORD m_itemHotTextColour = 0;
    CMenuElementUI* m_hot = nullptr;
};

} // namespace DuiLib
