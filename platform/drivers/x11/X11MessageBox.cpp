// The x11 driver's message boxes: small windows drawn with cairo and pango, open beside the
// program's loop.
#include "platform/drivers/x11/X11MessageBox.h"
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11Util.h"

#include "platform/core/Translation.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>

#if __has_include(<pango/pangocairo.h>)
#include <cairo.h>
#include <pango/pangocairo.h>
// Defined only when the pango header can be included. It selects the drawn boxes below; without
// it, Open prints the message and answers it at once.
#define VELLORA_X11_DRAWN_MESSAGE_BOX 1
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace win32::x11 {
namespace {

using drivers::BoxButton;
using drivers::ButtonAt;
using drivers::ButtonsFor;
using drivers::CancelResult;
using drivers::Draw;
using drivers::Measure;

} // namespace

// Members are initialised in the order the class declares them, so m_screen must be declared
// before m_root, which is computed from it. The atoms are kept by address and must outlive this
// object.
MessageBoxes::MessageBoxes(Display* display, const Atoms& atoms, const ScreenScale& scale,
                           MessageBoxOwners& owners)
    : m_display(display), m_atoms(&atoms), m_scale(scale), m_owners(owners),
      m_screen(DefaultScreen(display)), m_root(RootWindow(display, m_screen)) {}

// The entries and their window ids stay in the map; only the server's windows go. Boxes that ended
// have the id 0 and are passed over.
void MessageBoxes::DestroyWindows() {
    for (const auto& [number, box] : m_messageBoxes)
        if (box.window != 0)
            XDestroyWindow(m_display, box.window);
}

// Empty both for a box still open and for an unknown number. A result is handed out once, because
// the entry is erased with it.
std::optional<int> MessageBoxes::Ended(int number) {
    const auto it = m_messageBoxes.find(number);
    if (it == m_messageBoxes.end() || !it->second.result)
        return std::nullopt;
    // Copied first: erasing the entry invalidates the iterator.
    const int result = *it->second.result;
    m_messageBoxes.erase(it);
    return result;
}

// Ends the box as if it had been cancelled. A box that already has a result keeps it, and the
// entry stays until Ended collects it.
void MessageBoxes::Close(int number) {
    const auto it = m_messageBoxes.find(number);
    if (it != m_messageBoxes.end() && !it->second.result)
        EndMessageBox(it->second, CancelResult(it->second.type));
}

// Ended boxes stay in the map with window 0 until collected, so 0 is ruled out before the search.
bool MessageBoxes::IsMessageBox(XId window) const {
    return window != 0 &&
           std::any_of(m_messageBoxes.begin(), m_messageBoxes.end(),
                       [window](auto& entry) { return entry.second.window == window; });
}

#ifndef VELLORA_X11_DRAWN_MESSAGE_BOX

int MessageBoxes::Open(HWND owner, const std::u16string& text, const std::u16string& caption,
                       UINT type) {
    // Built without pango: the message still reaches the user, on standard error.
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    // The box gets the result of its first button right away, so the caller's next Ended with this
    // number returns it and nobody waits for a window.
    XMessageBox& box = m_messageBoxes[++m_lastMessageBox];
    box.owner = owner;
    box.type = type;
    box.result = ButtonsFor(type).front().result;
    return m_lastMessageBox;
}

bool MessageBoxes::OnEvent(const XEvent&) {
    return false;
}

// Only records the result. Close doesn't get this far here, since Open has already answered each
// box.
void MessageBoxes::EndMessageBox(XMessageBox& box, int result) {
    box.result = result;
}

void MessageBoxes::DrawMessageBox(const XMessageBox&) {}

void MessageBoxes::RaiseAll() {}

bool MessageBoxes::RaiseNewest() {
    return false;
}

#else

namespace {

// Centred on the owner, or on the work area of the primary monitor.
RECT PlaceAround(const RECT& around, int width, int height) {
    // For an owner from 0 to 1000 and a width of 300, x is (0 + 1000 - 300) / 2 = 350, and the box
    // ends at 650. A box wider than the owner sticks out equally on both sides: 600 around 100 to
    // 500 runs from 0 to 600.
    const LONG x = (around.left + around.right - width) / 2;
    const LONG y = (around.top + around.bottom - height) / 2;
    return {x, y, x + width, y + height};
}

} // namespace

// A dialog of a fixed size at its place, with its caption, that closes through the manager and
// stays above everything.
void MessageBoxes::SetMessageBoxProperties(const XMessageBox& box, const RECT& place) {
    // The same UTF-8 bytes go into both properties, so a manager that reads only the older WM_NAME
    // finds the caption too.
    for (XId property : {m_atoms->netWmName, static_cast<XId>(XA_WM_NAME)})
        XChangeProperty(m_display, box.window, property, m_atoms->utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(box.caption.data()),
                        static_cast<int>(box.caption.size()));
    m_owners.SetClassHint(box.window);
    // With this protocol announced, closing the box through the manager arrives as a client
    // message, which OnEvent turns into the cancel result, instead of cutting the program's
    // connection.
    Atom protocols[] = {m_atoms->wmDeleteWindow};
    XSetWMProtocols(m_display, box.window, protocols, 1);
    XSizeHints size{};
    // Equal minimum and maximum sizes keep the box from being resized. The position flags ask the
    // manager to keep the computed place, and static gravity makes that place refer to the
    // contents and not to a frame around them.
    size.flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
    size.x = place.left;
    size.y = place.top;
    size.min_width = size.max_width = place.right - place.left;
    size.min_height = size.max_height = place.bottom - place.top;
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(m_display, box.window, &size);
    // Xlib takes properties of format 32 as arrays of long, even where a long has 64 bits, so the
    // element type matters here.
    const unsigned long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(m_display, box.window, m_atoms->motifWmHints, m_atoms->motifWmHints, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
    const Atom dialogType = m_atoms->typeDialog;
    XChangeProperty(m_display, box.window, m_atoms->netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    // Above everything: the program's own windows may sit in the topmost band.
    const Atom states[] = {m_atoms->stateModal, m_atoms->stateAbove};
    // Writing the state directly works only before the window is mapped, when the manager reads
    // it; later changes have to be requested by message. Open therefore calls this before
    // XMapRaised.
    XChangeProperty(m_display, box.window, m_atoms->netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
}

// Returns at once with the box's number, or 0 when there is no window. The box then lives on
// events passed to OnEvent, and the caller asks Ended for the answer.
int MessageBoxes::Open(HWND owner, const std::u16string& text, const std::u16string& caption,
                       UINT type) {
    XMessageBox box;
    box.owner = owner;
    box.type = type;
    box.text = ToUtf8(text);
    box.caption = ToUtf8(caption);
    // Has to run before the width and height are read below; the number of buttons is part of the
    // layout.
    Measure(box, ButtonsFor(type).size());

    const RECT around = m_owners.PlaceAround(owner);
    const XId ownerWindow = owner ? m_owners.OwnerWindow(owner) : 0;
    // Laid out in units, shown at the desktop's scale.
    const int width = box.width * m_scale.factor;
    const int height = box.height * m_scale.factor;
    const RECT place = PlaceAround(around, width, height);

    XSetWindowAttributes attributes{};
    // The handlers in OnEvent depend on this mask: structure events bring the MapNotify that takes
    // the focus, exposure brings the first drawing, and leaving puts out the lit button.
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask | LeaveWindowMask;
    attributes.background_pixel = WhitePixel(m_display, m_screen);
    box.window =
        XCreateWindow(m_display, m_root, place.left, place.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWEventMask | CWBackPixel, &attributes);
    if (box.window == 0)
        return 0;
    SetMessageBoxProperties(box, place);
    // Set before mapping, so the manager knows the owner when it first places the box.
    if (ownerWindow)
        XSetTransientForHint(m_display, box.window, ownerWindow);
    XMapRaised(m_display, box.window);
    XFlush(m_display);
    // OnEvent finds a box through this map, so the entry must be there before the loop passes on
    // the window's MapNotify and Expose.
    m_messageBoxes[++m_lastMessageBox] = std::move(box);
    return m_lastMessageBox;
}

// Paints the whole box into memory and copies it over in one go, so no half-drawn state shows.
void MessageBoxes::DrawMessageBox(const XMessageBox& box) {
    const int scale = m_scale.factor;
    const int width = box.width * scale;
    const int height = box.height * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Lets Draw work in units while the surface is in pixels: a box 300 units wide at factor 2 has
    // a surface of 600 pixels, and a line at unit 150 lands on pixel 300.
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* cr = cairo_create(surface);
    Draw(cr, box);
    cairo_destroy(cr);
    // The pixels are read directly from here on, so cairo must first finish any drawing still
    // pending.
    cairo_surface_flush(surface);
    // Wraps the surface's pixels without copying them, so the surface has to outlive the image;
    // cairo's stride is passed because its rows may be padded.
    XImage* image = XCreateImage(m_display, DefaultVisual(m_display, m_screen),
                                 static_cast<unsigned>(DefaultDepth(m_display, m_screen)), ZPixmap,
                                 0, reinterpret_cast<char*>(cairo_image_surface_get_data(surface)),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                 cairo_image_surface_get_stride(surface));
    if (image != nullptr) {
        image->byte_order = LSBFirst; // cairo's pixels are native 32-bit words
        GC gc = XCreateGC(m_display, box.window, 0, nullptr);
        XPutImage(m_display, box.window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        XFreeGC(m_display, gc);
        // XDestroyImage frees the data it points to, and cairo_surface_destroy frees the same
        // pixels below. Without this line they would be freed twice.
        image->data = nullptr; // the surface's
        XDestroyImage(image);
    }
    cairo_surface_destroy(surface);
    XFlush(m_display);
}

// The entry stays in the map with its result until Ended fetches it. Window 0 marks it as closed,
// so late events, raising and IsMessageBox no longer find it.
void MessageBoxes::EndMessageBox(XMessageBox& box, int result) {
    box.result = result;
    XDestroyWindow(m_display, box.window);
    box.window = 0;
    // Waits until the server has destroyed the window, so that this is done before the focus
    // moves. False keeps the events already queued.
    XSync(m_display, False);
    // The keyboard goes back to the owner, which the box took it from.
    if (box.owner && m_owners.OwnerWindow(box.owner))
        m_owners.ReturnFocus(box.owner);
}

// Returns true for every event on a box's window, even of a type not handled here, so the caller
// can tell it from events on other windows.
bool MessageBoxes::OnEvent(const XEvent& event) {
    const auto it = std::find_if(m_messageBoxes.begin(), m_messageBoxes.end(), [&](auto& entry) {
        return entry.second.window != 0 && entry.second.window == event.xany.window;
    });
    if (it == m_messageBoxes.end())
        return false;
    XMessageBox& box = it->second;
    switch (event.type) {
    case MapNotify:
        // Done on MapNotify and not in Open, because the server refuses the focus to a window that
        // isn't viewable yet.
        XSetInputFocus(m_display, box.window, RevertToParent, CurrentTime);
        break;
    case Expose:
        // The count tells how many Expose events still follow. Each drawing covers the whole box,
        // so one at the last of them is enough.
        if (event.xexpose.count == 0)
            DrawMessageBox(box);
        break;
    case MotionNotify:
    case LeaveNotify:
    case ButtonPress:
    case ButtonRelease:
        OnMessageBoxPointer(box, event);
        break;
    case KeyPress:
        OnMessageBoxKey(box, event);
        break;
    case ClientMessage:
        if (event.xclient.message_type == m_atoms->wmProtocols &&
            static_cast<XId>(event.xclient.data.l[0]) == m_atoms->wmDeleteWindow)
            EndMessageBox(box, CancelResult(box.type));
        break;
    default:
        break;
    }
    return true;
}

// The button under the pointer is lit; a press and release on the same one ends the box.
void MessageBoxes::OnMessageBoxPointer(XMessageBox& box, const XEvent& event) {
    const int scale = m_scale.factor;
    if (event.type == MotionNotify || event.type == LeaveNotify) {
        const int now =
            event.type == LeaveNotify ? -1 : ButtonAt(box, scale, event.xmotion.x, event.xmotion.y);
        // Motion events come in quick succession; the box is redrawn only when the lit button
        // changes, with -1 standing for none.
        if (now != box.hot) {
            box.hot = now;
            DrawMessageBox(box);
        }
    } else if (event.type == ButtonPress) {
        if (event.xbutton.button == Button1)
            box.pressed = ButtonAt(box, scale, event.xbutton.x, event.xbutton.y);
    } else {
        // A release forgets the press whatever comes of it. Pressing button 1 and releasing over
        // button 0 ends nothing, and a later release without a new press finds -1.
        const int pressed = std::exchange(box.pressed, -1);
        if (event.xbutton.button == Button1 && pressed >= 0 &&
            ButtonAt(box, scale, event.xbutton.x, event.xbutton.y) == pressed)
            EndMessageBox(box, ButtonsFor(box.type)[static_cast<std::size_t>(pressed)].result);
    }
}

// Enter and space press the focused button, Escape cancels, Tab and the arrows move the focus.
void MessageBoxes::OnMessageBoxKey(XMessageBox& box, const XEvent& event) {
    // XLookupKeysym takes a pointer to a non-const event, hence the copy.
    XKeyEvent key = event.xkey;
    const KeySym symbol = XLookupKeysym(&key, 0);
    const std::vector<BoxButton> buttons = ButtonsFor(box.type);
    const int count = static_cast<int>(buttons.size());
    if (symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_space) {
        EndMessageBox(box, buttons[static_cast<std::size_t>(box.focused)].result);
    } else if (symbol == XK_Escape) {
        EndMessageBox(box, CancelResult(box.type));
    } else if (symbol == XK_Tab || symbol == XK_Right || symbol == XK_Left ||
               symbol == XK_ISO_Left_Tab) {
        const int step = (symbol == XK_Left || symbol == XK_ISO_Left_Tab) ? -1 : 1;
        // Adding the count keeps the sum from going negative, where % would give a negative index.
        // With three buttons, a step back from 0 gives (0 - 1 + 3) % 3 = 2, and a step on from 2
        // gives 6 % 3 = 0.
        box.focused = (box.focused + step + count) % count;
        DrawMessageBox(box);
    }
}

// Goes through the boxes by rising number, so the newest is raised last and ends on top.
void MessageBoxes::RaiseAll() {
    for (auto& [number, box] : m_messageBoxes)
        if (box.window != 0)
            XRaiseWindow(m_display, box.window);
}

// Searches from the highest number down and skips boxes that ended but weren't collected yet.
// False means that no box is open.
bool MessageBoxes::RaiseNewest() {
    const auto open = std::find_if(m_messageBoxes.rbegin(), m_messageBoxes.rend(),
                                   [](auto& entry) { return entry.second.window != 0; });
    if (open == m_messageBoxes.rend())
        return false;
    const XId box = open->second.window;
    // A running manager decides about stacking and focus, so it is asked through a message to the
    // root window. Without one, the boxes are raised and the focus is set directly.
    if (m_owners.WindowManagerRuns()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = box;
        event.xclient.message_type = m_atoms->netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // on the user's behalf: the click on the owner
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        // Raises the older boxes too, so they all stay above the program's windows with the newest
        // in front.
        RaiseAll();
        XSetInputFocus(m_display, box, RevertToParent, CurrentTime);
    }
    XFlush(m_display);
    return true;
}

#endif

} // namespace win32::x11
