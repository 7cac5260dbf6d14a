// The window chrome of the window base: caption buttons, hit testing, the empty frame,
// maximising to the work area, rounded corners, keep-on-top.
#include "framework/WindowImplBase.h"

#include "toolkit/accessibility/ControlAccessible.h"
#include "toolkit/core/UIString.h"

#include <array>

namespace DuiLib {
namespace {

using namespace win32;

// Cells of the caption-button sprite, 35 x 27 pixels each, one every 28 rows from row 112.
constexpr std::u16string_view kSpriteCells[] = {
    u"file='com/sbtn/tbtn.png' source='0,112,35,139' dest='0,0,35,27'",
    u"file='com/sbtn/tbtn.png' source='0,140,35,167' dest='0,0,35,27'",
    u"file='com/sbtn/tbtn.png' source='0,168,35,195' dest='0,0,35,27'",
    u"file='com/sbtn/tbtn.png' source='0,196,35,223' dest='0,0,35,27'",
    u"file='com/sbtn/tbtn.png' source='0,224,35,251' dest='0,0,35,27'",
    u"file='com/sbtn/tbtn.png' source='0,252,35,279' dest='0,0,35,27'",
    u"file='com/sbtn/tbtn.png' source='0,280,35,307' dest='0,0,35,27'",
    u"file='com/sbtn/tbtn.png' source='0,308,35,335' dest='0,0,35,27'",
};

// Indexes into kSpriteCells for a button's three looks. They are used without a range check, so
// they must stay within 0 to 7.
struct ButtonImages {
    int normal;
    int hot;
    int pushed;
};
// A button's pushed image in one state is its hot image in the other.
constexpr ButtonImages kMaxRestored{0, 1, 3};
// Cells 0 to 3 belong to the maximise button. Its pushed cell here, 1, is the hot cell of
// kMaxRestored, so pressing previews the state about to be reached.
constexpr ButtonImages kMaxMaximised{2, 3, 1};
// Cells 4 to 7 repeat the same pattern for the keep-on-top button.
constexpr ButtonImages kTopOff{4, 5, 7};
constexpr ButtonImages kTopOn{6, 7, 5};

// Through the attributes, so that any control kind takes them as its own images.
void SetButtonImages(CControlUI& control, const ButtonImages& images) {
    control.SetAttribute(u"normalimage", kSpriteCells[images.normal]);
    control.SetAttribute(u"hotimage", kSpriteCells[images.hot]);
    control.SetAttribute(u"pushedimage", kSpriteCells[images.pushed]);
}

RECT WorkAreaOf(HWND hwnd, RECT* monitorRect = nullptr) {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is set first. The nearest monitor is asked for, so a
    // window that lies off every screen still gets a work area.
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    if (monitorRect != nullptr)
        *monitorRect = info.rcMonitor;
    return info.rcWork;
}

// "CCheckBoxUI" is the class "CheckBox": buttons, options and texts keep their clicks, but a
// check box, which derives from the option, does not.
bool KeepsCaptionClicks(const CControlUI& control) {
    // The leading C goes before the UI suffix, so "CButtonUI" and "ButtonUI" both end as "Button".
    // The match is on the whole name, which is what keeps "CheckBox" out.
    std::u16string_view cls = control.GetClass();
    if (cls.starts_with(u"C"))
        cls.remove_prefix(1);
    if (cls.ends_with(u"UI"))
        cls.remove_suffix(2);
    return EqualsNoCase(cls, u"Button") || EqualsNoCase(cls, u"Option") ||
           EqualsNoCase(cls, u"Text");
}

} // namespace

void WindowImplBase::HandleClick(TNotifyUI& msg) {
    if (msg.sender == nullptr)
        return;
    const std::u16string& name = msg.sender->GetName();
    if (name == u"btn_close") {
        CloseWithCode(1);
    } else if (name == u"btn_min") {
        SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == u"btn_max") {
        SendMessageW(m_hwnd, WM_SYSCOMMAND, IsZoomed(m_hwnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
    } else if (name == u"btn_top") {
        SetWindowPos(m_hwnd, IsTopmost() ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE);
        // The look shows the state reached: a desktop may be unable to keep the window on top.
        SetButtonImages(*msg.sender, IsTopmost() ? kTopOn : kTopOff);
        msg.sender->GetAccessible().SetPressed(IsTopmost());
    }
}

LRESULT WindowImplBase::HandleNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
    // The signed macros matter: on a monitor left of or above the primary one, screen coordinates
    // are negative.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hwnd, &point);
    RECT client{};
    GetClientRect(m_hwnd, &client);

    // The resize borders are tested before the caption, so the top edge resizes rather than drags.
    // With a size box of 4,4,6,6 in a 250 by 150 client area, the point (245, 145) is past 244 and
    // 144 and gives the bottom-right corner. A maximised window has no resize borders.
    if (!IsZoomed(m_hwnd)) {
        const RECT& box = m_paintManager.GetSizeBox();
        const bool left = point.x < client.left + box.left;
        const bool right = point.x > client.right - box.right;
        if (point.y < client.top + box.top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (point.y > client.bottom - box.bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }

    const RECT& caption = m_paintManager.GetCaptionRect();
    // The caption's left and right are margins from the window's sides, while top and bottom are
    // rows. A caption of 0,0,0,32 therefore covers the full width of rows 0 to 31.
    if (point.x >= client.left + caption.left && point.x < client.right - caption.right &&
        point.y >= caption.top && point.y < caption.bottom) {
        CControlUI* control = m_paintManager.FindControl(point);
        if (control != nullptr && !KeepsCaptionClicks(*control))
            return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::HandleNcCalcSize(UINT, WPARAM, LPARAM lParam, bool&) {
    // Leaving the proposed rectangle unchanged makes the whole window client area, which removes
    // the standard frame.
    if (!IsZoomed(m_hwnd))
        return 0;
    const RECT work = WorkAreaOf(m_hwnd);
    // lParam points to a RECT or to NCCALCSIZE_PARAMS, whose first member is the proposed window
    // rectangle, so one cast serves both forms.
    auto* proposed = reinterpret_cast<RECT*>(lParam);
    proposed->right = proposed->left + (work.right - work.left);
    proposed->bottom = proposed->top + (work.bottom - work.top);
    return WVR_REDRAW;
}

LRESULT WindowImplBase::HandleNcActivate(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (IsIconic(m_hwnd)) {
        handled = false;
        return 0;
    }
    // Answering here keeps the default procedure from drawing a standard title bar over the
    // window. TRUE on deactivation lets the change go ahead; on activation the result is ignored.
    // A minimised window is left to the default handling.
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::HandleGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& handled) {
    RECT monitor{};
    const RECT work = WorkAreaOf(m_hwnd, &monitor);
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    // The maximised position is relative to the monitor, not the desktop. If the monitor starts at
    // x 1920 and its work area at 1980, the value is 60.
    info->ptMaxPosition = {work.left - monitor.left, work.top - monitor.top};
    info->ptMaxTrackSize = {work.right - work.left, work.bottom - work.top};
    const SIZE minInfo = m_paintManager.GetMinInfo();
    info->ptMinTrackSize = {minInfo.cx, minInfo.cy};
    // The limits are filled in, but the message still passes on to further handling.
    handled = false;
    return 0;
}

LRESULT WindowImplBase::HandleSize(UINT, WPARAM, LPARAM, bool& handled) {
    const SIZE corner = m_paintManager.GetRoundCorner();
    if (!IsIconic(m_hwnd) && (corner.cx != 0 || corner.cy != 0)) {
        RECT window{};
        GetWindowRect(m_hwnd, &window);
        // A window region is relative to the window's own corner, so the rectangle is moved to the
        // origin.
        OffsetRect(&window, -window.left, -window.top);
        HRGN region =
            CreateRoundRectRgn(0, 0, window.right + 1, window.bottom + 1, corner.cx, corner.cy);
        // The system owns the region after this call succeeds, so it must not be deleted or reused
        // here.
        SetWindowRgn(m_hwnd, region, TRUE);
    }
    handled = false;
    // Done on every size message, so the button's look is right however the window was maximised
    // or restored.
    RefreshMaxButton();
    return 0;
}

LRESULT WindowImplBase::HandleSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
    // Closing is sent on as WM_CLOSE, so it takes the same path as other close requests.
    if (wParam == SC_CLOSE) {
        SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    const bool wasZoomed = IsZoomed(m_hwnd) != FALSE;
    // The previous procedure carries out the command before returning, so comparing the zoomed
    // state on both sides shows whether it changed.
    const LRESULT result = CallWindowProcW(m_previousProc, m_hwnd, msg, wParam, lParam);
    if (wasZoomed != (IsZoomed(m_hwnd) != FALSE)) {
        CControlUI* maxButton = m_paintManager.FindControl(u"maxbtn");
        CControlUI* restoreButton = m_paintManager.FindControl(u"restorebtn");
        if (maxButton != nullptr && restoreButton != nullptr) {
            // A window that was zoomed is now restored, so it needs the maximise button, and the
            // other way round. The pair is swapped only if the skin has both.
            maxButton->SetVisible(wasZoomed);
            restoreButton->SetVisible(!wasZoomed);
        }
    }
    return result;
}

void WindowImplBase::RefreshTopmostButton() {
    // Asks the window for its real state instead of keeping a flag. A skin without this button
    // leaves the pointer null.
    if (m_topmostButton != nullptr)
        SetButtonImages(*m_topmostButton, IsTopmost() ? kTopOn : kTopOff);
}

void WindowImplBase::RefreshMaxButton() {
    if (m_maxButton != nullptr) {
        SetButtonImages(*m_maxButton, IsZoomed(m_hwnd) ? kMaxMaximised : kMaxRestored);
        m_maxButton->GetAccessible().SetPressed(IsZoomed(m_hwnd) != FALSE);
    }
}

} // namespace DuiLib
