// Input methods through text-input-v3: the text they commit is typed into the focused field,
// and the text they compose (the preedit) shows in a box of its own over the field, as with an
// input method that draws its own preedit on X; the compositor is told where the field is, for
// the input method's candidate window.
#include "platform/drivers/wayland/WaylandDriver.h"

#include "text-input-unstable-v3-client.h"

#include <pango/pangocairo.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace win32::wayland {
namespace {

// Both sizes are in logical units: ShowPreedit measures the box unscaled and lets cairo enlarge
// it, so at scale 2 the 14-pixel font covers 28 buffer pixels.
constexpr int kPreeditFontPixels = 14;
constexpr int kPreeditPadding = 3;

// Holds for kTextInputListener alone, which CreateTextInput registers with the driver as its data.
WaylandDriver& DriverOf(void* data) {
    return *static_cast<WaylandDriver*>(data);
}

// Preedit and commit events only gather into the pending state; the protocol makes them take
// effect together at the done event, where OnTextInputDone applies them.
const zwp_text_input_v3_listener kTextInputListener = {
    [](void* data, zwp_text_input_v3*, wl_surface* surface) {
        DriverOf(data).OnTextInputEnter(surface);
    },
    [](void* data, zwp_text_input_v3*, wl_surface*) { DriverOf(data).OnTextInputLeave(); },
    [](void* data, zwp_text_input_v3*, const char* text, int32_t, int32_t) {
        // A null text means that nothing is being composed; it becomes an empty string, for which
        // ShowPreedit draws no box.
        DriverOf(data).TextInputPending().preedit = text != nullptr ? text : "";
    },
    [](void* data, zwp_text_input_v3*, const char* text) {
        // Appended rather than assigned, so several commits before one done are typed in the order
        // they came.
        DriverOf(data).TextInputPending().commit += text != nullptr ? text : "";
    },
    // Nothing of the field's text is told to the input method, so it has nothing to delete.
    [](void*, zwp_text_input_v3*, std::uint32_t, std::uint32_t) {},
    [](void* data, zwp_text_input_v3*, std::uint32_t) { DriverOf(data).OnTextInputDone(); },
};

// The focused editable object of a window's accessible tree, depth first.
AccessibleObject* FocusedText(AccessibleObject* object, int depth = 0) {
    // Bounds the recursion: objects at depths 0 to 16 are looked at, one at depth 17 is not.
    constexpr int kMaxDepth = 16;
    if (object == nullptr || depth > kMaxDepth)
        return nullptr;
    // A focused object without text does not end the search; its children are still looked at.
    if ((object->States() & kAccessibleFocused) && object->Text() != nullptr)
        return object;
    for (int i = 0; i < object->ChildCount(); ++i)
        if (AccessibleObject* found = FocusedText(object->Child(i), depth + 1))
            return found;
    return nullptr;
}

} // namespace

// Needs both the manager and the seat, and keeps an existing text input, so calling it again is
// harmless.
void WaylandDriver::CreateTextInput() {
    if (m_textInputManager == nullptr || m_seat == nullptr || m_textInput != nullptr)
        return;
    m_textInput = zwp_text_input_manager_v3_get_text_input(m_textInputManager, m_seat);
    zwp_text_input_v3_add_listener(m_textInput, &kTextInputListener, this);
}

// For a surface that is no window of ours the window stays null, and nothing is enabled.
void WaylandDriver::OnTextInputEnter(wl_surface* surface) {
    m_textInputWindow = FindBySurface(surface);
    if (m_textInputWindow == nullptr)
        return;
    // Enabling resets the state set earlier, so the content type must follow it; both take effect
    // with the commit.
    zwp_text_input_v3_enable(m_textInput);
    zwp_text_input_v3_set_content_type(m_textInput, ZWP_TEXT_INPUT_V3_CONTENT_HINT_NONE,
                                       ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_NORMAL);
    zwp_text_input_v3_commit(m_textInput);
    wl_display_flush(m_display);
    // The field is found through the window's own code, run from the loop.
    Hand([this] { PlaceTextInput(); });
}

void WaylandDriver::OnTextInputLeave() {
    if (m_textInputWindow == nullptr)
        return;
    m_textInputWindow = nullptr;
    // Text gathered since the last done belonged to the field being left; kept, it would be typed
    // into the next one.
    m_textInputPending = {};
    zwp_text_input_v3_disable(m_textInput);
    zwp_text_input_v3_commit(m_textInput);
    HidePreedit();
    wl_display_flush(m_display);
}

// Takes the whole pending state and leaves an empty one, even without a window, so a batch that
// brings no preedit ends the composition shown before.
void WaylandDriver::OnTextInputDone() {
    const TextInputState state = std::exchange(m_textInputPending, {});
    if (m_textInputWindow == nullptr)
        return;
    // The protocol's order: committed text goes in first, then the new preedit replaces the old
    // one.
    TypeText(state.commit);
    m_preeditText = state.preedit;
    Hand([this] { PlaceTextInput(); });
}

// The field's rectangle relative to its window, or nothing when no window has text focus or its
// tree holds no focused text object. With the window at (100, 50), a field at (120, 90)-(320, 110)
// on the screen gives (20, 40)-(220, 60).
std::optional<RECT> WaylandDriver::FocusedField() {
    if (m_textInputWindow == nullptr)
        return std::nullopt;
    AccessibleObject* field = FocusedText(AccessibleObjectOf(m_textInputWindow->hwnd));
    if (field == nullptr)
        return std::nullopt;
    const RECT& window = Bounds(*m_textInputWindow);
    const RECT screen = field->ScreenBounds();
    return RECT{screen.left - window.left, screen.top - window.top, screen.right - window.left,
                screen.bottom - window.top};
}

