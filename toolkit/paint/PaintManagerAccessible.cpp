// The paint manager's part in accessibility: the window's object, its focus, and the actions
// that assistive technology asks for, run once the message loop comes back to the window.
#include "toolkit/accessibility/ControlAccessible.h"
#include "toolkit/paint/PaintManagerUI.h"

#include <algorithm>

namespace DuiLib {

using namespace win32;

namespace {
// Posted to the window to run the accessible actions asked for.
constexpr UINT kAccessibleActionMessage = 0x8000 + 2;
} // namespace

WindowAccessible& CPaintManagerUI::GetAccessible() {
    if (!m_accessible)
        m_accessible = std::make_unique<WindowAccessible>(*this);
    return *m_accessible;
}

bool CPaintManagerUI::PostAccessibleAction(CControlUI* control) {
    if (control == nullptr || control->GetManager() != this || m_hwnd == nullptr)
        return false;
    if (std::find(m_accessibleActions.begin(), m_accessibleActions.end(), control) ==
        m_accessibleActions.end())
        m_accessibleActions.push_back(control);
    if (!m_accessibleActionPosted)
        m_accessibleActionPosted = PostMessageW(m_hwnd, kAccessibleActionMessage, 0, 0) != FALSE;
    return m_accessibleActionPosted;
}

bool CPaintManagerUI::HandleAccessibleMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                              LRESULT& result) {
    if (msg == WM_GETOBJECT && lParam == OBJID_CLIENT) {
        result = reinterpret_cast<LRESULT>(static_cast<AccessibleObject*>(&GetAccessible()));
        return true;
    }
    if (msg == WM_ACTIVATE) {
        if (AccessibilityActive()) {
            NotifyAccessible({AccessibleEvent::StateChanged, &GetAccessible(), kAccessibleActive});
            if (LOWORD(wParam) != WA_INACTIVE)
                AnnounceFocus();
        }
        return false;
    }
    if (msg == WM_SHOWWINDOW) {
        if (AccessibilityActive())
            NotifyAccessible({wParam != FALSE ? AccessibleEvent::Shown : AccessibleEvent::Hidden,
                              &GetAccessible()});
        return false;
    }
    if (msg != kAccessibleActionMessage)
        return false;
    m_accessibleActionPosted = false;
    // An action may reap controls still waiting: each is taken off the list before it runs.
    while (!m_accessibleActions.empty()) {
        CControlUI* control = m_accessibleActions.front();
        m_accessibleActions.erase(m_accessibleActions.begin());
        control->GetAccessible().RunAction();
    }
    return true;
}

void CPaintManagerUI::AnnounceFocus() {
    if (m_focus != nullptr && AccessibilityActive())
        NotifyAccessible({AccessibleEvent::Focus, &m_focus->GetAccessible()});
}

} // namespace DuiLib
