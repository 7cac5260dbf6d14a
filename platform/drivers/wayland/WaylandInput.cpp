// The wayland driver's input: the seat's pointer and keyboard, the cursor, key repeat.
#include "platform/drivers/wayland/WaylandDriver.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace win32::wayland {
namespace {

// Turns the seat's Wayland events into host input events. The listener tables carry libwayland's
// callbacks to the driver's On... methods, which find the window or message box behind a surface,
// update the driver's state and pass Hand small functions that call into host. While the pointer
// or keyboard is on a message box, its events go to OnBoxPointer and OnBoxKey instead. Key repeat
// is made on this side: OnKey arms it, RepeatDue hands the repeated presses, and a release or the
// loss of the keyboard ends it.
constexpr int kWheelDelta = 120;
// Pointer axis units of one wheel click, as compositors send them.
constexpr double kAxisPerClick = 10.0;
// Used when XCURSOR_SIZE is unset or not a positive number, and as the measure of whether a
// theme's picture is large enough for the scale.
constexpr int kCursorSize = 24;

WaylandDriver& DriverOf(void* data) {
    // The pointer is the `this` given to the add_listener calls below, so those must pass a
    // WaylandDriver and nothing else.
    return *static_cast<WaylandDriver*>(data);
}

// libwayland picks the slot by the event's number, so the order is the protocol's. Events of no
// interest still need an empty function, since libwayland aborts on a null slot.
const wl_pointer_listener kPointerListener = {
    [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
       wl_fixed_t y) {
        DriverOf(data).OnPointerEnter(serial, surface, wl_fixed_to_double(x),
                                      wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
        DriverOf(data).OnPointerLeave(surface);
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        DriverOf(data).OnPointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
       std::uint32_t state) {
        DriverOf(data).OnPointerButton(serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    [](void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
        // Horizontal scrolling is dropped here: OnPointerAxis gets no axis and takes its value as
        // vertical.
        if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL)
            DriverOf(data).OnPointerAxis(wl_fixed_to_double(value));
    },
    [](void*, wl_pointer*) {},                               // frame
    [](void*, wl_pointer*, std::uint32_t) {},                // axis source
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {}, // axis stop
    [](void*, wl_pointer*, std::uint32_t, int32_t) {},       // axis discrete
};

const wl_keyboard_listener kKeyboardListener = {
    [](void* data, wl_keyboard*, std::uint32_t format, int32_t fd, std::uint32_t size) {
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            // A private mapping, because compositors may share one sealed keymap file among
            // clients, where a shared mapping can fail.
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                const auto* text = static_cast<const char*>(map);
                // The size counts the closing NUL; strnlen leaves it out and stays inside the
                // mapping if there is none. The text is copied into the string before munmap takes
                // the pages away.
                DriverOf(data).KeyboardState().SetKeymap(std::string(text, strnlen(text, size)));
                munmap(map, size);
            }
        }
        // The descriptor belongs to the client once received, so it is closed for unknown formats
        // and failed mappings too.
        close(fd);
    },
    [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array*) {
        // The array of keys already held is not read; held modifiers are made known through
        // OnModifiers.
        DriverOf(data).OnKeyboardEnter(serial, surface);
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
        DriverOf(data).OnKeyboardLeave(surface);
    },
    [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key,
       std::uint32_t state) {
        DriverOf(data).OnKey(serial, key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked,
       std::uint32_t group) { DriverOf(data).OnModifiers(depressed, latched, locked, group); },
    [](void* data, wl_keyboard*, int32_t rate, int32_t delay) {
        DriverOf(data).OnRepeatInfo(rate, delay);
    },
};

const wl_seat_listener kSeatListener = {
    [](void* data, wl_seat*, std::uint32_t capabilities) {
        DriverOf(data).OnSeatCapabilities(capabilities);
    },
    [](void*, wl_seat*, const char*) {},
};

// Cursor names of the theme for each shape, the freedesktop name first.
struct CursorNames {
    CursorShape shape;
    // Tried from left to right; a null entry is skipped.
    const char* names[3];
};
// A new CursorShape needs a row here, because SetCursor uses the entry it finds without testing
// for the end of the table.
constexpr CursorNames kCursorNames[] = {
    {CursorShape::Arrow, {"default", "left_ptr", nullptr}},
    {CursorShape::IBeam, {"text", "xterm", nullptr}},
    {CursorShape::Hand, {"pointer", "hand2", "hand1"}},
    {CursorShape::Wait, {"wait", "watch", nullptr}},
    {CursorShape::Cross, {"crosshair", "cross", nullptr}},
    {CursorShape::SizeWE, {"ew-resize", "sb_h_double_arrow", "left_side"}},
    {CursorShape::SizeNS, {"ns-resize", "sb_v_double_arrow", "top_side"}},
    {CursorShape::SizeNWSE, {"nwse-resize", "bottom_right_corner", "size_fdiag"}},
    {CursorShape::SizeNESW, {"nesw-resize", "bottom_left_corner", "size_bdiag"}},
    {CursorShape::SizeAll, {"move", "fleur", nullptr}},
};

} // namespace

void WaylandDriver::AddSeatListener() {
    // The driver becomes the listener's data and so must outlive the seat's events. The
    // capabilities event that follows is what creates the pointer and keyboard.
    wl_seat_add_listener(m_seat, &kSeatListener, this);
}

// The event can come again whenever devices are plugged in or removed, so each device is made only
// when there is none yet and destroyed when its capability is gone.
void WaylandDriver::OnSeatCapabilities(std::uint32_t capabilities) {
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (pointer && m_pointer == nullptr) {
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &kPointerListener, this);
    } else if (!pointer && m_pointer != nullptr) {
        wl_pointer_destroy(m_pointer);
        // Null lets a later capabilities event make a new pointer, and makes SetCursor return
        // early meanwhile.
        m_pointer = nullptr;
    }
    if (keyboard && m_keyboardDevice == nullptr) {
        m_keyboardDevice = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboardDevice, &kKeyboardListener, this);
    } else if (!keyboard && m_keyboardDevice != nullptr) {
        wl_keyboard_destroy(m_keyboardDevice);
        m_keyboardDevice = nullptr;
    }
}

