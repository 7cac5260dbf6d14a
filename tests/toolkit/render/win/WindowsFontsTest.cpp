// Fonts on Windows without a configuration of the tests' own: fontconfig reads the Windows fonts
// folder, and the skin's Chinese faces fall back to a face there that has Chinese glyphs.
#include "tests/toolkit/render/ResolvedFamily.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace DuiLib {
namespace {

namespace fs = std::filesystem;
using testing::ResolvedFamily;

// This machine's Chinese face, put where Windows keeps its fonts (the wine prefix is the run's).
constexpr char kChineseFace[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

TEST(WindowsFonts, TheFontsFolderServesTheSkinsChineseFaces) {
    const char* windows = std::getenv("WINDIR");
    ASSERT_NE(windows, nullptr);
    const fs::path installed = fs::path(windows) / "Fonts" / "wqy-microhei.ttc";
    if (!fs::exists(installed)) {
        fs::create_directories(installed.parent_path());
        fs::copy_file(kChineseFace, installed);
    }
    _putenv("FONTCONFIG_FILE=");
    for (const char16_t* face : {u"微软雅黑", u"Microsoft YaHei", u"宋体", u"SimSun"}) {
        EXPECT_EQ(ResolvedFamily(face), "WenQuanYi Micro Hei");
        FontSpec wanted = DefaultUiFont();
        wanted.face = face;
        render::LayoutPtr layout = render::MakeLayout();
        render::FontDescriptionPtr description = render::MakeFontDescription(wanted);
        pango_layout_set_font_description(layout.get(), description.get());
        const std::string text = render::ToUtf8(u"图片复制成功 Copy");
        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0);
    }
}

} // namespace
} // namespace DuiLib
