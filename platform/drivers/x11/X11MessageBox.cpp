// The x11 driver's message boxes: a small modal window drawn with cairo and pango.
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11Driver.h"
#include "platform/drivers/x11/X11Util.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>

#if __has_include(<pango/pangocairo.h>)
#include <cairo-xlib.h>
#include <pango/pangocairo.h>
// Shows a modal message box and returns the id of the button that answered it. With pango present,
// the text is measured first, a window of exactly that size is created, and a private event loop
// runs until an answer is set. Painting and mouse hit-testing both use the rectangles computed by
// the measuring step, so they agree on where the buttons are. Events for other windows are handed
// back to the driver while the box is open. Without pango, the message is printed and the first
// button is taken as the answer.
#define VELLORA_X11_DRAWN_MESSAGE_BOX 1
#endif

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace win32::x11 {
namespace {

struct BoxButton {
    const char* label;
    int result;
};

// The low four bits of type choose the button set, so icon flags do not disturb it: MB_YESNO |
// MB_ICONQUESTION still gives the yes and no pair. Order matters: the first button gets the
// initial focus and the default colour, and it is the answer in the build without pango. The list
// is never empty, which callers rely on.
std::vector<BoxButton> ButtonsFor(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {{"确定", IDOK}, {"取消", IDCANCEL}};
    case MB_YESNO:
        return {{"是", IDYES}, {"否", IDNO}};
    default:
        return {{"确定", IDOK}};
    }
}

} // namespace

#ifndef VELLORA_X11_DRAWN_MESSAGE_BOX

int X11Driver::MessageBox(HWND, const std::u16string& text, const std::u16string& caption,
                          UINT type) {
    // Built without pango: the message still reaches the user, on standard error.
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    // Nobody can choose here, so the first button answers: IDYES for MB_YESNO, otherwise IDOK.
    return ButtonsFor(type).front().result;
}

#else