POINT WaylandDriver::ToScreen(WlWindow& window, double x, double y) {
    // Called before the bounds are read below.
    Bounds(window);
    // Rounding down keeps points left of or above the surface outside it: with left at 100, x =
    // -0.25 gives 99, where a plain cast would give 100.
    return {window.bounds.left + static_cast<LONG>(std::floor(x)),
            window.bounds.top + static_cast<LONG>(std::floor(y))};
}

void WaylandDriver::OnPointerEnter(std::uint32_t serial, wl_surface* surface, double x, double y) {
    // The protocol accepts a cursor change only with the serial of the latest enter, so SetCursor
    // needs this one.
    m_pointerSerial = serial;
    m_pointerBox = FindBox(surface);
    if (m_pointerBox != nullptr) {
        // Button events carry no position; OnPointerButton uses the one kept here.
        m_boxPointer = {static_cast<LONG>(x), static_cast<LONG>(y)};
        SetCursorShape(CursorShape::Arrow);
        // Called outright because SetCursorShape does nothing for an unchanged shape or when no
        // window has the pointer, while a new enter leaves the cursor undefined until it is set.
        SetCursor();
    }
    m_pointerWindow = FindBySurface(surface);
    if (m_pointerWindow == nullptr)
        return;
    SetCursor();
    // Kept for the button and wheel events, which come without coordinates. The local copy is
    // captured by value, so the events handed below keep this position even if the pointer moves
    // on.
    m_pointerAt = ToScreen(*m_pointerWindow, x, y);
    const POINT at = m_pointerAt;
    // The exchange clears the flag, so an owed release is handed once, and before the move. If the
    // surface is no known window, the method has returned above and the release stays owed.
    if (std::exchange(m_releaseOwed, false))
        Hand([at] { host::MouseButtonEvent(host::MouseButton::Left, false, at); });
    Hand([at] { host::MouseMove(at); });
}

void WaylandDriver::OnPointerLeave(wl_surface* surface) {
    if (m_pointerBox != nullptr && m_pointerBox->window.surface == surface)
        m_pointerBox = nullptr;
    // A leave for a surface other than the current window's changes nothing.
    if (m_pointerWindow == nullptr || m_pointerWindow->surface != surface)
        return;
    m_pointerWindow = nullptr;
    Hand([] { host::MouseLeftAll(); });
}

