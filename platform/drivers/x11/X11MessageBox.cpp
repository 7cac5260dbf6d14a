// The x11 driver's message boxes: small windows drawn with cairo and pango, open beside the
// program's loop.
#include "platform/drivers/x11/X11Atoms.h"
#include "platform/drivers/x11/X11Driver.h"
#include "platform/drivers/x11/X11SaveDialog.h"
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

struct BoxButton {
    std::string label; // UTF-8, in the user's language
    int result;
};

BoxButton Button(std::u16string_view label, int result) {
    return {ToUtf8(translation::Translate(label)), result};
}

std::vector<BoxButton> ButtonsFor(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {Button(u"确定", IDOK), Button(u"取消", IDCANCEL)};
    case MB_YESNO:
        return {Button(u"是", IDYES), Button(u"否", IDNO)};
    default:
        return {Button(u"确定", IDOK)};
    }
}

// What Escape and the close request answer: the cancelling button, or the only one.
int CancelResult(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

std::optional<int> X11Driver::MessageBoxEnded(int number) {
    const auto it = m_messageBoxes.find(number);
    if (it == m_messageBoxes.end() || !it->second.result)
        return std::nullopt;
    const int result = *it->second.result;
    m_messageBoxes.erase(it);
    return result;
}

void X11Driver::CloseMessageBox(int number) {
    const auto it = m_messageBoxes.find(number);
    if (it != m_messageBoxes.end() && !it->second.result)
        EndMessageBox(it->second, CancelResult(it->second.type));
}

bool X11Driver::IsMessageBox(XId window) const {
    return window != 0 &&
           std::any_of(m_messageBoxes.begin(), m_messageBoxes.end(),
                       [window](auto& entry) { return entry.second.window == window; });
}

#ifndef VELLORA_X11_DRAWN_MESSAGE_BOX

int X11Driver::OpenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                              UINT type) {
    // Built without pango: the message still reaches the user, on standard error.
    std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    XMessageBox& box = m_messageBoxes[++m_lastMessageBox];
    box.owner = owner;
    box.type = type;
    box.result = ButtonsFor(type).front().result;
    return m_lastMessageBox;
}

bool X11Driver::OnMessageBoxEvent(const XEvent&) {
    return false;
}

void X11Driver::EndMessageBox(XMessageBox& box, int result) {
    box.result = result;
}

void X11Driver::DrawMessageBox(const XMessageBox&) {}

void X11Driver::RaiseMessageBoxes() {}

void X11Driver::RaiseModalDialog() {
    m_saveDialog->Raise();
}

#else

