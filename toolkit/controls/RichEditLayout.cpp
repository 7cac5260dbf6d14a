// The laid-out text of a rich-edit field: wrapping, caret places, hit testing and drawing.
#include "toolkit/controls/RichEditLayout.h"

#include "toolkit/core/UIString.h"

#include "toolkit/render/PangoSupport.h"

#include <algorithm>
#include <string>

namespace DuiLib {

namespace {

void Unref(void* object) {
    g_object_unref(object);
}

guint16 Channel(win32::DWORD colour, int shift) {
    return static_cast<guint16>(((colour >> shift) & 0xFF) * 257);
}

} // namespace

RichEditLayout::RichEditLayout() : m_layout(render::MakeLayout().release(), Unref) {}

RichEditLayout::~RichEditLayout() = default;

void RichEditLayout::Build(std::u16string_view text, const RichEditLayoutOptions& options) {
    InitialiseFonts();
    std::string utf8;
    utf8.reserve(text.size() * 3);
    m_bytes.assign(text.size() + 1, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        m_bytes[i] = static_cast<int>(utf8.size());
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            m_bytes[++i] = static_cast<int>(utf8.size());
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c == u'\r' || c == u'\n')
            c = u'\n';
        else if (options.password)
            c = u'*';
        AppendUtf8(utf8, c);
    }
    m_bytes[text.size()] = static_cast<int>(utf8.size());

    PangoLayout* layout = m_layout.get();
    render::FontDescriptionPtr description = render::MakeFontDescription(options.font);
    pango_layout_set_font_description(layout, description.get());
    pango_layout_set_attributes(layout, nullptr);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, options.wrap ? render::ToPango(std::max(options.width, 1)) : -1);
    pango_layout_set_alignment(layout, options.align == TextAlign::kCenter  ? PANGO_ALIGN_CENTER
                                       : options.align == TextAlign::kRight ? PANGO_ALIGN_RIGHT
                                                                            : PANGO_ALIGN_LEFT);
}

int RichEditLayout::Width() const {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(m_layout.get(), nullptr, &logical);
    return logical.x + logical.width;
}

int RichEditLayout::Height() const {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(m_layout.get(), nullptr, &logical);
    return logical.height;
}

int RichEditLayout::LineHeight() const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout.get(), 0);
    if (line == nullptr)
        return 1;
    PangoRectangle logical;
    pango_layout_line_get_pixel_extents(line, nullptr, &logical);
    return std::max(logical.height, 1);
}

int RichEditLayout::ByteOf(std::size_t at) const {
    return m_bytes[std::min(at, m_bytes.size() - 1)];
}

std::size_t RichEditLayout::PositionOf(int byte) const {
    const auto it = std::lower_bound(m_bytes.begin(), m_bytes.end(), byte);
    return static_cast<std::size_t>(it - m_bytes.begin());
}

RichEditLayout::Place RichEditLayout::CaretPlace(std::size_t at) const {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(m_layout.get(), ByteOf(at), &strong, nullptr);
    return Place{render::FromPango(strong.x), render::FromPango(strong.y),
                 std::max(render::FromPango(strong.height), 1)};
}

std::size_t RichEditLayout::PositionAt(int x, int y) const {
    int index = 0;
    int trailing = 0;
    pango_layout_xy_to_index(m_layout.get(), render::ToPango(x), render::ToPango(y), &index,
                             &trailing);
    std::size_t at = PositionOf(index);
    // trailing counts the characters of the cluster after the point; a pair is one character.
    const char* text = pango_layout_get_text(m_layout.get());
    for (; trailing > 0; --trailing) {
        const char* next = g_utf8_next_char(text + ByteOf(at));
        at = PositionOf(static_cast<int>(next - text));
    }
    return std::min(at, m_bytes.size() - 1);
}

std::size_t RichEditLayout::LineStart(std::size_t at) const {
    int line = 0;
    pango_layout_index_to_line_x(m_layout.get(), ByteOf(at), FALSE, &line, nullptr);
    PangoLayoutLine* l = pango_layout_get_line_readonly(m_layout.get(), line);
    return l != nullptr ? PositionOf(l->start_index) : 0;
}

std::size_t RichEditLayout::LineEnd(std::size_t at) const {
    int line = 0;
    pango_layout_index_to_line_x(m_layout.get(), ByteOf(at), FALSE, &line, nullptr);
    PangoLayoutLine* l = pango_layout_get_line_readonly(m_layout.get(), line);
    if (l == nullptr)
        return m_bytes.size() - 1;
    std::size_t end = PositionOf(l->start_index + l->length);
    // A wrapped line ends before the blank it broke at, so that End stays on the line.
    const char* text = pango_layout_get_text(m_layout.get());
    const bool wrapped = pango_layout_get_line_count(m_layout.get()) > line + 1 &&
                         text[l->start_index + l->length] != '\n';
    if (wrapped && end > PositionOf(l->start_index) && text[ByteOf(end - 1)] == ' ')
        --end;
    return end;
}

void RichEditLayout::Draw(cairo_t* cr, int x, int y, win32::DWORD colour, std::size_t selStart,
                          std::size_t selEnd, win32::DWORD selectionBack,
                          win32::DWORD selectionText) const {
    PangoLayout* layout = m_layout.get();
    // Attributes make pango lay the text out again, so they are set only for a selection.
    const bool selected = selStart < selEnd;
    if (selected) {
        render::AttrListPtr attributes{pango_attr_list_new()};
        const auto start = static_cast<guint>(ByteOf(selStart));
        const auto end = static_cast<guint>(ByteOf(selEnd));
        PangoAttribute* back = pango_attr_background_new(
            Channel(selectionBack, 16), Channel(selectionBack, 8), Channel(selectionBack, 0));
        PangoAttribute* fore = pango_attr_foreground_new(
            Channel(selectionText, 16), Channel(selectionText, 8), Channel(selectionText, 0));
        back->start_index = fore->start_index = start;
        back->end_index = fore->end_index = end;
        pango_attr_list_insert(attributes.get(), back);
        pango_attr_list_insert(attributes.get(), fore);
        pango_layout_set_attributes(layout, attributes.get());
    }
    render::SetOpaqueSource(cr, colour);
    // Only the lines inside the clip are drawn: a long text is mostly scrolled away.
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int top = y + render::FromPango(logical.y);
        const int bottom = y + render::FromPango(logical.y + logical.height);
        if (bottom < clipTop)
            continue;
        if (top > clipBottom)
            break;
        cairo_move_to(cr, x + render::FromPango(logical.x),
                      y + static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (selected)
        pango_layout_set_attributes(layout, nullptr);
}

} // namespace DuiLib