void WaylandDriver::OnPointerMotion(double x, double y) {
    if (m_pointerBox != nullptr) {
        m_boxPointer = {static_cast<LONG>(x), static_cast<LONG>(y)};
        // A button value of 0 means motion; OnPointerButton passes 1 for a press and -1 for a
        // release.
        OnBoxPointer(*m_pointerBox, x, y, 0);
        return;
    }
    if (m_pointerWindow == nullptr)
        return;
    const POINT at = m_pointerAt = ToScreen(*m_pointerWindow, x, y);
    Hand([at] { host::MouseMove(at); });
}

void WaylandDriver::OnPointerButton(std::uint32_t serial, std::uint32_t button, bool down) {
    if (m_pointerBox != nullptr) {
        // Here a release updates the serial too, whereas for windows a press alone does.
        m_inputSerial = serial;
        if (button == BTN_LEFT)
            OnBoxPointer(*m_pointerBox, m_boxPointer.x, m_boxPointer.y, down ? 1 : -1);
        return;
    }
    if (m_pointerWindow == nullptr)
        return;
    // Requests such as an interactive move or a popup grab must name the input event that caused
    // them. A key press renews the grab serial too, but not the press serial.
    if (down) {
        m_pressSerial = serial;
        m_inputSerial = serial;
        m_grabSerial = serial;
    }
    // The compositor may ignore a minimise: a window the user clicks is plainly not minimised.
    if (down && m_pointerWindow->show == ShowState::Minimized) {
        // Set before the event is handed, so that a second click does not report the change again.
        m_pointerWindow->show = ShowState::Normal;
        Hand(
            [hwnd = m_pointerWindow->hwnd] { host::StateChangedOutside(hwnd, ShowState::Normal); });
    }
    struct ButtonPair {
        std::uint32_t code;
        host::MouseButton button;
    };
    static constexpr ButtonPair kButtons[] = {{BTN_LEFT, host::MouseButton::Left},
                                              {BTN_RIGHT, host::MouseButton::Right},
                                              {BTN_MIDDLE, host::MouseButton::Middle}};
    // A button outside the table matches no pair and is not handed on.
    for (const ButtonPair& pair : kButtons)
        if (pair.code == button)
            Hand(
                [b = pair.button, down, at = m_pointerAt] { host::MouseButtonEvent(b, down, at); });
}

void WaylandDriver::OnPointerAxis(double value) {
    if (m_pointerWindow == nullptr)
        return;
    // Down the page is a positive axis value and a negative wheel delta.
    const int delta = static_cast<int>(std::lround(-value / kAxisPerClick * kWheelDelta));
    // One click down, 10 units, gives -120, and 15 units give -180. A tiny movement such as 0.04
    // comes to -0.48, rounds to 0 and is not sent.
    if (delta != 0)
        Hand([delta, at = m_pointerAt] { host::MouseWheel(delta, at); });
}

void WaylandDriver::SetCursorShape(CursorShape shape) {
    if (shape == m_cursorShape)
        return;
    // Remembered even when no window has the pointer; the next OnPointerEnter on a window applies
    // it.
    m_cursorShape = shape;
    if (m_pointerWindow != nullptr)
        SetCursor();
}

