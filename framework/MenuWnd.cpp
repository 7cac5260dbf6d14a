// The popup menu window: built from menu markup, sized for its items within the work area,
// shown at a point, and closed when an item is chosen or the menu is dismissed.
#include "framework/MenuWnd.h"

#include "toolkit/accessibility/ControlAccessible.h"
#include "toolkit/markup/DialogBuilder.h"
#include "toolkit/menu/MenuElementUI.h"

#include <algorithm>
#include <vector>

namespace DuiLib {

using namespace win32;

namespace {

// Runs popup menus from creation to self-deletion. CreateMenu opens a native window, whose
// WM_CREATE builds the controls from the markup, and ResizeMenu then sizes, places and shows it.
// Clicks and the Enter key meet in ChooseItem, which stores the item's name, posts a message to
// the main window and closes the menus; Escape or losing the focus closes them without a choice.
// The list of open menus, the current menu and the chosen name are shared by all instances.
// AfterDestroy takes a menu off the list and deletes it.
CMenuWnd* s_currentMenu = nullptr;

// Kept outside the menu, because the name is read after the menu that set it may have been
// deleted.
UiString& ChosenItemName() {
    static UiString name;
    return name;
}

std::vector<CMenuWnd*>& OpenMenus() {
    static std::vector<CMenuWnd*> menus;
    return menus;
}

} // namespace

// Submenus are not made, so the owner item is not kept.
CMenuWnd::CMenuWnd(CMenuElementUI*, std::u16string_view markup, POINT point,
                   CPaintManagerUI* mainPaintManager, MenuCheckTable* checks, DWORD alignment)
    : m_markup(markup), m_point(point), m_mainPaintManager(mainPaintManager), m_checks(checks),
      m_alignment(alignment) {}

CMenuWnd::~CMenuWnd() = default;

CMenuWnd* CMenuWnd::CreateMenu(CMenuElementUI* ownerItem, std::u16string_view markup, POINT point,
                               CPaintManagerUI* mainPaintManager, MenuCheckTable* checks,
                               DWORD alignment) {
    // The menu deletes itself once its window is gone (AfterDestroy).
    auto* menu = new CMenuWnd(ownerItem, markup, point, mainPaintManager, checks, alignment);
    const HWND owner = mainPaintManager != nullptr ? mainPaintManager->GetPaintWindow() : nullptr;
    // Listed before the window exists, so that messages handled during its creation already find
    // the menu among the open ones.
    OpenMenus().push_back(menu);
    if (menu->OpenNative(owner, u"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, point.x, point.y,
                         0, 0) == nullptr) {
        std::erase(OpenMenus(), menu);
        delete menu;
        return nullptr;
    }
    s_currentMenu = menu;
    // The window was opened with size 0 by 0; by now WM_CREATE has built the items, so their size
    // can be measured.
    menu->ResizeMenu(point);
    return menu;
}

CMenuWnd* CMenuWnd::GetCurrentMenu() {
    return s_currentMenu;
}

const UiString& CMenuWnd::GetChosenItemName() {
    return ChosenItemName();
}

// The null test matters: a menu whose window is not yet created could have a null handle and would
// match.
bool CMenuWnd::IsOpenMenu(HWND hwnd) {
    return hwnd != nullptr &&
           std::any_of(OpenMenus().begin(), OpenMenus().end(),
                       [hwnd](const CMenuWnd* menu) { return menu->GetHWND() == hwnd; });
}

void CMenuWnd::CloseAllMenus(bool) {
    // A copy: closing is posted, but a menu may still leave the list while we walk it.
    const std::vector<CMenuWnd*> menus = OpenMenus();
    for (CMenuWnd* menu : menus) {
        if (menu->m_closing)
            continue;
        // Marked before closing, so that a second call, such as one from the focus loss that
        // closing brings, skips this menu, and ChooseItem takes no further choice.
        menu->m_closing = true;
        menu->CloseWithCode(1);
    }
}

void CMenuWnd::ResizeMenu(POINT point) {
    if (m_hwnd == nullptr)
        return;
    // The point (0, 0) means no new position: the menu stays at the one it was given before.
    if (point.x != 0 || point.y != 0)
        m_point = point;
    SIZE size{0, 0};
    if (m_menu != nullptr)
        size = m_menu->EstimateMenuSize();
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(m_point, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& work = info.rcWork;
    // Capping the size to the work area first keeps the lower bound of the clamps below from
    // exceeding the upper, which std::clamp requires.
    size.cx = std::min(size.cx, work.right - work.left);
    size.cy = std::min(size.cy, work.bottom - work.top);
    int x = m_point.x;
    int y = m_point.y;
    // With right or bottom alignment the point marks the menu's far edge, so the menu extends left
    // or up from it.
    if ((m_alignment & kMenuAlignRight) != 0)
        x -= size.cx;
    if ((m_alignment & kMenuAlignBottom) != 0)
        y -= size.cy;
    // Shifts a menu that would stick out back inside: in a work area from 0 to 1920, a menu 200
    // wide at x 1900 moves to 1720.
    x = std::clamp(x, static_cast<int>(work.left), static_cast<int>(work.right - size.cx));
    y = std::clamp(y, static_cast<int>(work.top), static_cast<int>(work.bottom - size.cy));
    SetWindowPos(m_hwnd, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_SHOWWINDOW);
    // The menu needs the focus to receive keys, and to get the WM_KILLFOCUS that dismisses it when
    // the user turns elsewhere.
    SetForegroundWindow(m_hwnd);
    SetFocus(m_hwnd);
    if (m_shadow.GetHWND() == nullptr)
        m_shadow.Create(m_hwnd, m_paintManager);
    else
        m_shadow.Follow();
}

// A null item is accepted, as when Enter is pressed with no hot item or a notification comes from
// another kind of control.
void CMenuWnd::ChooseItem(CMenuElementUI* item) {
    if (item == nullptr || m_closing || !item->IsEnabled() || item->HasSubItems())
        return;
    // Stored before the message is posted, since the message carries just the check state and the
    // receiver gets the name from GetChosenItemName.
    ChosenItemName() = item->GetName();
    const HWND receiver =
        m_mainPaintManager != nullptr ? m_mainPaintManager->GetPaintWindow() : nullptr;
    // Posted, not sent, so the receiver acts on it later from its message loop and not in the
    // middle of this call.
    if (receiver != nullptr)
        PostMessageW(receiver, WM_MENU_ITEM_CHOSEN, 0,
                     item->IsCheckItem() && item->IsChecked() ? 1 : 0);
    CloseAllMenus(true);
}

bool CMenuWnd::HandleMenuKey(WPARAM key) {
    switch (key) {
    case VK_ESCAPE:
    case VK_LEFT:
        CloseAllMenus(false);
        return true;
    case VK_UP:
    case VK_DOWN:
        if (m_menu != nullptr)
            m_menu->MoveHotItem(key == VK_UP ? -1 : 1);
        return true;
    case VK_RETURN:
        if (m_menu != nullptr)
            ChooseItem(m_menu->GetHotItem());
        return true;
    default:
        return false;
    }
}

std::span<const WindowImplBase::MessageRoute> CMenuWnd::MessageRoutes() const {
    static constexpr MessageRoute kRoutes[] = {
        {WM_CREATE, &WindowImplBase::HandleCreate},
        {WM_DESTROY, &WindowImplBase::HandleDestroy},
        {WM_SIZE, &WindowImplBase::HandleSize},
        {WM_KILLFOCUS, &WindowImplBase::HandleKillFocus},
        {WM_KEYDOWN, &WindowImplBase::HandleKeyDown},
    };
    return kRoutes;
}

LRESULT CMenuWnd::HandleKeyDown(UINT, WPARAM wParam, LPARAM, bool& handled) {
    handled = HandleMenuKey(wParam);
    return 0;
}

LRESULT CMenuWnd::HandleCreate(UINT, WPARAM, LPARAM, bool&) {
    m_paintManager.Init(m_hwnd);
    m_paintManager.GetAccessible().SetRole(AccessibleRole::PopupMenu);
    m_paintManager.AddPreMessageFilter(this);
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root =
        builder.Create(CDialogBuilder::Source::Markup(m_markup), this, &m_paintManager);
    if (!root)
        return 0;
    m_menu = dynamic_cast<CMenuUI*>(root.get());
    if (m_checks != nullptr && m_menu != nullptr) {
        for (int i = 0; i < m_menu->GetCount(); ++i) {
            auto* item = dynamic_cast<CMenuElementUI*>(m_menu->GetItemAt(i));
            if (item == nullptr || !item->IsCheckItem())
                continue;
            const auto mark = m_checks->find(item->GetName());
            if (mark != m_checks->end())
                item->SetChecked(mark->second);
        }
    }
    m_paintManager.AttachDialog(std::move(root));
    m_paintManager.AddNotifier(this);
    return 0;
}

LRESULT CMenuWnd::HandleSize(UINT, WPARAM, LPARAM, bool& handled) {
    // The paint manager lays the items out for the new size.
    handled = false;
    return 0;
}

// Focus moving from one menu to another leaves both open. A null wParam, when no window takes the
// focus, counts as a dismissal.
LRESULT CMenuWnd::HandleKillFocus(UINT, WPARAM wParam, LPARAM, bool& handled) {
    // wParam is the window that takes the focus: anything but another menu dismisses.
    if (!IsOpenMenu(reinterpret_cast<HWND>(wParam)))
        CloseAllMenus(false);
    handled = false;
    return 0;
}

LRESULT CMenuWnd::HandleDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    m_shadow.Destroy();
    handled = false;
    return 0;
}

// The base class runs first while the object still exists; the list entry must go before the
// deletion, or OpenMenus would hold a dangling pointer. Nothing may touch a member after the last
// line.
void CMenuWnd::AfterDestroy(HWND hwnd) {
    WindowImplBase::AfterDestroy(hwnd);
    std::erase(OpenMenus(), this);
    s_currentMenu = nullptr;
    delete this;
}

void CMenuWnd::ReceiveNotification(TNotifyUI& msg) {
    if (msg.type == CMenuElementUI::kChosenNotification)
        ChooseItem(dynamic_cast<CMenuElementUI*>(msg.sender));
}

// HandleCreate passes this window to the builder, which is how the two menu tags in the markup
// become controls.
std::unique_ptr<CControlUI> CMenuWnd::CreateCustomControl(std::u16string_view className) {
    if (className == u"Menu")
        return std::make_unique<CMenuUI>();
    if (className == u"MenuElement")
        return std::make_unique<CMenuElementUI>();
    return nullptr;
}

} // namespace DuiLib