namespace {

// What Escape and the close request answer: the cancelling button, or the only one.
int CancelResult(UINT type) {
    // These cases must follow the sets in ButtonsFor, so that the answer always belongs to a
    // button on show.
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

constexpr int kCaptionHeight = 32;
constexpr int kPadding = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kTextWidth = 300;
constexpr int kFontPixels = 14;

// Positions are in pixels relative to the box window. The entries of buttons have the same order
// as the list from ButtonsFor, and the two are matched by index.
struct Layout {
    int width = 0;
    int height = 0;
    int textX = 0;
    int textY = 0;
    std::vector<RECT> buttons;
};

// The caller owns the returned layout and must release it with g_object_unref. Measure and Draw
// both build their text here, so what is measured has the same font as what is painted.
PangoLayout* MakeText(cairo_t* cr, const std::string& text, bool bold) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("微软雅黑, Sans");
    // An absolute size is in device units, so the text stays 14 pixels high whatever the screen's
    // resolution setting, and the fixed box dimensions keep fitting it.
    pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
    if (bold)
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    // The layout has taken its own copy of the description, so this one can be released.
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

bool HasIcon(UINT type) {
    return (type & 0xF0) != 0;
}

// Runs before the window exists, because the window's size depends on the result. The 1x1 image
// surface only supplies a cairo context for pango to measure with; nothing is painted on it.
Layout Measure(const std::string& text, UINT type, std::size_t buttonCount) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* body = MakeText(cr, text, false);
    // Width and wrap mode must match those of the body text in Draw, or the painted lines would
    // break differently from the measured ones.
    pango_layout_set_width(body, kTextWidth * PANGO_SCALE);
    pango_layout_set_wrap(body, PANGO_WRAP_WORD_CHAR);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(body, &textWidth, &textHeight);
    g_object_unref(body);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    Layout layout;
    // Text starts at 16 without an icon, and at 16 + 32 + 16 = 64 with one.
    layout.textX = kPadding + (HasIcon(type) ? kIconSize + kPadding : 0);
    layout.textY = kCaptionHeight + kPadding;
    // The last button has no gap after it: two buttons take 2 * 90 - 10 = 170 pixels.
    const int buttonsWidth =
        static_cast<int>(buttonCount) * (kButtonWidth + kButtonGap) - kButtonGap;
    // The widest of text, button row and a 240 minimum wins. With an icon, 300 pixels of text and
    // two buttons, that is max(380, 202, 240) = 380.
    layout.width =
        std::max({layout.textX + textWidth + kPadding, buttonsWidth + 2 * kPadding, 240});
    // A single line of text is lower than the icon, so the icon's height keeps the buttons from
    // overlapping it.
    const int bodyHeight = std::max(textHeight, HasIcon(type) ? kIconSize : 0);
    const int buttonTop = layout.textY + bodyHeight + kPadding;
    layout.height = buttonTop + kButtonHeight + kPadding;
    // The row is aligned to the right edge: at width 380 with two buttons it starts at 380 - 16 -
    // 170 = 194, and the second button at 284.
    int x = layout.width - kPadding - buttonsWidth;
    for (std::size_t i = 0; i < buttonCount; ++i) {
        layout.buttons.push_back({x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
    return layout;
}

// x and y are the top left corner of the icon's square. The blue "i" set up first serves each icon
// value not tested below, and the question mark keeps its blue.
void DrawIcon(cairo_t* cr, UINT type, double x, double y) {
    const UINT icon = type & 0xF0;
    double r = 0.1;
    double g = 0.45;
    double b = 0.85;
    const char* glyph = "i";
    if (icon == MB_ICONERROR) {
        r = 0.85, g = 0.2, b = 0.2, glyph = "×";
    } else if (icon == MB_ICONWARNING) {
        r = 0.93, g = 0.61, b = 0.16, glyph = "!";
    } else if (icon == MB_ICONQUESTION) {
        glyph = "?";
    }
    cairo_set_source_rgb(cr, r, g, b);
    cairo_arc(cr, x + kIconSize / 2.0, y + kIconSize / 2.0, kIconSize / 2.0, 0, 2 * M_PI);
    cairo_fill(cr);
    PangoLayout* layout = MakeText(cr, glyph, true);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, x + (kIconSize - w) / 2.0, y + (kIconSize - h) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Repaints the whole box, back to front, on each call, so no earlier state has to be erased.
// focused and hot are button indexes, and a hot of -1 means that the pointer is over no button.
void Draw(cairo_t* cr, const Layout& layout, const std::string& caption, const std::string& text,
          UINT type, const std::vector<BoxButton>& buttons, int focused, int hot) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_rectangle(cr, 0, 0, layout.width, kCaptionHeight);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.82, 0.82, 0.82);
    cairo_set_line_width(cr, 1);
    // The half-pixel offset centres the one-pixel line on a pixel row or column; on whole
    // coordinates it would blur across two.
    cairo_rectangle(cr, 0.5, 0.5, layout.width - 1, layout.height - 1);
    cairo_stroke(cr);

    PangoLayout* title = MakeText(cr, caption, false);
    // The caption takes no part in Measure, so a long one is cut with an ellipsis instead of
    // widening the box.
    pango_layout_set_width(title, (layout.width - 2 * kPadding) * PANGO_SCALE);
    pango_layout_set_ellipsize(title, PANGO_ELLIPSIZE_END);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(title, &w, &h);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_move_to(cr, kPadding, (kCaptionHeight - h) / 2.0);
    pango_cairo_show_layout(cr, title);
    g_object_unref(title);

    if (HasIcon(type))
        DrawIcon(cr, type, kPadding, layout.textY);
    PangoLayout* body = MakeText(cr, text, false);
    pango_layout_set_width(body, kTextWidth * PANGO_SCALE);
    pango_layout_set_wrap(body, PANGO_WRAP_WORD_CHAR);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, layout.textX, layout.textY);
    pango_cairo_show_layout(cr, body);
    g_object_unref(body);

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        // Colour depends on the button's place in the list, not on the focus; only the outline
        // below follows the keyboard.
        const bool first = i == 0;
        const bool isHot = static_cast<int>(i) == hot;
        // The colours of the program's own buttons: green for the default, orange otherwise.
        if (first)
            cairo_set_source_rgb(cr, isHot ? 0.07 : 0.10, isHot ? 0.59 : 0.68, isHot ? 0.07 : 0.10);
        else
            cairo_set_source_rgb(cr, isHot ? 0.97 : 0.93, isHot ? 0.68 : 0.61, isHot ? 0.27 : 0.16);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
        if (static_cast<int>(i) == focused) {
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1,
                            r.bottom - r.top - 1);
            cairo_stroke(cr);
        }
        PangoLayout* label = MakeText(cr, buttons[i].label, false);
        pango_layout_get_pixel_size(label, &w, &h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, r.left + (r.right - r.left - w) / 2.0,
                      r.top + (r.bottom - r.top - h) / 2.0);
        pango_cairo_show_layout(cr, label);
        g_object_unref(label);
    }
}

