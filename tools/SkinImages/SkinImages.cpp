// Generates the images of the skin package and the program icon at build time.
//
//   SkinImages <skin folder> <icon folder>
//
// The skin folder receives the com/... entries of the package, the icon folder
// vellora-<size>.png for each icon size.
#include "tools/SkinImages/ImageFiles.h"
#include "tools/SkinImages/Painter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace skinimages;
using namespace skinimages::palette;

namespace {

// Caption-button sprite cells, 35 x 27 each, one every 28 rows. The window chrome names
// the cells from row 112 down; the ones above are the skin's own (close, minimise).
constexpr int kCellWidth = 35;
constexpr int kCellHeight = 27;
constexpr int kCellPitch = 28;
constexpr int kSpriteRows = 12;

enum class CellBack { kNone, kHot, kPressed, kDanger, kDangerPressed };

void CellBackground(cairo_t* cr, CellBack back) {
    switch (back) {
    case CellBack::kNone:
        break;
    case CellBack::kHot:
        FillRect(cr, 0, 0, kCellWidth, kCellHeight, kHover);
        break;
    case CellBack::kPressed:
        FillRect(cr, 0, 0, kCellWidth, kCellHeight, kPressed);
        break;
    case CellBack::kDanger:
        FillRect(cr, 0, 0, kCellWidth, kCellHeight, kDanger);
        break;
    case CellBack::kDangerPressed:
        FillRect(cr, 0, 0, kCellWidth, kCellHeight, kDangerPressed);
        break;
    }
}

// Glyphs are centred on pixel (17, 13) of the cell and span about 11 pixels.
void CloseGlyph(cairo_t* cr, Colour colour) {
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 12.5, 8.5);
    cairo_line_to(cr, 22.5, 18.5);
    cairo_move_to(cr, 22.5, 8.5);
    cairo_line_to(cr, 12.5, 18.5);
    SetColour(cr, colour);
    cairo_stroke(cr);
}

void MinimiseGlyph(cairo_t* cr, Colour colour) {
    FillRect(cr, 12, 13, 11, 1, colour);
}

void MaximiseGlyph(cairo_t* cr, Colour colour) {
    StrokeRoundedRect(cr, 12, 8, 11, 11, 1.5, colour);
}

void RestoreGlyph(cairo_t* cr, Colour colour) {
    StrokeRoundedRect(cr, 12, 10, 9, 9, 1.5, colour);
    cairo_move_to(cr, 14.5, 9.5);
    cairo_line_to(cr, 14.5, 8.5);
    cairo_line_to(cr, 22.5, 8.5);
    cairo_line_to(cr, 22.5, 16.5);
    cairo_line_to(cr, 21.5, 16.5);
    cairo_set_line_width(cr, 1);
    SetColour(cr, colour);
    cairo_stroke(cr);
}