void WaylandDriver::SetCursor() {
    if (m_pointer == nullptr)
        return;
    // The theme is loaded at first use and kept, at the scale of that moment. After a failed load
    // the next call tries again.
    if (m_cursorTheme == nullptr) {
        const char* size = std::getenv("XCURSOR_SIZE");
        const int pixels = (size != nullptr && std::atoi(size) > 0 ? std::atoi(size) : kCursorSize);
        // With no size set and a scale of 2 this asks for 48 pixels. A null theme name stands for
        // the default theme.
        m_cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels * m_scale, m_shm);
        // Tested apart from the theme, so that a repeated load does not make a second surface.
        if (m_cursorSurface == nullptr)
            m_cursorSurface = wl_compositor_create_surface(m_compositor);
    }
    if (m_cursorTheme == nullptr)
        return;
    const auto* names =
        std::find_if(std::begin(kCursorNames), std::end(kCursorNames),
                     [this](const CursorNames& c) { return c.shape == m_cursorShape; });
    wl_cursor* cursor = nullptr;
    // The first name the theme knows wins; the rest are then skipped.
    for (const char* name : names->names)
        if (name != nullptr && cursor == nullptr)
            cursor = wl_cursor_theme_get_cursor(m_cursorTheme, name);
    if (cursor == nullptr)
        cursor = wl_cursor_theme_get_cursor(m_cursorTheme, "left_ptr");
    if (cursor == nullptr || cursor->image_count == 0)
        return;
    // The first picture alone is used, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    // The buffer belongs to the cursor theme and must not be destroyed here.
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr)
        return;
    // A theme without pictures at our scale gives smaller ones: those are shown at scale 1.
    const int scale = image->width % m_scale == 0 && image->height % m_scale == 0 &&
                              static_cast<int>(image->width) >= kCursorSize * m_scale / 2
                          ? m_scale
                          : 1;
    // For example, at scale 2 a 48x48 picture passes the test and is shown at scale 2, while a
    // 20x20 one is below 24 and is shown at scale 1.
    wl_surface_attach(m_cursorSurface, buffer, 0, 0);
    // The request exists from version 3 of the surface interface; sending it to an older
    // compositor is a protocol error.
    if (m_compositorVersion >= 3)
        wl_surface_set_buffer_scale(m_cursorSurface, scale);
    wl_surface_damage(m_cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(m_cursorSurface);
    // The hotspot is given in surface units, not buffer pixels: 8 pixels at scale 2 become 4.
    wl_pointer_set_cursor(m_pointer, m_pointerSerial, m_cursorSurface,
                          static_cast<int32_t>(image->hotspot_x) / scale,
                          static_cast<int32_t>(image->hotspot_y) / scale);
    // Requests wait in the client's buffer until flushed; this shows the new cursor without
    // waiting for the next flush elsewhere.
    wl_display_flush(m_display);
}

void WaylandDriver::OnKeyboardEnter(std::uint32_t serial, wl_surface* surface) {
    m_inputSerial = serial;
    m_keyboardBox = FindBox(surface);
    m_keyboardWindow = FindBySurface(surface);
    // ReportFocus reads m_keyboardWindow when it runs, not a value captured here.
    Hand([this] { ReportFocus(); });
}

void WaylandDriver::OnKeyboardLeave(wl_surface* surface) {
    if (m_keyboardBox != nullptr && m_keyboardBox->window.surface == surface)
        m_keyboardBox = nullptr;
    if (m_keyboardWindow != nullptr && m_keyboardWindow->surface != surface)
        return;
    m_keyboardWindow = nullptr;
    Hand([this] { ReportFocus(); });
    // The release of the repeating key will not reach us, so RepeatDue would otherwise go on
    // pressing it.
    m_repeatKey = 0;
    // Keys held when the keyboard went elsewhere are released there, unseen by us.
    for (WPARAM key : std::exchange(m_keysDown, {}))
        Hand([key] { host::Key(key, false); });
}

void WaylandDriver::ReportFocus() {
    // While a menu is open the compositor's popup grab decides; its end is reported then.
    for (auto& [hwnd, window] : m_windows)
        if (window->role == Role::Menu && window->popup != nullptr &&
            (m_keyboardWindow == nullptr || m_keyboardWindow->role != Role::Menu))
            return;
    // A compositor may take the keyboard away and give it back at once (sway does so for a new
    // keymap): only a change is news.
    const HWND focus = m_keyboardWindow != nullptr ? m_keyboardWindow->hwnd : nullptr;
    // A window that an open dialog disables takes no input: as the system does, the keyboard goes
    // on to that dialog. A compositor may raise a window it activates, or only mark it (sway):
    // the dialog is shown anew, and so above the window and with the keyboard.
    if (focus != nullptr) {
        const std::optional<WindowDesc> desc = host::DescribeWindow(focus);
        // A message box comes before a modal dialog. Returning here leaves m_focusReported as it
        // was, since the disabled window did not get the focus.
        if (desc && !desc->enabled && RaiseBoxOf(focus))
            return;
        WlWindow* dialog = desc && !desc->enabled ? ModalDialogOf(focus) : nullptr;
        if (const auto dialogDesc = dialog ? host::DescribeWindow(dialog->hwnd) : std::nullopt) {
            // Hiding first makes the surface be shown as new, which is what puts it above.
            HideSurface(*dialog);
            ShowSurface(*dialog, *dialogDesc);
            return;
        }
    }
    // Stores the new focus and compares it with the old in one step, so the same window twice in a
    // row is reported once.
    if (focus == std::exchange(m_focusReported, focus))
        return;
    host::FocusChangedOutside(focus);
}

