// Plain text with DrawText's placement flags.
#include "toolkit/render/DrawTextFlags.h"
#include "toolkit/render/Geometry.h"
#include "toolkit/render/PangoSupport.h"
#include "toolkit/render/RenderTarget.h"
#include "toolkit/render/TextLayout.h"

#include <algorithm>

namespace DuiLib {

namespace render {

// Lays out, places and draws plain text by DrawText flags through pango. MakePlainLayout sets
// font, text and attributes, then lets ApplyPlacement fix wrapping, ellipsis and alignment before
// PlaceLayout reads the extents, since these depend on all that was set. DrawText draws at the
// resulting origin, and MeasureText takes the same path without the alignment flags, so measured
// and drawn text break alike. When neither wrapping nor an ellipsis is asked for, the layout's
// width stays unset, and PlaceLayout aligns the text itself.
void ApplyPlacement(PangoLayout* layout, win32::UINT flags, int width, int height) {
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    const bool wrap = !singleLine && (flags & DT_WORDBREAK) != 0;
    const bool ellipsis = (flags & DT_END_ELLIPSIS) != 0;
    pango_layout_set_single_paragraph_mode(layout, singleLine);
    if (wrap || ellipsis) {
        // At least 1, because pango reads a negative width as no limit and an inverted rectangle
        // would switch wrapping off.
        pango_layout_set_width(layout, ToPango(std::max(width, 1)));
        // DT_EDITCONTROL also allows a break inside a word too long for the line; without it such
        // a word runs past the width.
        pango_layout_set_wrap(layout, (flags & DT_EDITCONTROL) != 0 || !wrap ? PANGO_WRAP_WORD_CHAR
                                                                             : PANGO_WRAP_WORD);
        if (!wrap) {
            // Without wrapping the text stays on its lines; only the ellipsis cuts it.
            pango_layout_set_height(layout, 0);
        }
    }
    if (ellipsis) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        if (wrap) {
            // Lines that do not fit this height are cut with the ellipsis. The minimum of 1
            // matters because pango takes a negative height as a number of lines.
            pango_layout_set_height(layout, ToPango(std::max(height, 1)));
        }
    }
    PangoAlignment alignment = PANGO_ALIGN_LEFT;
    // DT_CENTER wins when both flags are given.
    if ((flags & DT_CENTER) != 0) {
        alignment = PANGO_ALIGN_CENTER;
    } else if ((flags & DT_RIGHT) != 0) {
        alignment = PANGO_ALIGN_RIGHT;
    }
    pango_layout_set_alignment(layout, alignment);
}

win32::RECT PlaceLayout(PangoLayout* layout, win32::UINT flags, const win32::RECT& rect) {
    PangoRectangle logical;
    // The logical extents, not the inked ones, so the text's position does not depend on which
    // letters rise or hang.
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const int width = Width(rect);
    const int height = Height(rect);
    long long x = rect.left;
    if (pango_layout_get_width(layout) < 0) {
        // Pango aligned the lines to the widest; place that in the rectangle.
        if ((flags & DT_CENTER) != 0) {
            // Text 40 wide in a rectangle from 10 to 110 starts at 10 + 30 = 40. Text 140 wide
            // starts at -10 and sticks out equally on both sides.
            x += (static_cast<long long>(width) - logical.width) / 2;
        } else if ((flags & DT_RIGHT) != 0) {
            x += static_cast<long long>(width) - logical.width;
        }
    }
    long long y = rect.top;
    if ((flags & DT_VCENTER) != 0) {
        // Works for several lines too, since the height is the whole layout's. Text 30 high in a
        // height of 20 starts 5 above the top.
        y += (static_cast<long long>(height) - logical.height) / 2;
    } else if ((flags & DT_BOTTOM) != 0) {
        y += static_cast<long long>(height) - logical.height;
    }
    // The layout's origin; its text starts logical.x to the right of it.
    return win32::RECT{Clamped(x), Clamped(y), Clamped(x + logical.x + logical.width),
                       Clamped(y + logical.height)};
}

namespace {

// Mnemonic prefixes: "&x" underlines x, "&&" is one "&".
std::string StripPrefixes(std::u16string_view text, PangoAttrList* attributes) {
    std::u16string plain;
    std::vector<std::size_t> underlined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the "&" and lets the character after it be appended below: "&Save && exit" becomes
        // "Save & exit" with index 0 underlined.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&') {
                // The size before appending is the index the character is about to get.
                underlined.push_back(plain.size());
            }
        } else if (text[i] == u'&') {
            // A single "&" at the very end marks nothing and is dropped.
            continue;
        }
        plain += text[i];
    }
    for (std::size_t at : underlined) {
        // Pango counts in UTF-8 bytes, while the recorded indices count UTF-16 units. In "ü&x" the
        // x has index 1 but takes bytes 2 to 3, because ü needs two.
        const std::size_t start = ToUtf8(std::u16string_view(plain).substr(0, at)).size();
        const std::size_t end = ToUtf8(std::u16string_view(plain).substr(0, at + 1)).size();
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = static_cast<guint>(start);
        underline->end_index = static_cast<guint>(end);
        // The list takes over the attribute, so it is not freed here.
        pango_attr_list_insert(attributes, underline);
    }
    return ToUtf8(plain);
}

