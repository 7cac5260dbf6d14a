// The family of the face Pango loads for a skin's face name, after fontconfig's fallbacks.
#pragma once

#include "toolkit/render/PangoSupport.h"

#include <string>
#include <string_view>

namespace DuiLib::testing {

inline std::string ResolvedFamily(std::u16string_view face) {
    FontSpec wanted = DefaultUiFont();
    wanted.face = face;
    render::FontDescriptionPtr description = render::MakeFontDescription(wanted);
    PangoContext* context = pango_font_map_create_context(render::FontMap());
    PangoFont* font = pango_font_map_load_font(render::FontMap(), context, description.get());
    std::string family;
    if (font != nullptr) {
        PangoFontDescription* loaded = pango_font_describe(font);
        family = pango_font_description_get_family(loaded);
        pango_font_description_free(loaded);
        g_object_unref(font);
    }
    g_object_unref(context);
    return family;
}

} // namespace DuiLib::testing
