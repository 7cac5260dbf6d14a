// Drawing functions shared by the skin images.
#include "tools/SkinImages/Painter.h"

#include <cmath>

namespace skinimages {

// Creates cairo surfaces and contexts under owning pointers and draws simple filled or outlined
// shapes. Each shape adds its path, sets the colour and then fills or strokes, which also clears
// the path; a path left open by the caller would be painted with it. The colour and line width
// stay set on the context afterwards.
Surface NewSurface(int width, int height) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

Context NewContext(const Surface& surface) {
    Context cr(cairo_create(surface.get()));
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GOOD);
    return cr;
}

void SetColour(cairo_t* cr, Colour colour) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

void RoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
    // Keeps opposite corners from overlapping: a radius of 15 in a 40 x 22 box becomes 11, giving
    // round ends.
    radius = std::fmin(radius, std::fmin(width, height) / 2);
    // Without a new sub-path, the first arc would be joined by a line to the current point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void FillRect(cairo_t* cr, double x, double y, double width, double height, Colour colour) {
    cairo_rectangle(cr, x, y, width, height);
    SetColour(cr, colour);
    cairo_fill(cr);
}

void FillRoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius,
                     Colour colour) {
    RoundedRect(cr, x, y, width, height, radius);
    SetColour(cr, colour);
    cairo_fill(cr);
}

void StrokeRoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius,
                       Colour colour, double lineWidth) {
    // A stroke lies half on each side of its path. At x = 12 and width 1 the path runs at 12.5, so
    // the line covers 12 to 13 and stays inside the box.
    const double inset = lineWidth / 2;
    RoundedRect(cr, x + inset, y + inset, width - lineWidth, height - lineWidth, radius);
    SetColour(cr, colour);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void FillCircle(cairo_t* cr, double cx, double cy, double radius, Colour colour) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    SetColour(cr, colour);
    cairo_fill(cr);
}

} // namespace skinimages
