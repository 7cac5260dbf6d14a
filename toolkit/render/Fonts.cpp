// Fonts: the "Font" element's description, the default face, and the fontconfig aliases that map
// the skin's Windows faces to a local face with Chinese glyphs.
#include "toolkit/core/UIString.h"
#include "toolkit/render/Font.h"
#include "toolkit/render/PangoSupport.h"

#include <algorithm>

namespace DuiLib {

namespace {

constexpr int kBoldWeightIncrease = 700;
// Larger glyphs would cost more memory in the glyph caches than any screen can show.
constexpr int kMaxFontPixels = 2000;

} // namespace

FontSpec MakeFontSpec(std::u16string_view face, int size, bool bold, bool underline, bool italic) {
    FontSpec font = DefaultUiFont();
    font.face = face;
    font.size = size;
    if (bold) {
        font.weight += kBoldWeightIncrease;
    }
    font.underline = underline;
    font.italic = italic;
    return font;
}

FontSpec DefaultUiFont() {
    return FontSpec{u"WenQuanYi Micro Hei", 12, 400, false, false};
}

void InitialiseFonts() {
    render::FontMap();
}

int FontHeight(const FontSpec& font) {
    InitialiseFonts();
    PangoContext* context = pango_font_map_create_context(render::FontMap());
    render::FontDescriptionPtr description = render::MakeFontDescription(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, description.get(), nullptr);
    const int height = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) +
                                         pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(context);
    return height;
}

namespace render {

PangoFontMap* FontMap() {
    // Lives until the process ends; released then so that its caches do not read as leaks.
    static const std::unique_ptr<PangoFontMap, GObjectUnref> map{CreateFontMap()};
    return map.get();
}

FontDescriptionPtr MakeFontDescription(const FontSpec& font) {
    FontDescriptionPtr description{pango_font_description_new()};
    const std::string face = ToUtf8(font.face.empty() ? DefaultUiFont().face : font.face);
    pango_font_description_set_family(description.get(), face.c_str());
    pango_font_description_set_absolute_size(
        description.get(), std::clamp(font.size, 1, kMaxFontPixels) * PANGO_SCALE);
    pango_font_description_set_weight(description.get(),
                                      static_cast<PangoWeight>(std::clamp(font.weight, 100, 1000)));
    pango_font_description_set_style(description.get(),
                                     font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

LayoutPtr MakeLayout() {
    PangoContext* context = pango_font_map_create_context(FontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    LayoutPtr layout{pango_layout_new(context)};
    g_object_unref(context);
    return layout;
}

AttrListPtr NewAttributes() {
    AttrListPtr attributes{pango_attr_list_new()};
    pango_attr_list_insert(attributes.get(), pango_attr_insert_hyphens_new(FALSE));
    return attributes;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c == 0) {
            c = 0xFFFD; // pango stops at a NUL
        }
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace render

} // namespace DuiLib

// gcc names AddressSanitizer with a macro, clang with a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLORA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELLORA_ADDRESS_SANITIZER)
// Pango's font loading thread and fontconfig keep their match caches for the life of the process;
// LeakSanitizer reads what is still held at exit as leaked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}
#endif