// Runs later from the loop, so the window may have lost text focus or been destroyed since it was
// handed over; hence the test.
void WaylandDriver::PlaceTextInput() {
    if (m_textInputWindow == nullptr)
        return;
    const std::optional<RECT> field = FocusedField();
    // Without a field the window's top left corner stands in, as a rectangle of one by one.
    const RECT area = field.value_or(RECT{0, 0, 1, 1});
    // Comparing bytes works because a RECT is four LONGs without padding. The box below is redrawn
    // even when the place is unchanged, since its text may have changed.
    if (!m_textInputPlace || std::memcmp(&*m_textInputPlace, &area, sizeof area) != 0) {
        m_textInputPlace = area;
        zwp_text_input_v3_set_cursor_rectangle(m_textInput, area.left, area.top,
                                               area.right - area.left, area.bottom - area.top);
        zwp_text_input_v3_commit(m_textInput);
    }
    ShowPreedit(area);
    wl_display_flush(m_display);
}

// The subsurface role goes before its surface, and the pixels are unmapped last. Each member is
// cleared as it goes, so a second call does nothing.
void WaylandDriver::HidePreedit() {
    if (m_preeditSubsurface != nullptr)
        wl_subsurface_destroy(std::exchange(m_preeditSubsurface, nullptr));
    if (m_preeditSurface != nullptr)
        wl_surface_destroy(std::exchange(m_preeditSurface, nullptr));
    if (m_preeditBuffer) {
        wl_buffer_destroy(m_preeditBuffer->buffer);
        munmap(m_preeditBuffer->data, m_preeditBuffer->size);
        m_preeditBuffer.reset();
    }
}

// A box with the composed text, underlined, over the start of the field.
void WaylandDriver::ShowPreedit(const RECT& field) {
    // The box is rebuilt on each call; hiding it before the tests also means that empty text
    // leaves no box behind.
    HidePreedit();
    if (m_preeditText.empty() || m_subcompositor == nullptr || m_textInputWindow == nullptr ||
        m_textInputWindow->surface == nullptr)
        return;
    // The default font map belongs to pango and is not released here, unlike the context and the
    // layout made from it.
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string("微软雅黑, Sans");
    // An absolute size is in device units, not points, so the screen's resolution does not alter
    // it: 14 * 1024 pango units.
    pango_font_description_set_absolute_size(font, kPreeditFontPixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, m_preeditText.c_str(), static_cast<int>(m_preeditText.size()));
    PangoAttrList* attributes = pango_attr_list_new();
    // The list takes over the attribute, which covers the whole text by default; the layout holds
    // its own reference to the list.
    pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    // Text of 40 by 18 makes a box of 46 by 24, and at scale 2 a buffer of 92 by 48.
    const int width = textWidth + 2 * kPreeditPadding;
    const int height = textHeight + 2 * kPreeditPadding;
    const int scale = m_scale;
    m_preeditBuffer = CreateBuffer(width * scale, height * scale, false);
    if (m_preeditBuffer) {
        // The format and the stride must match what CreateBuffer made: four bytes a pixel, no
        // alpha, rows without padding.
        cairo_surface_t* target =
            cairo_image_surface_create_for_data(m_preeditBuffer->data, CAIRO_FORMAT_RGB24,
                                                width * scale, height * scale, width * scale * 4);
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        cairo_set_line_width(cr, 1);
        // The half-unit offset centres the line on the outermost pixels, so at scale 1 it fills
        // them sharply instead of blurring over two.
        cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, kPreeditPadding, kPreeditPadding);
        // Tells the layout of the scale set on cr, so glyphs are rendered at the buffer's
        // resolution.
        pango_cairo_update_layout(cr, layout);
        pango_cairo_show_layout(cr, layout);
        cairo_destroy(cr);
        cairo_surface_destroy(target);

        m_preeditSurface = wl_compositor_create_surface(m_compositor);
        wl_region* none = wl_compositor_create_region(m_compositor);
        // An empty input region lets the pointer through to the window beneath.
        wl_surface_set_input_region(m_preeditSurface, none);
        wl_region_destroy(none);
        m_preeditSubsurface = wl_subcompositor_get_subsurface(m_subcompositor, m_preeditSurface,
                                                              m_textInputWindow->surface);
        // Near the field's bottom but not above its top: a box 24 high goes to 74 in a field from
        // 0 to 100, and to 40 in one from 40 to 60, where 34 would stick out.
        wl_subsurface_set_position(m_preeditSubsurface, field.left + 2,
                                   std::max<LONG>(field.bottom - height - 2, field.top));
        wl_subsurface_set_desync(m_preeditSubsurface);
        if (m_compositorVersion >= 3)
            wl_surface_set_buffer_scale(m_preeditSurface, scale);
        wl_surface_attach(m_preeditSurface, m_preeditBuffer->buffer, 0, 0);
        wl_surface_damage(m_preeditSurface, 0, 0, width, height);
        wl_surface_commit(m_preeditSurface);
        // A subsurface's place takes effect with its parent's next commit.
        wl_surface_commit(m_textInputWindow->surface);
    }
    // Also reached when no buffer could be made, so both are released either way.
    g_object_unref(layout);
    g_object_unref(context);
}

} // namespace win32::wayland