// A push pin: upright and filled when the window stays on top, tilted and outlined when not.
void PinGlyph(cairo_t* cr, Colour colour, bool pinned) {
    cairo_save(cr);
    cairo_translate(cr, 17.5, 13.5);
    if (!pinned) {
        cairo_rotate(cr, M_PI / 4);
    }
    cairo_move_to(cr, -2.5, -6);
    cairo_line_to(cr, 2.5, -6);
    cairo_line_to(cr, 2.5, -5);
    cairo_line_to(cr, 1.8, -4.5);
    cairo_line_to(cr, 1.8, -0.5);
    cairo_line_to(cr, 4.5, 1.5);
    cairo_line_to(cr, 4.5, 2.5);
    cairo_line_to(cr, -4.5, 2.5);
    cairo_line_to(cr, -4.5, 1.5);
    cairo_line_to(cr, -1.8, -0.5);
    cairo_line_to(cr, -1.8, -4.5);
    cairo_line_to(cr, -2.5, -5);
    cairo_close_path(cr);
    SetColour(cr, colour);
    if (pinned) {
        cairo_fill_preserve(cr);
    }
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, 0, 2.5);
    cairo_line_to(cr, 0, 6.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawCell(cairo_t* cr, int column, int row, CellBack back,
              const std::function<void(cairo_t*)>& glyph) {
    cairo_save(cr);
    cairo_translate(cr, column * kCellWidth, row * kCellPitch);
    cairo_rectangle(cr, 0, 0, kCellWidth, kCellHeight);
    cairo_clip(cr);
    CellBackground(cr, back);
    glyph(cr);
    cairo_restore(cr);
}

Surface CaptionButtons() {
    Surface surface = NewSurface(2 * kCellWidth, kSpriteRows * kCellPitch);
    Context context = NewContext(surface);
    cairo_t* cr = context.get();
    auto glyph = [](void (*draw)(cairo_t*, Colour), Colour colour) {
        return [draw, colour](cairo_t* c) { draw(c, colour); };
    };
    auto pin = [](Colour colour, bool pinned) {
        return [colour, pinned](cairo_t* c) { PinGlyph(c, colour, pinned); };
    };
    // Rows 0-3: close and minimise, normal and hot; their pressed cells in the second column.
    DrawCell(cr, 0, 0, CellBack::kNone, glyph(CloseGlyph, kMuted));
    DrawCell(cr, 0, 1, CellBack::kDanger, glyph(CloseGlyph, kWhite));
    DrawCell(cr, 0, 2, CellBack::kNone, glyph(MinimiseGlyph, kMuted));
    DrawCell(cr, 0, 3, CellBack::kHot, glyph(MinimiseGlyph, kInk));
    DrawCell(cr, 1, 0, CellBack::kDangerPressed, glyph(CloseGlyph, kWhite));
    DrawCell(cr, 1, 2, CellBack::kPressed, glyph(MinimiseGlyph, kInk));
    // Rows 4-11 (112-335): the cells the window chrome switches between.
    DrawCell(cr, 0, 4, CellBack::kNone, glyph(MaximiseGlyph, kMuted));
    DrawCell(cr, 0, 5, CellBack::kHot, glyph(MaximiseGlyph, kInk));
    DrawCell(cr, 0, 6, CellBack::kNone, glyph(RestoreGlyph, kMuted));
    DrawCell(cr, 0, 7, CellBack::kHot, glyph(RestoreGlyph, kInk));
    DrawCell(cr, 0, 8, CellBack::kNone, pin(kMuted, false));
    DrawCell(cr, 0, 9, CellBack::kHot, pin(kInk, false));
    DrawCell(cr, 0, 10, CellBack::kNone, pin(kAccent, true));
    DrawCell(cr, 0, 11, CellBack::kHot, pin(kAccentHot, true));
    return surface;
}

// A soft drop shadow for nine-grid use with the middle left out. Two skins read it with
// different corners: the message box with 23,13,23,33, where the window's edges lie in
// this image, and the menu with 13,5,13,20, which takes only the outer part of the same
// falloff, so the falloff must look right when cut short. More room below than above
// makes it a drop shadow.
Surface DropShadow() {
    constexpr int kWidth = 96;
    constexpr int kHeight = 112;
    constexpr double kOpacity = 0.24;
    // Per side (left, top, right, bottom): distance of the window's edge from the image's
    // edge, and the spread of the falloff outside it.
    // Per side (left, top, right, bottom): distance of the window's edge from the image's
    // edge. The shadow grows from nothing at the image's edge and is darkest at the
    // window, steeper near the window as a blurred edge is.
    static constexpr double kEdge[4] = {23, 13, 23, 33};
    constexpr double kCurve = 1.5;
    auto falloff = [](double distance, int side) {
        return std::pow(std::fmin(1.0, distance / kEdge[side]), kCurve);
    };
    Surface surface = NewSurface(kWidth, kHeight);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        const double fy = falloff(y + 0.5, 1) * falloff(kHeight - y - 0.5, 3);
        for (int x = 0; x < kWidth; ++x) {
            const double fx = falloff(x + 0.5, 0) * falloff(kWidth - x - 0.5, 2);
            const auto alpha = static_cast<std::uint32_t>(std::lround(kOpacity * fx * fy * 255));
            row[x] = alpha << 24; // black, premultiplied
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The timed notice's background: stretched over the whole window and drawn at fade 180.
Surface NoticeBackground() {
    Surface surface = NewSurface(250, 60);
    Context cr = NewContext(surface);
    FillRect(cr.get(), 0, 0, 250, 60, Rgb(0x16181C, 0.96));
    return surface;
}

void Chevron(cairo_t* cr, double cx, double cy, Colour colour) {
    cairo_move_to(cr, cx - 4, cy - 2);
    cairo_line_to(cr, cx, cy + 2);
    cairo_line_to(cr, cx + 4, cy - 2);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, colour);
    cairo_stroke(cr);
}

// Combo box frames, one state per row: normal, hot, pushed, disabled.
Surface ComboBox(int cellHeight) {
    constexpr int kWidth = 120;
    Surface surface = NewSurface(kWidth, 4 * cellHeight);
    Context context = NewContext(surface);
    cairo_t* cr = context.get();
    const Colour borders[] = {kLine, kFaint, kAccent, kLine};
    const Colour fills[] = {kWhite, kWhite, kWhite, kSurface};
    const Colour arrows[] = {kMuted, kInk, kAccent, kFaint};
    for (int state = 0; state < 4; ++state) {
        const double y = state * cellHeight;
        FillRoundedRect(cr, 0, y, kWidth, cellHeight, 4, fills[state]);
        StrokeRoundedRect(cr, 0, y, kWidth, cellHeight, 4, borders[state]);
        Chevron(cr, kWidth - 16, y + cellHeight / 2.0, arrows[state]);
    }
    return surface;
}

// Option (radio) marks side by side: off, off hot, on, on hot.
Surface OptionMarks() {
    constexpr int kSize = 18;
    Surface surface = NewSurface(4 * kSize, kSize);
    Context context = NewContext(surface);
    cairo_t* cr = context.get();
    for (int state = 0; state < 4; ++state) {
        const double cx = state * kSize + kSize / 2.0;
        const double cy = kSize / 2.0;
        const bool on = state >= 2;
        const bool hot = state % 2 == 1;
        FillCircle(cr, cx, cy, 7.5, on ? (hot ? kAccentHot : kAccent) : (hot ? kFaint : kLine));
        FillCircle(cr, cx, cy, on ? 5.5 : 6.5, kWhite);
        if (on) {
            FillCircle(cr, cx, cy, 3.5, hot ? kAccentHot : kAccent);
        }
    }
    return surface;
}

// Scroll-bar thumbs side by side: normal, hot, pushed.
Surface ScrollBar() {
    constexpr int kWidth = 10;
    constexpr int kHeight = 40;
    Surface surface = NewSurface(3 * kWidth, kHeight);
    Context context = NewContext(surface);
    const Colour thumbs[] = {Rgb(0x1F2329, 0.22), Rgb(0x1F2329, 0.36), Rgb(0x1F2329, 0.50)};
    for (int state = 0; state < 3; ++state) {
        FillRoundedRect(context.get(), state * kWidth + 2, 2, kWidth - 4, kHeight - 4, 3,
                        thumbs[state]);
    }
    return surface;
}

constexpr int kSliderLength = 200;
constexpr int kSliderTrack = 6;

Surface SliderTrack(Colour colour) {
    Surface surface = NewSurface(kSliderLength, kSliderTrack);
    Context cr = NewContext(surface);
    FillRoundedRect(cr.get(), 0, 0, kSliderLength, kSliderTrack, kSliderTrack / 2.0, colour);
    return surface;
}

Surface SliderThumb() {
    Surface surface = NewSurface(16, 16);
    Context context = NewContext(surface);
    FillCircle(context.get(), 8, 8, 7.5, kAccent);
    FillCircle(context.get(), 8, 8, 5.5, kWhite);
    return surface;
}

// Toggle switches, one per row: off, on.
Surface Switch() {
    constexpr int kWidth = 40;
    constexpr int kHeight = 22;
    Surface surface = NewSurface(kWidth, 2 * kHeight);
    Context context = NewContext(surface);
    cairo_t* cr = context.get();
    FillRoundedRect(cr, 0, 0, kWidth, kHeight, kHeight / 2.0, kFaint);
    FillCircle(cr, kHeight / 2.0, kHeight / 2.0, kHeight / 2.0 - 2, kWhite);
    FillRoundedRect(cr, 0, kHeight, kWidth, kHeight, kHeight / 2.0, kAccent);
    FillCircle(cr, kWidth - kHeight / 2.0, kHeight * 1.5, kHeight / 2.0 - 2, kWhite);
    return surface;
}

// The smallest icon on whole pixels: at 16 pixels the finder patterns are plain rings, and
// a few single modules stand for the data.
Surface SmallIcon(int size) {
    Surface surface = NewSurface(size, size);
    Context context = NewContext(surface);
    cairo_t* cr = context.get();
    FillRoundedRect(cr, 0, 0, size, size, size * 0.2, kAccent);
    const double grid = (size - 10) / 2.0;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const auto& [gx, gy] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{0, 6}}) {
        cairo_rectangle(cr, grid + gx, grid + gy, 4, 4);
        cairo_rectangle(cr, grid + gx + 1, grid + gy + 1, 2, 2);
    }
    for (const auto& [gx, gy] : {std::pair{6, 6}, std::pair{9, 6}, std::pair{7, 7}, std::pair{8, 8},
                                 std::pair{6, 9}, std::pair{9, 9}}) {
        cairo_rectangle(cr, grid + gx, grid + gy, 1, 1);
    }
    SetColour(cr, kWhite);
    cairo_fill(cr);
    return surface;
}

