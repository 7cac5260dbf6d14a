// The font map on Windows: fontconfig over the system's fonts folder, with the Chinese faces of
// Windows first wherever the skin names a face with Chinese glyphs. FONTCONFIG_FILE, where set,
// names a configuration that takes the folder's place (the tests' fonts).
#include "toolkit/render/PangoSupport.h"

#include <cairo.h>
#include <cstdlib>
#include <fontconfig/fontconfig.h>

namespace DuiLib::render {
namespace {

// binding="same" makes the alias the face itself, so Latin letters come from it too.
constexpr char kWindowsFontsFolder[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>WINDOWSFONTDIR</dir>
  <cachedir>LOCAL_APPDATA_FONTCONFIG_CACHE</cachedir>
</fontconfig>
)";

constexpr char kWindowsAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>微软雅黑</family><accept><family>Microsoft YaHei</family><family>WenQuanYi Micro Hei</family><family>SimSun</family></accept></alias>
  <alias binding="same"><family>Microsoft YaHei</family><accept><family>微软雅黑</family><family>WenQuanYi Micro Hei</family><family>SimSun</family></accept></alias>
  <alias binding="same"><family>宋体</family><accept><family>SimSun</family><family>Microsoft YaHei</family><family>WenQuanYi Micro Hei</family></accept></alias>
  <alias binding="same"><family>SimSun</family><accept><family>宋体</family><family>Microsoft YaHei</family><family>WenQuanYi Micro Hei</family></accept></alias>
  <alias binding="same"><family>WenQuanYi Micro Hei</family><accept><family>Microsoft YaHei</family><family>SimSun</family></accept></alias>
  <alias><family>sans-serif</family><prefer><family>Segoe UI</family><family>Tahoma</family><family>Microsoft YaHei</family><family>SimSun</family><family>Segoe UI Emoji</family></prefer></alias>
  <alias><family>serif</family><prefer><family>Times New Roman</family><family>SimSun</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>Consolas</family><family>Courier New</family><family>SimSun</family></prefer></alias>
</fontconfig>
)";

} // namespace

PangoFontMap* CreateFontMap() {
    // A configuration of its own, where given, takes the place of the Windows fonts folder.
    const bool ownConfiguration = std::getenv("FONTCONFIG_FILE") != nullptr;
    FcConfig* config = ownConfiguration ? FcInitLoadConfig() : FcConfigCreate();
    if (config != nullptr) {
        if (!ownConfiguration)
            FcConfigParseAndLoadFromMemory(
                config, reinterpret_cast<const FcChar8*>(kWindowsFontsFolder), FcTrue);
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kWindowsAliases),
                                       FcTrue);
        FcConfigBuildFonts(config);
        FcConfigSetCurrent(config); // takes a reference of its own
        FcConfigDestroy(config);
    }
    // Fontconfig and FreeType, not the system's GDI fonts: the same fallback for every script.
    return pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
}

} // namespace DuiLib::render
