// The x11 driver's input: keys and text through the input method, the pointer, focus and grabs.
#include "platform/drivers/common/Keysyms.h"
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11Driver.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>

namespace win32::x11 {
namespace {

constexpr unsigned int kPointerMask =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

constexpr int kWheelDelta = 120;

struct OurWindows {
    X11Driver* driver;
    int type;
};

} // namespace

void X11Driver::OpenInputMethod() {
    if (!m_inputMethod.Open())
        return;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    for (auto& [id, window] : m_windows) {
        CreateInputContext(window);
        if (id == focus && window.inputContext)
            XSetICFocus(window.inputContext);
    }
}

void X11Driver::CreateInputContext(XWindow& window) {
    if (window.inputContext == nullptr)
        window.inputContext = m_inputMethod.CreateContext(window.window);
}

void X11Driver::OnKey(XWindow& window, XEvent& event) {
    m_lastTime = event.xkey.time;
    const bool down = event.type == KeyPress;
    // Virtual keys follow the key's place, so shortcuts work in any layout: the first Latin
    // group wins.
    WPARAM virtualKey = 0;
    if (event.xkey.keycode != 0) {
        virtualKey = drivers::VirtualKeyFromKeysym(XLookupKeysym(&event.xkey, 0));
        for (int group = 0; virtualKey == 0 && group < 4; ++group)
            virtualKey = drivers::VirtualKeyFromKeysym(
                XkbKeycodeToKeysym(m_display, static_cast<KeyCode>(event.xkey.keycode), group, 0));
    }
    const XId id = window.window;
    if (virtualKey != 0)
        host::Key(virtualKey, down);
    if (!down || Find(id) == nullptr) // the key may have closed the window
        return;

    const std::string text = InputMethod::TextOf(window.inputContext, event);
    // With Alt held the system makes menu keys, not text.
    const bool altOnly = (event.xkey.state & Mod1Mask) != 0 &&
                         (event.xkey.state & ControlMask) == 0 && event.xkey.keycode != 0;
    if (altOnly)
        return;
    for (char16_t unit : FromUtf8(text)) {
        if (unit == 0x7F) // Delete is a key, never a character here
            continue;
        host::Char(unit);
    }
}

void X11Driver::OnButton(XWindow& window, const XEvent& event) {
    const bool down = event.type == ButtonPress;
    const POINT screen = m_scale.ToUnits(event.xbutton.x_root, event.xbutton.y_root);
    if (down && window.show == ShowState::Minimized && !IsManaged(window)) {
        // Minimised without a manager means lowered: a click brings the window back.
        window.show = ShowState::Normal;
        host::StateChangedOutside(window.hwnd, ShowState::Normal);
        Restack();
    }
    if (down && m_popupGrab) {
        // With the pointer held for a menu, presses outside every window of ours arrive here
        // with coordinates outside this one: the user went to another program.
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, window.window, &attributes);
        const bool outside = event.xbutton.x < 0 || event.xbutton.y < 0 ||
                             event.xbutton.x >= attributes.width ||
                             event.xbutton.y >= attributes.height;
        if (outside) {
            XUngrabPointer(m_display, event.xbutton.time);
            m_popupGrab = false;
            host::FocusChangedOutside(nullptr);
            return;
        }
    }
    switch (event.xbutton.button) {
    case Button1:
        host::MouseButtonEvent(host::MouseButton::Left, down, screen);
        break;
    case Button2:
        host::MouseButtonEvent(host::MouseButton::Middle, down, screen);
        break;
    case Button3:
        host::MouseButtonEvent(host::MouseButton::Right, down, screen);
        break;
    case Button4:
        if (down)
            host::MouseWheel(kWheelDelta, screen);
        break;
    case Button5:
        if (down)
            host::MouseWheel(-kWheelDelta, screen);
        break;
    default:
        break;
    }
    if (!down)
        UpdatePopupGrab(); // a grab refused while a button was held is taken now
}

