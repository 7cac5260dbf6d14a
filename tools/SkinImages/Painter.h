// Drawing functions shared by the skin images: owned cairo objects, the palette, shapes.
#pragma once

#include <cairo.h>

#include <memory>

namespace skinimages {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// A transparent ARGB32 surface of the given size.
Surface NewSurface(int width, int height);
Context NewContext(const Surface& surface);

struct Colour {
    double r, g, b, a = 1.0;
};

// 0xRRGGBB with an alpha of 0..1.
constexpr Colour Rgb(unsigned rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// One palette for the whole skin: neutral greys with the green of the notice buttons.
namespace palette {
inline constexpr Colour kAccent = Rgb(0x1AAD19);
inline constexpr Colour kAccentHot = Rgb(0x129611);
inline constexpr Colour kAccentSoft = Rgb(0xE8F6E8);
inline constexpr Colour kInk = Rgb(0x1F2329);
inline constexpr Colour kMuted = Rgb(0x646A73);
inline constexpr Colour kFaint = Rgb(0xBBBFC4);
inline constexpr Colour kLine = Rgb(0xDEE0E3);
inline constexpr Colour kSurface = Rgb(0xF5F6F7);
inline constexpr Colour kWhite = Rgb(0xFFFFFF);
inline constexpr Colour kHover = Rgb(0x1F2329, 0.08);
inline constexpr Colour kPressed = Rgb(0x1F2329, 0.14);
inline constexpr Colour kDanger = Rgb(0xE5484D);
inline constexpr Colour kDangerPressed = Rgb(0xC93B40);
} // namespace palette

void SetColour(cairo_t* cr, Colour colour);
void RoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);
void FillRect(cairo_t* cr, double x, double y, double width, double height, Colour colour);
void FillRoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius,
                     Colour colour);
// A one-pixel outline that lands on whole pixels.
void StrokeRoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius,
                       Colour colour, double lineWidth = 1.0);
void FillCircle(cairo_t* cr, double cx, double cy, double radius, Colour colour);

} // namespace skinimages
