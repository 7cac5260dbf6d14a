// What the render engine's sources share about cairo and pango: the font map, conversions, and
// owners for their reference-counted objects.
#pragma once

#include "toolkit/render/Font.h"

#include "platform/win32.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace DuiLib::render {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct AttrListUnref {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
struct CairoSurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListUnref>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

// The process's font map, made with the font aliases loaded.
PangoFontMap* FontMap();

// A new font map over the system's fonts, for FontMap().
PangoFontMap* CreateFontMap();

FontDescriptionPtr MakeFontDescription(const FontSpec& font);

// A layout on the font map; measuring and drawing use the same font options.
LayoutPtr MakeLayout();

// An attribute list for a layout's text. Pango marks a word it breaks at a line end with a
// hyphen that is not in the text; these lists turn that off, so the text reads as it is.
AttrListPtr NewAttributes();

// UTF-8 for pango; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Held to what pango units can express, so that skin numbers cannot overflow them.
inline int ToPango(int pixels) {
    constexpr int kLimit = std::numeric_limits<int>::max() / PANGO_SCALE / 2;
    return std::clamp(pixels, -kLimit, kLimit) * PANGO_SCALE;
}
inline int FromPango(int units) {
    return PANGO_PIXELS(units);
}

// The colour's red, green and blue as cairo's source, opaque (pens and text ignore alpha).
inline void SetOpaqueSource(cairo_t* cr, win32::DWORD colour) {
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
}

} // namespace DuiLib::render
