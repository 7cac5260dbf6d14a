// Message boxes drawn by a driver with cairo and pango: their buttons, layout and pixels.
#include "platform/drivers/common/MessageBoxDrawing.h"

#include "platform/api/Windows.h"
#include "platform/core/Translation.h"
#include "platform/drivers/common/SelectionText.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace win32::drivers {
namespace {

// Lays out and paints a message box in units that know nothing of the screen's scale. Measure
// comes first: it takes the number of buttons that ButtonsFor gives for the type and fills in the
// box's size and the buttons' rectangles. Draw then paints from that layout, and ButtonAt finds
// the button under a pixel by the same rectangles. A button is known by its index throughout, so
// the order of ButtonsFor ties label, rectangle, focus and result together.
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

// The caller owns the returned layout and releases it with g_object_unref. Measure and Draw both
// make their text here, so that what was measured is what gets drawn.
PangoLayout* MakeText(cairo_t* cr, const std::string& text, bool bold) {
    PangoContext* context = pango_font_map_create_context(FontMap());
    pango_cairo_update_context(cr, context);
    PangoLayout* layout = pango_layout_new(context);
    // The layout keeps its own reference to the context.
    g_object_unref(context);
    PangoFontDescription* font = pango_font_description_from_string("微软雅黑, Sans");
    // An absolute size does not depend on the display's dots per inch, so text keeps its
    // proportion to the other measures; pango counts in 1/1024, making this 14 * 1024 = 14336.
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

// The icon is a number held in bits 4 to 7 of the type, not a set of flags; zero means none.
bool HasIcon(UINT type) {
    return (type & 0xF0) != 0;
}

void DrawIcon(cairo_t* cr, UINT type, double x, double y) {
    // Compared as a whole: the warning's 0x30 contains the bits of both the error's 0x10 and the
    // question's 0x20. A value not named below keeps the blue "i".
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
    // Centres the glyph by its measured size: one 8 wide starts (32 - 8) / 2 = 12 in from the
    // icon's left edge.
    cairo_move_to(cr, x + (kIconSize - w) / 2.0, y + (kIconSize - h) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

} // namespace

namespace {

// The Chinese text is what the translation is looked up by, so changing a label here also changes
// its key.
BoxButton Button(std::u16string_view label, int result) {
    return {ToUtf8(translation::Translate(label)), result};
}

} // namespace

// The low four bits choose the buttons; a type other than the two named gets the single OK.
// CancelResult must follow the same cases, or Escape would answer with a button that the box does
// not have.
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

// Places the text and the buttons of the box.
void Measure(MessageBoxLayout& layout, std::size_t buttonCount) {
    const std::string& text = layout.text;
    const UINT type = layout.type;
    // Pango measures against a cairo context, so a one-pixel surface lends one; nothing is drawn
    // on it.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* body = MakeText(cr, text, false);
    pango_layout_set_width(body, kTextWidth * PANGO_SCALE);
    // Breaks between words, and inside a word that is wider than the line by itself.
    pango_layout_set_wrap(body, PANGO_WRAP_WORD_CHAR);
    int textWidth = 0;
    int textHeight = 0;
    // The size the text really takes, which may be narrower than kTextWidth, so a short message
    // gets a small box.
    pango_layout_get_pixel_size(body, &textWidth, &textHeight);
    g_object_unref(body);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);

    layout.textX = kPadding + (HasIcon(type) ? kIconSize + kPadding : 0);
    layout.textY = kCaptionHeight + kPadding;
    const int buttonsWidth =
        static_cast<int>(buttonCount) * (kButtonWidth + kButtonGap) - kButtonGap;
    // The widest of text, buttons and the least width. With an icon the text starts at 64, so a
    // text 100 wide needs 180, two buttons need 202, and the box is 240 wide.
    layout.width =
        std::max({layout.textX + textWidth + kPadding, buttonsWidth + 2 * kPadding, 240});
    // A single line of text still leaves room for the icon. With a text 20 high the body is 32,
    // the buttons start at 48 + 32 + 16 = 96 and the box is 140 high.
    const int bodyHeight = std::max(textHeight, HasIcon(type) ? kIconSize : 0);
    const int buttonTop = layout.textY + bodyHeight + kPadding;
    layout.height = buttonTop + kButtonHeight + kPadding;
    // The row of buttons is set against the right edge: in a box 240 wide two of them lie at 54 to
    // 134 and 144 to 224.
    int x = layout.width - kPadding - buttonsWidth;
    for (std::size_t i = 0; i < buttonCount; ++i) {
        // Added to what is there, so the layout must come in with no buttons.
        layout.buttons.push_back({x, buttonTop, x + kButtonWidth, buttonTop + kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
}

void Draw(cairo_t* cr, const MessageBoxLayout& layout) {
    const UINT type = layout.type;
    // Made anew from the type; layout.buttons must hold at least as many rectangles, as the loop
    // below indexes both.
    const std::vector<BoxButton> buttons = ButtonsFor(type);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_rectangle(cr, 0, 0, layout.width, kCaptionHeight);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.82, 0.82, 0.82);
    cairo_set_line_width(cr, 1);
    // The half unit puts the line's middle inside a pixel at scale 1, so that it fills one pixel
    // and does not blur over two.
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
    // The same width and wrapping as in Measure; other values would break the lines elsewhere and
    // run the text into the buttons.
    pango_layout_set_width(body, kTextWidth * PANGO_SCALE);
    pango_layout_set_wrap(body, PANGO_WRAP_WORD_CHAR);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, layout.textX, layout.textY);
    pango_cairo_show_layout(cr, body);
    g_object_unref(body);

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        // The default's colour stays with the first button, wherever the focus has moved; the
        // focus shows as a dark frame.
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
        PangoLayout* label = MakeText(cr, buttons[i].label, false);
        pango_layout_get_pixel_size(label, &w, &h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, r.left + (r.right - r.left - w) / 2.0,
                      r.top + (r.bottom - r.top - h) / 2.0);
        pango_cairo_show_layout(cr, label);
        g_object_unref(label);
    }
}

// The button under a point of the box's window, in its pixels.
int ButtonAt(const MessageBoxLayout& layout, int scale, int pixelX, int pixelY) {
    // Back from pixels to units: at scale 2 the pixel (109, 193) is the unit (54, 96). The scale
    // must not be 0.
    const int x = pixelX / scale;
    const int y = pixelY / scale;
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        // The right and bottom edges lie outside, so a button 54 to 134 has 133 as its last unit.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace win32::drivers