// The program icon: a green tile with a stylised QR code, drawn afresh at each size.
Surface Icon(int size) {
    if (size <= 16) {
        return SmallIcon(size);
    }
    Surface surface = NewSurface(size, size);
    Context context = NewContext(surface);
    cairo_t* cr = context.get();
    const double s = size;
    const double tile = s * 0.875;
    const double origin = (s - tile) / 2;
    FillRoundedRect(cr, origin, origin, tile, tile, tile * 0.22, kAccent);

    // An 11-unit grid: three finder patterns (5 x 5) and a few data modules.
    const double unit = tile * 0.60 / 11;
    const double grid = origin + (tile - 11 * unit) / 2;
    auto module = [&](double gx, double gy, double w, double h) {
        cairo_rectangle(cr, grid + gx * unit, grid + gy * unit, w * unit, h * unit);
    };
    auto finder = [&](double gx, double gy) {
        RoundedRect(cr, grid + gx * unit, grid + gy * unit, 5 * unit, 5 * unit, unit * 0.9);
        RoundedRect(cr, grid + (gx + 1) * unit, grid + (gy + 1) * unit, 3 * unit, 3 * unit,
                    unit * 0.3);
        module(gx + 2, gy + 2, 1, 1);
    };
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    finder(0, 0);
    finder(6, 0);
    finder(0, 6);
    const int data[][2] = {{6, 6},  {8, 6}, {10, 6}, {7, 7},  {9, 7},  {6, 8}, {8, 8},
                           {10, 8}, {7, 9}, {10, 9}, {6, 10}, {8, 10}, {9, 10}};
    for (const auto& [gx, gy] : data) {
        module(gx, gy, 1, 1);
    }
    SetColour(cr, kWhite);
    cairo_fill(cr);
    return surface;
}