namespace {

constexpr int kCaptionHeight = 32;
constexpr int kPadding = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kTextWidth = 300;
constexpr int kFontPixels = 14;

// The boxes' own font map, released when the process ends so that its caches do not read as
// leaks (pango's default map lives in a thread's private data).
PangoFontMap* FontMap() {
    static const std::unique_ptr<PangoFontMap, void (*)(void*)> map{pango_cairo_font_map_new(),
                                                                    g_object_unref};
    return map.get();
}

PangoLayout* MakeText(cairo_t* cr, const std::string& text, bool bold) {
    PangoContext* context = pango_font_map_create_context(FontMap());
    pango_cairo_update_context(cr, context);
    PangoLayout* layout = pango_layout_new(context);
    g_object_unref(context);
    PangoFontDescription* font = pango_font_description_from_string("微软雅黑, Sans");
    pango_font_description_set_absolute_size(font, kFontPixels * PANGO_SCALE);
    if (bold)
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    // A name broken at the line end gets no hyphen that is not in it.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

bool HasIcon(UINT type) {
    return (type & 0xF0) != 0;
}

// Places the text and the buttons of the box.
void Measure(XMessageBox& layout, std::size_t buttonCount) {
    const std::string& text = layout.text;
    const UINT type = layout.type;
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* body = MakeText(cr, text, false);
    pango_layout_set_width(body, kTextWidth * PANGO_SCALE);
    pango_layout_set_wrap(body, PANGO_WRAP_WORD_CHAR);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(body, &textWidth, &textHeight);
    g_object_unref(body);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    layout.textX = kPadding + (HasIcon(type) ? kIconSize + kPadding : 0);
    layout.textY = kCaptionHeight + kPadding;
    const int buttonsWidth =
        static_cast<int>(buttonCount) * (kButtonWidth + kButtonGap) - kButtonGap;
    layout.width =
        std::max({layout.textX + textWidth + kPadding, buttonsWidth + 2 * kPadding, 240});
    const int bodyHeight = std::max(textHeight, HasIcon(type) ? kIconSize : 0);
    const int buttonTop = layout.textY + bodyHeight + kPadding;
    layout.height = buttonTop + kButtonHeight + kPadding;
    int x = layout.width - kPadding - buttonsWidth;
    for (std::size_t i = 0; i < buttonCount; ++i) {
        layout.buttons.push_back({x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
}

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

void Draw(cairo_t* cr, const XMessageBox& layout) {
    const UINT type = layout.type;
    const std::vector<BoxButton> buttons = ButtonsFor(type);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_rectangle(cr, 0, 0, layout.width, kCaptionHeight);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.82, 0.82, 0.82);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, layout.width - 1, layout.height - 1);
    cairo_stroke(cr);

    PangoLayout* title = MakeText(cr, layout.caption, false);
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
    PangoLayout* body = MakeText(cr, layout.text, false);
    pango_layout_set_width(body, kTextWidth * PANGO_SCALE);
    pango_layout_set_wrap(body, PANGO_WRAP_WORD_CHAR);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, layout.textX, layout.textY);
    pango_cairo_show_layout(cr, body);
    g_object_unref(body);

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        const bool first = i == 0;
        const bool isHot = static_cast<int>(i) == layout.hot;
        // The colours of the program's own buttons: green for the default, orange otherwise.
        if (first)
            cairo_set_source_rgb(cr, isHot ? 0.07 : 0.10, isHot ? 0.59 : 0.68, isHot ? 0.07 : 0.10);
        else
            cairo_set_source_rgb(cr, isHot ? 0.97 : 0.93, isHot ? 0.68 : 0.61, isHot ? 0.27 : 0.16);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
        if (static_cast<int>(i) == layout.focused) {
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1,
                            r.bottom - r.top - 1);
            cairo_stroke(cr);
        }
        PangoLayout* label = MakeText(cr, buttons[i].label.c_str(), false);
        pango_layout_get_pixel_size(label, &w, &h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, r.left + (r.right - r.left - w) / 2.0,
                      r.top + (r.bottom - r.top - h) / 2.0);
        pango_cairo_show_layout(cr, label);
        g_object_unref(label);
    }
}

// The button under a point of the box's window, in its pixels.
int ButtonAt(const XMessageBox& layout, int scale, int pixelX, int pixelY) {
    const int x = pixelX / scale;
    const int y = pixelY / scale;
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Centred on the owner, or on the work area of the primary monitor.
RECT PlaceAround(const RECT& around, int width, int height) {
    const LONG x = (around.left + around.right - width) / 2;
    const LONG y = (around.top + around.bottom - height) / 2;
    return {x, y, x + width, y + height};
}

} // namespace