// Right and bottom edges are exclusive: a button from 194 to 274 contains 194 but not 274. Gaps
// and everything outside the buttons give -1.
int ButtonAt(const Layout& layout, int x, int y) {
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// Blocks until the box is answered. The owner may be null, and then the box is centred on a
// monitor and has no transient-for hint.
int X11Driver::MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                          UINT type) {
    const std::string textUtf8 = ToUtf8(text);
    const std::string captionUtf8 = ToUtf8(caption);
    const std::vector<BoxButton> buttons = ButtonsFor(type);
    const Layout layout = Measure(textUtf8, type, buttons.size());

    // Centred on the owner, or on the work area of the primary monitor.
    RECT around{};
    XWindow* ownerWindow = owner ? Find(owner) : nullptr;
    if (ownerWindow && ownerWindow->mapped) {
        around = ownerWindow->bounds;
    } else {
        auto monitors = Monitors();
        auto primary = std::find_if(monitors.begin(), monitors.end(),
                                    [](const MonitorDesc& m) { return m.primary; });
        // Without a monitor marked primary the first one is used, so the list must hold at least
        // one.
        around = primary != monitors.end() ? primary->work : monitors.front().work;
    }
    // On a work area from 0 to 1920, a box 380 wide starts at (0 + 1920 - 380) / 2 = 770.
    const int x = (around.left + around.right - layout.width) / 2;
    const int y = (around.top + around.bottom - layout.height) / 2;

    XSetWindowAttributes attributes{};
    // The loop below depends on these: StructureNotifyMask brings MapNotify, and LeaveWindowMask
    // lets the highlight go out when the pointer leaves. ClientMessage needs no mask.
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask | LeaveWindowMask;
    attributes.background_pixel = WhitePixel(m_display, m_screen);
    const Window box =
        XCreateWindow(m_display, m_root, x, y, static_cast<unsigned>(layout.width),
                      static_cast<unsigned>(layout.height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    XStoreName(m_display, box, captionUtf8.c_str());
    XChangeProperty(m_display, box, m_atoms->netWmName, m_atoms->utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(captionUtf8.data()),
                    static_cast<int>(captionUtf8.size()));
    SetClassHint(box);
    // Announcing this protocol makes the window manager send a message on a close request, which
    // the loop turns into the cancelling answer, instead of cutting the client's connection.
    Atom protocols[] = {m_atoms->wmDeleteWindow};
    XSetWMProtocols(m_display, box, protocols, 1);
    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
    size.x = x;
    size.y = y;
    // Equal minimum and maximum fix the size; the layout and the cairo surface are made once and
    // never resized.
    size.min_width = size.max_width = layout.width;
    size.min_height = size.max_height = layout.height;
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(m_display, box, &size);
    // Xlib takes 32-bit property data as an array of longs, even where a long has 64 bits; the 5
    // below counts elements, not bytes.
    const unsigned long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(m_display, box, m_atoms->motifWmHints, m_atoms->motifWmHints, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
    const Atom dialogType = m_atoms->typeDialog;
    XChangeProperty(m_display, box, m_atoms->netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    // Above everything: the program's own windows may sit in the topmost band.
    const Atom states[] = {m_atoms->stateModal, m_atoms->stateAbove};
    // Written directly because the window is not mapped yet: a manager reads the initial state
    // when the window is mapped, and later changes have to be requested by message.
    XChangeProperty(m_display, box, m_atoms->netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
    if (ownerWindow)
        XSetTransientForHint(m_display, box, ownerWindow->window);
    // An event handled during the loop can open another box, so the previous one is kept and put
    // back at the end.
    const XId outerBox = std::exchange(m_messageBox, box);
    XMapRaised(m_display, box);

    cairo_surface_t* surface = cairo_xlib_surface_create(
        m_display, box, DefaultVisual(m_display, m_screen), layout.width, layout.height);
    // The loop runs while result is 0, which works because the button ids are all nonzero. pressed
    // holds the button on which the mouse went down, or -1.
    int focused = 0;
    int hot = -1;
    int pressed = -1;
    int result = 0;
    auto redraw = [&] {
        cairo_t* cr = cairo_create(surface);
        Draw(cr, layout, captionUtf8, textUtf8, type, buttons, focused, hot);
        cairo_destroy(cr);
        // Cairo's pending drawing must reach Xlib before XFlush can send it to the server.
        cairo_surface_flush(surface);
        XFlush(m_display);
    };

    while (result == 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // The driver goes on receiving the events of its other windows; only the box's own events
        // are interpreted below.
        if (event.xany.window != box) {
            HandleEventWhileModal(event);
            continue;
        }
        switch (event.type) {
        case MapNotify:
            // Waits for MapNotify because the server rejects setting the focus to a window that is
            // not viewable.
            XSetInputFocus(m_display, box, RevertToParent, CurrentTime);
            break;
        case Expose:
            // count tells how many Expose events are still to follow, so a series of them causes
            // one repaint, at the last.
            if (event.xexpose.count == 0)
                redraw();
            break;
        case MotionNotify:
        case LeaveNotify: {
            // Both event types share this code, but only a motion event's coordinates are read;
            // leaving always means no button.
            const int now =
                event.type == LeaveNotify ? -1 : ButtonAt(layout, event.xmotion.x, event.xmotion.y);
            if (now != hot) {
                hot = now;
                redraw();
            }
            break;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1)
                pressed = ButtonAt(layout, event.xbutton.x, event.xbutton.y);
            break;
        case ButtonRelease:
            // A click counts only if press and release hit the same button, so dragging off it
            // before letting go cancels.
            if (event.xbutton.button == Button1 && pressed >= 0 &&
                ButtonAt(layout, event.xbutton.x, event.xbutton.y) == pressed)
                result = buttons[static_cast<std::size_t>(pressed)].result;
            // Reset on the release of any mouse button, not only the first.
            pressed = -1;
            break;
        case KeyPress: {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter || key == XK_space) {
                result = buttons[static_cast<std::size_t>(focused)].result;
            } else if (key == XK_Escape) {
                result = CancelResult(type);
            } else if (key == XK_Tab || key == XK_Right || key == XK_Left ||
                       key == XK_ISO_Left_Tab) {
                const int step = (key == XK_Left || key == XK_ISO_Left_Tab) ? -1 : 1;
                const int count = static_cast<int>(buttons.size());
                // Adding count keeps the left operand of % from going negative: from button 0 of
                // 2, a step of -1 gives (0 - 1 + 2) % 2 = 1. A single button stays focused.
                focused = (focused + step + count) % count;
                redraw();
            }
            break;
        }
        case ClientMessage:
            if (event.xclient.message_type == m_atoms->wmProtocols &&
                static_cast<XId>(event.xclient.data.l[0]) == m_atoms->wmDeleteWindow)
                result = CancelResult(type);
            break;
        default:
            break;
        }
    }
    // The surface draws on the window, so it is released before the window is destroyed.
    cairo_surface_destroy(surface);
    m_messageBox = outerBox;
    XDestroyWindow(m_display, box);
    // Waits until the server has processed the destruction, before the owner is activated again.
    XSync(m_display, False);
    // The owner is looked up again because events handled during the loop may have removed it; the
    // old pointer is only tested here, not followed.
    if (ownerWindow && Find(owner))
        Activated(owner);
    return result;
}

#endif

} // namespace win32::x11