void WaylandDriver::OnKey(std::uint32_t serial, std::uint32_t key, bool down) {
    m_inputSerial = serial;
    if (down)
        m_grabSerial = serial;
    // 0 when the key has no virtual key; it may still type text.
    const WPARAM virtualKey = m_keyboard.VirtualKey(key);
    if (m_keyboardBox != nullptr) {
        if (down)
            OnBoxKey(*m_keyboardBox, virtualKey);
        // The box takes releases too, without acting on them.
        return;
    }
    // Holds what the host believes is down, for OnModifiers to compare with and OnKeyboardLeave to
    // release.
    if (virtualKey != 0) {
        if (down)
            m_keysDown.insert(virtualKey);
        else
            m_keysDown.erase(virtualKey);
    }
    if (!down) {
        HandKey(virtualKey, false, {});
        // Releasing another key leaves the repeat alone: hold A, then B, and letting go of A keeps
        // B repeating.
        if (key == m_repeatKey)
            m_repeatKey = 0;
        return;
    }
    // Press moves the compose sequence on, so it is called once for each press and not for
    // releases.
    HandKey(virtualKey, true, m_keyboard.Press(key));
    if (m_repeatRate > 0 && m_keyboard.Repeats(key)) {
        m_repeatKey = key;
        m_repeatDueMs = NowMs() + static_cast<std::uint64_t>(m_repeatDelay);
    } else {
        // A press that does not repeat also ends the repeat of the key held before it.
        m_repeatKey = 0;
    }
}

void WaylandDriver::OnModifiers(std::uint32_t depressed, std::uint32_t latched,
                                std::uint32_t locked, std::uint32_t group) {
    // Must come first, as ModifierActive below reads the state set here.
    m_keyboard.UpdateModifiers(depressed, latched, locked, group);
    // The core knows modifiers by their keys: a modifier the compositor sets without a key (held
    // when the keyboard came to us, or from a virtual keyboard) is told as its key.
    for (const WPARAM key : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
        const bool active = m_keyboard.ModifierActive(key);
        // Agreement means the key event has told it already. If Shift was held on entry, it is
        // active but not in the set, so a press is handed and recorded; its later release then
        // matches again.
        if (active == (m_keysDown.count(key) != 0))
            continue;
        Hand([key, active] { host::Key(key, active); });
        if (active)
            m_keysDown.insert(key);
        else
            m_keysDown.erase(key);
    }
}

// A key and the characters it types are one event: the characters go to the window that has the
// focus when the key comes, as a message loop's translation sends them, even where the key moves
// the focus (Enter in a menu closes it, and types nothing into the field beneath).
void WaylandDriver::HandKey(WPARAM virtualKey, bool down, const std::string& text) {
    // The text is converted now and travels with the key in one function, so no other event can
    // come between them.
    Hand([virtualKey, down, units = FromUtf8(text)] {
        // A key without a virtual key still delivers its characters.
        if (virtualKey != 0)
            host::Key(virtualKey, down);
        for (char16_t unit : units)
            host::Char(unit);
    });
}

void WaylandDriver::TypeText(const std::string& text) {
    // Each UTF-16 unit is an event of its own, so a character beyond the basic plane arrives as
    // two.
    for (char16_t unit : FromUtf8(text))
        Hand([unit] { host::Char(unit); });
}

void WaylandDriver::OnRepeatInfo(int rate, int delay) {
    // A rate of 0 turns repeat off, and OnKey and RepeatDue both test for it; a negative value is
    // treated the same.
    m_repeatRate = std::max(rate, 0);
    m_repeatDelay = std::max(delay, 0);
}

// Hands at most one repeat per call, and none before the due time.
void WaylandDriver::RepeatDue() {
    if (m_repeatKey == 0 || m_repeatRate <= 0 || NowMs() < m_repeatDueMs)
        return;
    const std::uint32_t key = m_repeatKey;
    HandKey(m_keyboard.VirtualKey(key), true, m_keyboard.Press(key));
    // Counted from now, not from the missed due time, so a late call brings no burst. A rate of 25
    // per second gives 40 ms, and 30 gives 33 by whole division.
    m_repeatDueMs = NowMs() + static_cast<std::uint64_t>(1000 / m_repeatRate);
}

} // namespace win32::wayland
