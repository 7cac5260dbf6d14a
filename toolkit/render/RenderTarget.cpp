// The drawing target: fills, gradients and borders.
#include "toolkit/render/RenderTarget.h"
#include "toolkit/render/Geometry.h"
#include "toolkit/render/PangoSupport.h"

#include <cmath>

namespace DuiLib {

using render::Intersect;
using render::IsEmpty;

namespace {

// Wraps the caller's pixels in a cairo surface and context and paints fills, gradients and borders
// into them. FillRect is the base: gradients are rows of filled bands, and a plain border is four
// filled strips; only dashed or rounded borders are stroked as paths. m_clip is kept outside
// cairo, so each operation cuts its own shape to it. A failed construction leaves m_cr null, which
// the drawing methods test before touching cairo. State changed for one shape is saved and
// restored around it.
constexpr int kGradientSteps = 16;

int Channel(win32::DWORD colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

// Mixes the four channels separately, alpha included. Dividing by steps - 1 makes the first step
// exactly from and the last exactly to: between 0 and 255 in 16 steps, step 5 gives 255 * 5 / 15 =
// 85. A single step yields from and avoids dividing by zero.
win32::DWORD Mix(win32::DWORD from, win32::DWORD to, int step, int steps) {
    win32::DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = Channel(from, shift);
        const int b = Channel(to, shift);
        const int v =
            steps <= 1 ? a : a + static_cast<int>(std::lround((b - a) * step / (steps - 1.0)));
        out |= static_cast<win32::DWORD>(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

// Band step of steps equal bands from the top of rect down.
win32::RECT Band(const win32::RECT& rect, int step, int steps) {
    const long long height = render::Height(rect);
    // Multiplying before dividing makes each band end where the next begins, with no gaps from
    // rounding. A height of 10 in 16 steps gives 0 to 0 for the first band, which FillRect skips
    // as empty, and 0 to 1 for the second.
    return win32::RECT{rect.left, render::Clamped(rect.top + height * step / steps), rect.right,
                       render::Clamped(rect.top + height * (step + 1) / steps)};
}

void Rectangle(cairo_t* cr, const win32::RECT& r) {
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The system's pen patterns in pixels for a 1-pixel pen, growing with the width.
void SetDash(cairo_t* cr, int penStyle, double width) {
    static constexpr double kDash[] = {18, 6};
    static constexpr double kDot[] = {3, 3};
    static constexpr double kDashDot[] = {9, 6, 3, 6};
    static constexpr double kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    const double* pattern = nullptr;
    int count = 0;
    switch (penStyle) {
    case kPenDash:
        pattern = kDash, count = 2;
        break;
    case kPenDot:
        pattern = kDot, count = 2;
        break;
    case kPenDashDot:
        pattern = kDashDot, count = 4;
        break;
    case kPenDashDotDot:
        pattern = kDashDotDot, count = 6;
        break;
    default:
        // An empty dash list means an unbroken line; solid and unknown styles end here.
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    // Room for the longest pattern, the six numbers of kDashDotDot.
    double scaled[6];
    for (int i = 0; i < count; ++i) {
        // A dash pen 2 wide draws 36 and skips 12.
        scaled[i] = pattern[i] * width;
    }
    cairo_set_dash(cr, scaled, count, 0);
}

// Only adds to the path; the caller strokes it. Radii are held to half the sides so that opposite
// corners cannot cross: a radius of 8 in a width of 10 becomes 5.
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    // One missing radius is enough for square corners. It also keeps a zero out of cairo_scale,
    // which would put the context into an error state.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    const auto corner = [&](double cx, double cy, double from, double to) {
        // A unit circle's arc under this scale becomes the corner's ellipse. The restore keeps the
        // path but drops the scale, so the later stroke has an even width.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // Clockwise from the top right. Cairo joins each arc to the end of the one before, which makes
    // the right, bottom and left sides; closing the path adds the top.
    corner(x + w - rx, y + ry, -M_PI / 2, 0);
    corner(x + w - rx, y + h - ry, 0, M_PI / 2);
    corner(x + rx, y + h - ry, M_PI / 2, M_PI);
    corner(x + rx, y + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

} // namespace

// Width and height arrive in pixels and are kept in units: 101 pixels at scale 2 are 50 units. The
// clip is built from m_width and m_height, so those members must stay declared before it.
RenderTarget::RenderTarget(std::uint8_t* bits, int width, int height, int stride, int scale)
    : m_width(scale > 0 ? width / scale : 0),
      m_height(scale > 0 ? height / scale : 0), m_clip{0, 0, m_width, m_height} {
    if (bits == nullptr || m_width <= 0 || m_height <= 0 || stride % 4 != 0 ||
        stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) {
        m_width = m_height = 0;
        m_clip = {};
        return;
    }
    m_surface =
        cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo hands back an error object instead of null, and that still has to be destroyed.
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        return;
    }
    cairo_surface_set_device_scale(m_surface, scale, scale);
    m_cr = cairo_create(m_surface);
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
    }
}

RenderTarget::~RenderTarget() {
    if (m_cr != nullptr) {
        cairo_destroy(m_cr);
    }
    if (m_surface != nullptr) {
        // Completes pending drawing in the borrowed pixels, which the owner goes on using.
        cairo_surface_flush(m_surface);
        cairo_surface_destroy(m_surface);
    }
}

void RenderTarget::SetClip(const win32::RECT& paintArea) {
    // Replaces the former clip rather than narrowing it, so a later call can widen the area again.
    m_clip = Intersect(paintArea, win32::RECT{0, 0, m_width, m_height});
}

void RenderTarget::FillRect(const win32::RECT& rect, win32::DWORD colour) {
    const int alpha = Channel(colour, 24);
    const win32::RECT area = Intersect(rect, m_clip);
    if (m_cr == nullptr || alpha == 0 || IsEmpty(area)) {
        return;
    }
    cairo_save(m_cr);
    // An opaque colour overwrites without reading what lies below; the others blend over it.
    cairo_set_operator(m_cr, alpha == 255 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    // Cairo wants the colour not premultiplied and does that itself: 0x80FF0000 on a transparent
    // pixel is stored with red 128.
    cairo_set_source_rgba(m_cr, Channel(colour, 16) / 255.0, Channel(colour, 8) / 255.0,
                          Channel(colour, 0) / 255.0, alpha / 255.0);
    Rectangle(m_cr, area);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void RenderTarget::Clear(const win32::RECT& rect) {
    const win32::RECT area = Intersect(rect, m_clip);
    if (m_cr == nullptr || IsEmpty(area)) {
        return;
    }
    cairo_save(m_cr);
    // FillRect cannot do this, since it returns at alpha 0 and would only blend anyway.
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    Rectangle(m_cr, area);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void RenderTarget::FillGradient(const win32::RECT& rect, win32::DWORD top, win32::DWORD bottom) {
    for (int step = 0; step < kGradientSteps; ++step) {
        // Bands are computed from the whole rect and cut to the clip afterwards, so a partial
        // repaint shows the same colours in the same rows.
        FillRect(Band(rect, step, kGradientSteps), Mix(top, bottom, step, kGradientSteps));
    }
}

void RenderTarget::FillGradient(const win32::RECT& rect, win32::DWORD top, win32::DWORD middle,
                                win32::DWORD bottom) {
    // kGradientSteps has to stay even for the two halves to use all the steps.
    constexpr int kHalfSteps = kGradientSteps / 2;
    // An odd height gives its extra row to the lower half: 11 rows split into 5 and 6.
    const int half = render::Clamped(rect.top + static_cast<long long>(render::Height(rect)) / 2);
    const win32::RECT upper{rect.left, rect.top, rect.right, half};
    const win32::RECT lower{rect.left, half, rect.right, rect.bottom};
    for (int step = 0; step < kHalfSteps; ++step) {
        FillRect(Band(upper, step, kHalfSteps), Mix(top, middle, step, kHalfSteps));
        // The middle colour fills two bands, the last of the upper half and the first of the
        // lower.
        FillRect(Band(lower, step, kHalfSteps), Mix(middle, bottom, step, kHalfSteps));
    }
}

void RenderTarget::DrawBorder(const win32::RECT& frame, const win32::RECT& widths,
                              win32::DWORD colour, int penStyle, win32::SIZE round) {
    if (m_cr == nullptr || IsEmpty(frame) || IsEmpty(m_clip)) {
        return;
    }
    // Without this a colour given as 0x00FF0000 would be skipped by FillRect as transparent.
    const win32::DWORD opaque = colour | 0xFF000000;
    const bool solid = penStyle < kPenDash || penStyle > kPenDashDotDot;
    const bool rounded = round.cx > 0 || round.cy > 0;
    if (solid && !rounded) {
        // Pixel-exact bands inside the frame.
        using render::Add;
        // A side of width 0 gives an empty strip and paints nothing. The strips overlap in the
        // corners, which does not show because the colour is opaque.
        FillRect({frame.left, frame.top, Add(frame.left, widths.left), frame.bottom}, opaque);
        FillRect({frame.left, frame.top, frame.right, Add(frame.top, widths.top)}, opaque);
        FillRect({Add(frame.right, -widths.right), frame.top, frame.right, frame.bottom}, opaque);
        FillRect({frame.left, Add(frame.bottom, -widths.bottom), frame.right, frame.bottom},
                 opaque);
        return;
    }
    cairo_save(m_cr);
    // Strokes do not pass through FillRect, so the clip has to be set in cairo.
    Rectangle(m_cr, Intersect(frame, m_clip));
    cairo_clip(m_cr);
    render::SetOpaqueSource(m_cr, opaque);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    const double x = frame.left, y = frame.top;
    const double w = render::Width(frame), h = render::Height(frame);
    if (rounded) {
        const double line = std::max(widths.left, 1);
        cairo_set_line_width(m_cr, line);
        SetDash(m_cr, penStyle, line);
        // Inset by half the line, because a stroke lies on both sides of its path: a line of 3
        // moves the path in by 1.5, and its outer edge meets the frame. The round size is the
        // ellipse's full width and height, halved here to radii.
        RoundedRectangle(m_cr, x + line / 2, y + line / 2, w - line, h - line, round.cx / 2.0,
                         round.cy / 2.0);
        cairo_stroke(m_cr);
    } else {
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        // Each side is its own stroke, with its own width and a dash pattern that starts afresh.
        // The sides run clockwise; a top width of 3 centres the line at y + 1.5 and covers y to y
        // + 3.
        const auto side = [&](int width, double x0, double y0, double x1, double y1) {
            if (width <= 0) {
                return;
            }
            cairo_set_line_width(m_cr, width);
            SetDash(m_cr, penStyle, width);
            cairo_move_to(m_cr, x0, y0);
            cairo_line_to(m_cr, x1, y1);
            cairo_stroke(m_cr);
        };
        side(widths.top, x, y + widths.top / 2.0, x + w, y + widths.top / 2.0);
        side(widths.right, x + w - widths.right / 2.0, y, x + w - widths.right / 2.0, y + h);
        side(widths.bottom, x + w, y + h - widths.bottom / 2.0, x, y + h - widths.bottom / 2.0);
        side(widths.left, x + widths.left / 2.0, y + h, x + widths.left / 2.0, y);
    }
    cairo_restore(m_cr);
}

void RenderTarget::DrawDirtyOutline(const win32::RECT& area) {
    DrawBorder(area, {1, 1, 1, 1}, 0xFFFF0000);
}

} // namespace DuiLib