struct Output {
    std::string name;
    std::function<bool(const fs::path&)> write;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: SkinImages <skin folder> <icon folder>\n");
        return 2;
    }
    const fs::path skinFolder = argv[1];
    const fs::path iconFolder = argv[2];

    auto png = [](Surface (*make)()) {
        return [make](const fs::path& path) { return WritePng(make(), path); };
    };
    auto psd = [](Surface (*make)()) {
        return [make](const fs::path& path) { return WritePsd(make(), path); };
    };
    std::vector<Output> outputs = {
        {"com/sbtn/combobox.png", [](const fs::path& p) { return WritePng(ComboBox(30), p); }},
        {"com/sbtn/combobox_40.png", [](const fs::path& p) { return WritePng(ComboBox(40), p); }},
        {"com/sbtn/option.png", png(OptionMarks)},
        {"com/sbtn/scrollbar.png", png(ScrollBar)},
        {"com/sbtn/scrollbar.psd", psd(ScrollBar)},
        {"com/sbtn/slider_bg.png",
         [](const fs::path& p) { return WritePng(SliderTrack(kLine), p); }},
        {"com/sbtn/slider_fg.bmp",
         [](const fs::path& p) { return WriteBmp24(SliderTrack(kAccent), p, kWhite); }},
        {"com/sbtn/slider_thumb.bmp",
         [](const fs::path& p) { return WriteBmp24(SliderThumb(), p, kWhite); }},
        {"com/sbtn/switch.png", png(Switch)},
        {"com/sbtn/switch.psd", psd(Switch)},
        {"com/sbtn/tbtn.png", png(CaptionButtons)},
        {"com/shadow.png", png(DropShadow)},
        {"com/trans_black_bg.png", png(NoticeBackground)},
    };

    bool ok = true;
    std::error_code error;
    for (const Output& output : outputs) {
        const fs::path path = skinFolder / output.name;
        fs::create_directories(path.parent_path(), error);
        if (!output.write(path)) {
            std::fprintf(stderr, "SkinImages: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    fs::create_directories(iconFolder, error);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const fs::path path = iconFolder / ("vellora-" + std::to_string(size) + ".png");
        if (!WritePng(Icon(size), path)) {
            std::fprintf(stderr, "SkinImages: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    cairo_debug_reset_static_data();
    return ok ? 0 : 1;
}
