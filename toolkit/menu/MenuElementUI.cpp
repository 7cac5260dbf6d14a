// One item of a popup menu ("MenuElement"): its text, its hot look, and the click that chooses it.
#include "toolkit/menu/MenuElementUI.h"

#include "toolkit/core/Values.h"
#include "toolkit/menu/MenuUI.h"
#include "toolkit/paint/PaintManagerUI.h"
#include "toolkit/paint/PaintTarget.h"
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/RenderTarget.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

namespace {

// Paints one menu row and turns pointer events into a choice. Which item is hot is kept by the
// parent menu, so at most one is; whether a press began here is kept by the item itself. Entering
// makes the item hot, a press arms it, and a release inside its rectangle sends
// kChosenNotification through the manager. Fonts, colours and padding are read from the menu at
// each measure and paint, with fallbacks when the item has no menu or manager.
constexpr int kDefaultItemHeight = 30;
// Room after the text, so that the longest item does not touch the menu's edge.
constexpr int kTrailingRoom = 20;
// Used for measuring and drawing alike, so the estimated width fits the drawn text. DT_NOPREFIX
// shows "&" as it is, and DT_VCENTER needs DT_SINGLELINE to take effect.
constexpr UINT kTextFlags = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX;

// Tries the menu's item font, then the manager's default, which also covers an index the manager
// does not know. The fallback is static because a reference to it is returned.
const FontSpec& ItemFont(const CPaintManagerUI* manager, const CMenuUI* menu) {
    static const FontSpec kFallback = DefaultUiFont();
    if (manager == nullptr)
        return kFallback;
    if (menu != nullptr && menu->GetItemFont() >= 0)
        if (const FontSpec* font = manager->GetFont(menu->GetItemFont()))
            return *font;
    return manager->GetDefaultFont();
}

} // namespace

CMenuElementUI::CMenuElementUI() {
    SetFixedHeight(kDefaultItemHeight);
}

// Null as well when the parent is another kind of control, such as an item nested in another item,
// so callers have to check.
CMenuUI* CMenuElementUI::GetMenu() const {
    return dynamic_cast<CMenuUI*>(m_parent);
}

// Looks at direct children only, and other controls placed in the item do not count.
bool CMenuElementUI::HasSubItems() const {
    return std::any_of(m_items.begin(), m_items.end(), [](const auto& child) {
        return dynamic_cast<const CMenuElementUI*>(child.get()) != nullptr;
    });
}

// The huge width limit keeps the text from being constrained. A text of 100 with padding 10 on
// each side gives 100 + 10 + 10 + 20 = 140.
int CMenuElementUI::EstimateWidth() const {
    const CMenuUI* menu = GetMenu();
    const RECT padding = menu != nullptr ? menu->GetItemTextPadding() : RECT{};
    const SIZE text = MeasureText(m_text, ItemFont(m_manager, menu), kTextFlags, 0x3FFFFFFF);
    return text.cx + padding.left + padding.right + kTrailingRoom;
}

void CMenuElementUI::DoEvent(TEventUI& event) {
    CMenuUI* menu = GetMenu();
    switch (event.type) {
    case UiEvent::MouseEnter:
        if (menu != nullptr && IsEnabled())
            menu->SetHotItem(this);
        break;
    case UiEvent::MouseLeave:
        // If another item has become hot in the meantime, a late leave event must not clear it.
        if (menu != nullptr && menu->GetHotItem() == this)
            menu->SetHotItem(nullptr);
        break;
    case UiEvent::ButtonDown:
    // Windows reports the second press of a quick pair as a double click, so it has to arm the
    // item too. Presses and releases return without reaching the base class.
    case UiEvent::DoubleClick:
        m_pressed = IsEnabled();
        return;
    case UiEvent::ButtonUp: {
        // The right and bottom edges lie outside: for an item from x = 0 to 100, a release at 99
        // chooses it and one at 100 does not.
        const bool chosen = m_pressed && event.mouse.x >= m_rect.left &&
                            event.mouse.x < m_rect.right && event.mouse.y >= m_rect.top &&
                            event.mouse.y < m_rect.bottom;
        // Disarmed before the notification goes out, so a handler that causes further events finds
        // no press pending.
        m_pressed = false;
        if (chosen && !HasSubItems() && m_manager != nullptr)
            m_manager->SendNotify(this, kChosenNotification);
        return;
    }
    default:
        break;
    }
    CListContainerElementUI::DoEvent(event);
}

void CMenuElementUI::DoPaint(HDC dc, const RECT& paintArea) {
    RECT area{};
    if (!IntersectRect(&area, &paintArea, &m_rect))
        return;
    const CMenuUI* menu = GetMenu();
    const bool hot = menu != nullptr && menu->GetHotItem() == this;
    if (hot) {
        // This target and its clip end with the block, before the base class paints on the same
        // dc. The order is hot background, base content, then text on top.
        PaintTarget paint(dc);
        if (RenderTarget* target = paint.Get()) {
            ClipScope clip(*target, area);
            // 0 stands for "not set": the selected colour wins, and the hot colour is used without
            // it.
            const DWORD back = menu->GetItemSelectedBkColor() != 0 ? menu->GetItemSelectedBkColor()
                                                                   : menu->GetItemHotBkColor();
            target->FillRect(m_rect, back);
        }
    }
    CListContainerElementUI::DoPaint(dc, paintArea);
    PaintTarget paint(dc);
    RenderTarget* target = paint.Get();
    if (target == nullptr || m_text.empty())
        return;
    ClipScope clip(*target, area);
    const RECT padding = menu != nullptr ? menu->GetItemTextPadding() : RECT{};
    const RECT textRect{m_rect.left + padding.left, m_rect.top + padding.top,
                        m_rect.right - padding.right, m_rect.bottom - padding.bottom};
    DWORD colour = menu != nullptr ? menu->GetItemTextColor() : 0;
    // hot implies a menu, so the pointer needs no check here.
    if (hot && menu->GetItemSelectedTextColor() != 0)
        colour = menu->GetItemSelectedTextColor();
    // Comes last so that the disabled colour overrides the hot one.
    if (!IsEnabled() && m_manager != nullptr)
        colour = m_manager->GetWindowAttributes().disabledFontColour;
    target->DrawText(m_text, textRect, colour, ItemFont(m_manager, menu), kTextFlags);
}

// Only the exact text "true" switches a flag on; any other value switches it off. The names in the
// long condition are just stored as custom attributes.
void CMenuElementUI::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (name == u"checkitem")
        m_checkItem = value == u"true";
    else if (name == u"ischeck")
        m_checked = value == u"true";
    else if (name == u"icon" || name == u"iconsize" || name == u"linetype" || name == u"expland" ||
             name == u"linecolor" || name == u"linepadding" || name == u"selected" ||
             name == u"expandable")
        AddCustomAttribute(name, value);
    else
        CListContainerElementUI::SetAttribute(name, value);
}

} // namespace DuiLib