struct PlainLayout {
    LayoutPtr layout;
    win32::RECT origin; // left, top: where the layout is drawn; the rest: the text's extent
};

PlainLayout MakePlainLayout(std::u16string_view text, const win32::RECT& rect, const FontSpec& font,
                            win32::UINT flags) {
    InitialiseFonts();
    PlainLayout result{MakeLayout(), {}};
    PangoLayout* layout = result.layout.get();
    FontDescriptionPtr description = MakeFontDescription(font);
    pango_layout_set_font_description(layout, description.get());
    AttrListPtr attributes = NewAttributes();
    if (font.underline) {
        // A new attribute spans the whole text until its indices are set.
        pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    // StripPrefixes adds its underlines to the list, so the list must exist before this and go to
    // the layout after it.
    std::string utf8 =
        (flags & DT_NOPREFIX) != 0 ? ToUtf8(text) : StripPrefixes(text, attributes.get());
    // Swapping one byte for one byte keeps the underline indices valid, and in UTF-8 these two
    // values never occur inside a longer character. A "\r\n" becomes two spaces.
    if ((flags & DT_SINGLELINE) != 0) {
        // Line breaks do not break a single line; pango would draw a glyph for them.
        std::replace_if(
            utf8.begin(), utf8.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    }
    // The layout copies the text and takes a reference to the attributes, so the locals may go
    // when this returns.
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    pango_layout_set_attributes(layout, attributes.get());
    ApplyPlacement(layout, flags, Width(rect), Height(rect));
    result.origin = PlaceLayout(layout, flags, rect);
    return result;
}

win32::RECT TextExtent(PangoLayout* layout, const win32::RECT& origin) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return win32::RECT{Add(origin.left, logical.x), origin.top,
                       Add(origin.left, logical.x + logical.width),
                       Add(origin.top, logical.height)};
}

} // namespace

} // namespace render

win32::RECT RenderTarget::DrawText(std::u16string_view text, const win32::RECT& rect,
                                   win32::DWORD colour, const FontSpec& font, win32::UINT flags) {
    if ((flags & DT_CALCRECT) != 0) {
        // Only the rectangle's width counts for measuring. MeasureText drops DT_CALCRECT and works
        // on a layout directly, without coming back here.
        const win32::SIZE size = MeasureText(text, font, flags, render::Width(rect));
        return win32::RECT{rect.left, rect.top, render::Add(rect.left, size.cx),
                           render::Add(rect.top, size.cy)};
    }
    // Built even when nothing will be drawn, because the returned extent comes from it.
    render::PlainLayout placed = render::MakePlainLayout(text, rect, font, flags);
    const win32::RECT area = render::Intersect(rect, m_clip);
    if (m_cr != nullptr && !render::IsEmpty(area) && !text.empty()) {
        cairo_save(m_cr);
        cairo_rectangle(m_cr, area.left, area.top, render::Width(area), render::Height(area));
        cairo_clip(m_cr);
        render::SetOpaqueSource(m_cr, colour);
        // Pango draws from the layout's top left corner, not from a baseline.
        cairo_move_to(m_cr, placed.origin.left, placed.origin.top);
        pango_cairo_show_layout(m_cr, placed.layout.get());
        cairo_restore(m_cr);
    }
    return render::TextExtent(placed.layout.get(), placed.origin);
}

win32::SIZE MeasureText(std::u16string_view text, const FontSpec& font, win32::UINT flags,
                        int maxWidth) {
    // Measured from the left and top, whatever the alignment.
    const win32::UINT measureFlags =
        flags & ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_CALCRECT);
    // The height is practically without limit, so an ellipsis with wrapping does not cut lines for
    // lack of room.
    render::PlainLayout placed =
        render::MakePlainLayout(text, {0, 0, maxWidth, 0x3FFFFFFF}, font, measureFlags);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(placed.layout.get(), nullptr, &logical);
    // Counted from the layout's left edge: text that starts at 3 and is 40 wide needs 43.
    return win32::SIZE{logical.x + logical.width, logical.height};
}

} // namespace DuiLib