// A dialog of a fixed size at its place, with its caption, that closes through the manager and
// stays above everything.
void X11Driver::SetMessageBoxProperties(const XMessageBox& box, const RECT& place) {
    for (XId property : {m_atoms->netWmName, static_cast<XId>(XA_WM_NAME)})
        XChangeProperty(m_display, box.window, property, m_atoms->utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(box.caption.data()),
                        static_cast<int>(box.caption.size()));
    SetClassHint(box.window);
    Atom protocols[] = {m_atoms->wmDeleteWindow};
    XSetWMProtocols(m_display, box.window, protocols, 1);
    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
    size.x = place.left;
    size.y = place.top;
    size.min_width = size.max_width = place.right - place.left;
    size.min_height = size.max_height = place.bottom - place.top;
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(m_display, box.window, &size);
    const unsigned long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(m_display, box.window, m_atoms->motifWmHints, m_atoms->motifWmHints, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
    const Atom dialogType = m_atoms->typeDialog;
    XChangeProperty(m_display, box.window, m_atoms->netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    // Above everything: the program's own windows may sit in the topmost band.
    const Atom states[] = {m_atoms->stateModal, m_atoms->stateAbove};
    XChangeProperty(m_display, box.window, m_atoms->netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 2);
}

int X11Driver::OpenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                              UINT type) {
    XMessageBox box;
    box.owner = owner;
    box.type = type;
    box.text = ToUtf8(text);
    box.caption = ToUtf8(caption);
    Measure(box, ButtonsFor(type).size());

    RECT around{};
    XWindow* ownerWindow = owner ? Find(owner) : nullptr;
    if (ownerWindow && ownerWindow->mapped) {
        around = ownerWindow->bounds;
    } else {
        auto monitors = Monitors();
        auto primary = std::find_if(monitors.begin(), monitors.end(),
                                    [](const MonitorDesc& m) { return m.primary; });
        around =
            m_scale.ToScreen(primary != monitors.end() ? primary->work : monitors.front().work);
    }
    // Laid out in units, shown at the desktop's scale.
    const int width = box.width * m_scale.factor;
    const int height = box.height * m_scale.factor;
    const RECT place = PlaceAround(around, width, height);

    XSetWindowAttributes attributes{};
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
    if (ownerWindow)
        XSetTransientForHint(m_display, box.window, ownerWindow->window);
    XMapRaised(m_display, box.window);
    XFlush(m_display);
    m_messageBoxes[++m_lastMessageBox] = std::move(box);
    return m_lastMessageBox;
}

void X11Driver::DrawMessageBox(const XMessageBox& box) {
    const int scale = m_scale.factor;
    const int width = box.width * scale;
    const int height = box.height * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_t* cr = cairo_create(surface);
    Draw(cr, box);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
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
        image->data = nullptr; // the surface's
        XDestroyImage(image);
    }
    cairo_surface_destroy(surface);
    XFlush(m_display);
}

void X11Driver::EndMessageBox(XMessageBox& box, int result) {
    box.result = result;
    XDestroyWindow(m_display, box.window);
    box.window = 0;
    XSync(m_display, False);
    // The keyboard goes back to the owner, which the box took it from.
    if (box.owner && Find(box.owner))
        Activated(box.owner);
}

bool X11Driver::OnMessageBoxEvent(const XEvent& event) {
    const auto it = std::find_if(m_messageBoxes.begin(), m_messageBoxes.end(), [&](auto& entry) {
        return entry.second.window != 0 && entry.second.window == event.xany.window;
    });
    if (it == m_messageBoxes.end())
        return false;
    XMessageBox& box = it->second;
    switch (event.type) {
    case MapNotify:
        XSetInputFocus(m_display, box.window, RevertToParent, CurrentTime);
        break;
    case Expose:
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
void X11Driver::OnMessageBoxPointer(XMessageBox& box, const XEvent& event) {
    const int scale = m_scale.factor;
    if (event.type == MotionNotify || event.type == LeaveNotify) {
        const int now =
            event.type == LeaveNotify ? -1 : ButtonAt(box, scale, event.xmotion.x, event.xmotion.y);
        if (now != box.hot) {
            box.hot = now;
            DrawMessageBox(box);
        }
    } else if (event.type == ButtonPress) {
        if (event.xbutton.button == Button1)
            box.pressed = ButtonAt(box, scale, event.xbutton.x, event.xbutton.y);
    } else {
        const int pressed = std::exchange(box.pressed, -1);
        if (event.xbutton.button == Button1 && pressed >= 0 &&
            ButtonAt(box, scale, event.xbutton.x, event.xbutton.y) == pressed)
            EndMessageBox(box, ButtonsFor(box.type)[static_cast<std::size_t>(pressed)].result);
    }
}

// Enter and space press the focused button, Escape cancels, Tab and the arrows move the focus.
void X11Driver::OnMessageBoxKey(XMessageBox& box, const XEvent& event) {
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
        box.focused = (box.focused + step + count) % count;
        DrawMessageBox(box);
    }
}

void X11Driver::RaiseMessageBoxes() {
    for (auto& [number, box] : m_messageBoxes)
        if (box.window != 0)
            XRaiseWindow(m_display, box.window);
}

void X11Driver::RaiseModalDialog() {
    const auto open = std::find_if(m_messageBoxes.rbegin(), m_messageBoxes.rend(),
                                   [](auto& entry) { return entry.second.window != 0; });
    if (open == m_messageBoxes.rend()) {
        m_saveDialog->Raise();
        return;
    }
    const XId box = open->second.window;
    if (m_windowManager) {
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
        RaiseMessageBoxes();
        XSetInputFocus(m_display, box, RevertToParent, CurrentTime);
    }
    XFlush(m_display);
}

#endif

} // namespace win32::x11