void X11Driver::OnCrossing(const XEvent& event) {
    if (event.xcrossing.mode != NotifyNormal)
        return;
    if (event.type == EnterNotify) {
        host::MouseMove(m_scale.ToUnits(event.xcrossing.x_root, event.xcrossing.y_root));
        return;
    }
    if (event.xcrossing.detail == NotifyInferior || m_captured != nullptr)
        return;
    // Moving from one of our windows straight into another is no leaving.
    OurWindows context{this, EnterNotify};
    auto entersOurs = [](const XEvent& e, void* c) {
        auto* ours = static_cast<OurWindows*>(c);
        return e.type == ours->type && ours->driver->Owns(e.xcrossing.window);
    };
    if (!IsQueued(entersOurs, &context))
        host::MouseLeftAll();
}

void X11Driver::OnFocus(XWindow& window, const XEvent& event) {
    if (window.veiled)
        return; // hidden: the manager may leave it the focus
    if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
        event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior)
        return;
    // Focus changes that we asked for before our latest request are history by now.
    if (event.xfocus.serial < m_focusSerial)
        return;
    if (event.type == FocusIn) {
        XWindow* popup = OpenPopup();
        if (popup != nullptr && popup != &window) {
            // The manager moved the focus on its own (sway hands it back to the owner right
            // after a popup takes it): the popup keeps it until a click, a key or another
            // program dismisses it.
            m_focusSerial = NextRequest(m_display);
            GiveFocus(*popup);
            return;
        }
        if (window.inputContext)
            XSetICFocus(window.inputContext);
        host::FocusChangedOutside(window.hwnd);
        return;
    }
    if (window.inputContext)
        XUnsetICFocus(window.inputContext);
    // Where the focus is now, not what has been read: the FocusIn on one of our windows that
    // follows may still be on its way.
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (!Owns(focus))
        host::FocusChangedOutside(nullptr);
}

bool X11Driver::Owns(XId window) const {
    return m_windows.count(window) != 0;
}

void X11Driver::Activated(HWND hwnd) {
    XWindow* window = hwnd ? Find(hwnd) : nullptr;
    if (window == nullptr || !window->takesFocus)
        return;
    if (!window->mapped || window->mapPending) {
        m_pendingFocus = hwnd; // given when the window appears
        return;
    }
    m_pendingFocus = nullptr;
    m_focusSerial = NextRequest(m_display);
    if (IsManaged(*window)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window->window;
        event.xclient.message_type = m_atoms->netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // from an application
        event.xclient.data.l[1] = static_cast<long>(m_lastTime);
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }
    GiveFocus(*window);
}

void X11Driver::GiveFocus(XWindow& window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(m_display, window.window, &attributes) &&
        attributes.map_state == IsViewable)
        XSetInputFocus(m_display, window.window, RevertToParent, CurrentTime);
    XFlush(m_display);
}

XWindow* X11Driver::OpenPopup() {
    XWindow* popup = nullptr;
    for (auto& [id, window] : m_windows)
        if (window.mapped && window.overrideRedirect && window.takesFocus)
            popup = &window;
    return popup;
}

void X11Driver::GrabPointerFor(XWindow& window) {
    const int result = XGrabPointer(m_display, window.window, True, kPointerMask, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    m_popupGrab = result == GrabSuccess && window.overrideRedirect && window.takesFocus;
}

void X11Driver::CaptureChanged(HWND hwnd) {
    m_captured = hwnd;
    XWindow* window = hwnd ? Find(hwnd) : nullptr;
    if (window && window->mapped && !window->mapPending) {
        XGrabPointer(m_display, window->window, True, kPointerMask, GrabModeAsync, GrabModeAsync,
                     None, None, CurrentTime);
        m_popupGrab = false;
    } else {
        XUngrabPointer(m_display, CurrentTime);
        m_popupGrab = false;
        UpdatePopupGrab();
    }
    XFlush(m_display);
}

void X11Driver::UpdatePopupGrab() {
    if (m_captured != nullptr)
        return;
    XWindow* popup = OpenPopup();
    if (popup != nullptr) {
        if (!m_popupGrab)
            GrabPointerFor(*popup);
    } else if (m_popupGrab) {
        XUngrabPointer(m_display, CurrentTime);
        m_popupGrab = false;
    }
}

} // namespace win32::x11
