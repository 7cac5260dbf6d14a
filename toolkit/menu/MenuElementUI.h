// One item of a popup menu ("MenuElement"): its text, its hot look, and the click that chooses it.
#pragma once

#include "toolkit/controls/ListContainerElementUI.h"

namespace DuiLib {

class CMenuUI;

class CMenuElementUI : public CListContainerElementUI {
public:
    CMenuElementUI();

    std::u16string_view GetClass() const override { return u"CMenuElementUI"; }

    // The menu that holds the item, or null.
    CMenuUI* GetMenu() const;
    // Items with items of their own open a submenu instead of being chosen.
    bool HasSubItems() const;
    bool IsCheckItem() const { return m_checkItem; }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked) { m_checked = checked; }
    // Text width plus the text padding of the menu.
    int EstimateWidth() const;

    void DoEvent(TEventUI& event) override;
    void DoPaint(win32::HDC dc, const win32::RECT& paintArea) override;
    void SetAttribute(std::u16string_view name, std::u16string_view value) override;

    // The notification an item sends when a press and release on it choose it.
    static constexpr std::u16string_view kChosenNotification = u"menuitemchosen";

private:
    bool m_pressed = false;
    bool m_checkItem = false;
    bool m_checked = false;
};

} // namespace DuiLib
