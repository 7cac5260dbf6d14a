// The font map over fontconfig's own configuration, with aliases that map the skin's Windows faces
// to a local face with Chinese glyphs.
#include "toolkit/render/PangoSupport.h"

#include <fontconfig/fontconfig.h>

namespace DuiLib::render {
namespace {

// binding="same" makes the alias the face itself, so Latin letters come from it too.
constexpr char kAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>微软雅黑</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>Microsoft YaHei</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>宋体</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>SimSun</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
</fontconfig>
)";

} // namespace

PangoFontMap* CreateFontMap() {
    // The font map reads fontconfig's current configuration when it first looks a face up.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config != nullptr) {
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue);
        FcConfigSetCurrent(config); // takes a reference of its own
        FcConfigDestroy(config);
    }
    return pango_cairo_font_map_new();
}

} // namespace DuiLib::render
