// Drawing image descriptors: destination, source, nine-grid, tiles, hole and fade.
#include "toolkit/render/Geometry.h"
#include "toolkit/render/PangoSupport.h"
#include "toolkit/render/RenderTarget.h"

namespace DuiLib {

using render::CairoPtr;
using render::Intersect;
using render::IsEmpty;
using render::SurfacePtr;

namespace {

using render::Height;
using render::Width;

// Draws one descriptor's image into the target. DrawImage settles where the image goes and which
// part of it is taken, wraps the borrowed pixels in a cairo surface, and DrawGrid cuts the two
// rectangles into up to nine matching pieces. Each piece goes through DrawStretched or DrawTiled,
// and both end in PaintPattern. The clip travels beside the pieces and never changes their
// geometry, so a partial repaint puts every pixel where a full one would. A descriptor rectangle
// of four zeros counts as not given.
bool IsZero(const win32::RECT& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// Source is in image pixels, dest in the target's units; the ratio of their sizes is the stretch.
// Neither may be empty by the time a pattern is made from it.
struct Piece {
    win32::RECT source;
    win32::RECT dest;
};

// The source part as a pattern stretched from source to dest; the edges are padded so that
// pixels beside the part do not bleed into it.
cairo_pattern_t* StretchedPattern(cairo_surface_t* image, const Piece& piece) {
    // A sub-surface, so that the padding starts at the piece's own edges and not at those of the
    // whole image.
    SurfacePtr part{cairo_surface_create_for_rectangle(image, piece.source.left, piece.source.top,
                                                       Width(piece.source), Height(piece.source))};
    // The pattern takes its own reference to the surface, so part may go at the return. The caller
    // has to destroy the pattern.
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part.get());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Source over dest, not the reverse, because cairo's pattern matrix leads from the drawing
    // back to the image. 10 image pixels over 40 units give 0.25. The callers have already turned
    // away an empty dest, which would divide by zero.
    const double sx = static_cast<double>(Width(piece.source)) / Width(piece.dest);
    const double sy = static_cast<double>(Height(piece.source)) / Height(piece.dest);
    const bool unscaled = sx == 1.0 && sy == 1.0;
    cairo_pattern_set_filter(pattern, unscaled ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, sx, sy);
    // The translation acts before the scale. With dest from 100 to 140 and a source 10 wide, x =
    // 120 becomes (120 - 100) * 0.25 = 5, the middle of the source.
    cairo_matrix_translate(&matrix, -piece.dest.left, -piece.dest.top);
    cairo_pattern_set_matrix(pattern, &matrix);
    return pattern;
}

// Only area is touched, while the pattern's matrix fixes where the picture lies, so a smaller area
// cuts the picture without shifting it. The save and restore keep the clip and the source from
// reaching later drawing. The pattern stays the caller's.
void PaintPattern(cairo_t* cr, cairo_pattern_t* pattern, const win32::RECT& area, double alpha) {
    cairo_save(cr);
    cairo_rectangle(cr, area.left, area.top, Width(area), Height(area));
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    if (alpha >= 1.0) {
        cairo_paint(cr);
    } else {
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void DrawStretched(cairo_t* cr, cairo_surface_t* image, const Piece& piece, const win32::RECT& clip,
                   double alpha) {
    // Only the painted area is cut by the clip; the pattern below is still built from the whole
    // piece, or the stretch would change with each repaint.
    const win32::RECT area = Intersect(piece.dest, clip);
    if (IsEmpty(area) || IsEmpty(piece.source)) {
        return;
    }
    cairo_pattern_t* pattern = StretchedPattern(image, piece);
    PaintPattern(cr, pattern, area, alpha);
    cairo_pattern_destroy(pattern);
}

// One tile is the source stretched along the axes that are not tiled; it repeats along the
// others, the last copy cut at the edge.
void DrawTiled(cairo_t* cr, cairo_surface_t* image, const Piece& piece, bool xTiled, bool yTiled,
               const win32::RECT& clip, double alpha) {
    const win32::RECT area = Intersect(piece.dest, clip);
    if (IsEmpty(area) || IsEmpty(piece.source)) {
        return;
    }
    // A source of 8 by 20 in a dest of 100 by 40, tiled along x only, gives a tile of 8 by 40. It
    // appears 13 times, the last copy cut to 4 units.
    const int tileWidth = xTiled ? Width(piece.source) : Width(piece.dest);
    const int tileHeight = yTiled ? Height(piece.source) : Height(piece.dest);
    // At the target's resolution, so that a scaled desktop shows the tile as sharp as the rest.
    double scaleX = 1;
    double scaleY = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr), &scaleX, &scaleY);
    SurfacePtr tile{cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                               static_cast<int>(tileWidth * scaleX),
                                               static_cast<int>(tileHeight * scaleY))};
    // Cairo reports a failed creation through the status of the surface it returns, not through a
    // null pointer.
    if (cairo_surface_status(tile.get()) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    // From here on the tile is drawn in units again: at scale 2 the 8 by 40 tile has 16 by 80
    // pixels behind it.
    cairo_surface_set_device_scale(tile.get(), scaleX, scaleY);
    {
        // The inner block ends the tile's context before the tile serves as a source.
        CairoPtr tileCr{cairo_create(tile.get())};
        const Piece toTile{piece.source, {0, 0, tileWidth, tileHeight}};
        cairo_pattern_t* pattern = StretchedPattern(image, toTile);
        cairo_set_operator(tileCr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source(tileCr.get(), pattern);
        cairo_paint(tileCr.get());
        cairo_pattern_destroy(pattern);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.get());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t matrix;
    // Pins the first tile to the piece's corner rather than the clip's, so that neighbouring
    // repaints continue the same pattern.
    cairo_matrix_init_translate(&matrix, -piece.dest.left, -piece.dest.top);
    cairo_pattern_set_matrix(pattern, &matrix);
    PaintPattern(cr, pattern, area, alpha);
    cairo_pattern_destroy(pattern);
}

// Where the descriptor puts the image in the control; false for edges so far out that they are
// no skin's: they would overflow the arithmetic of the pieces.
bool DestOf(const ImageDescriptor& descriptor, const win32::RECT& control, win32::RECT& dest) {
    dest = control;
    if (!IsZero(descriptor.dest)) {
        const win32::RECT& d = descriptor.dest;
        // Right and bottom stop at the control, and the image is then squeezed into what remains,
        // not cropped. For a control from 10 to 110 and a descriptor from 20 to 200, dest runs
        // from 30 to 110.
        dest = {render::Add(control.left, d.left), render::Add(control.top, d.top),
                std::min(render::Add(control.left, d.right), control.right),
                std::min(render::Add(control.top, d.bottom), control.bottom)};
    }
    constexpr int kMaxCoordinate = 1 << 24;
    // The control's own edges are checked as well when the descriptor gives no dest.
    for (const int edge : {dest.left, dest.top, dest.right, dest.bottom}) {
        if (edge < -kMaxCoordinate || edge > kMaxCoordinate)
            return false;
    }
    return true;
}

// The part of the image the descriptor takes, inside the image.
win32::RECT SourceOf(const ImageDescriptor& descriptor, const ImageView& image) {
    if (IsZero(descriptor.source))
        return {0, 0, image.width, image.height};
    // A part wholly beside the image comes out inverted, as 60 to 50 for a part from 60 to 80 in
    // an image 50 wide; DrawImage drops it as empty.
    return {std::max(descriptor.source.left, 0), std::max(descriptor.source.top, 0),
            std::min(descriptor.source.right, image.width),
            std::min(descriptor.source.bottom, image.height)};
}

// The nine pieces of source into dest: the corners keep their size, the edges stretch along
// them, the middle stretches or tiles, or is left out as a hole.
void DrawGrid(cairo_t* target, cairo_surface_t* image, const win32::RECT& source,
              const win32::RECT& dest, const ImageDescriptor& descriptor, const win32::RECT& clip) {
    const double alpha = descriptor.fade / 255.0;
    const win32::RECT& c = descriptor.corner;
    // Left and top are served first, and right and bottom get what is left, so the source columns
    // and rows cannot overlap. Margins 7 and 6 in a source 10 wide become 7 and 3.
    const int cl = std::clamp<int>(c.left, 0, render::Width(source));
    const int ct = std::clamp<int>(c.top, 0, render::Height(source));
    const int cr = std::clamp<int>(c.right, 0, render::Width(source) - cl);
    const int cb = std::clamp<int>(c.bottom, 0, render::Height(source) - ct);
    // Without margins the middle piece is the whole image, and a hole would leave nothing; the
    // hole counts only with a real grid.
    const bool grid = cl > 0 || ct > 0 || cr > 0 || cb > 0;

    const int sx[4] = {source.left, source.left + cl, source.right - cr, source.right};
    const int sy[4] = {source.top, source.top + ct, source.bottom - cb, source.bottom};
    // The margins are carried over unscaled. A source from 0 to 30 with margins of 5 has its cuts
    // at 0, 5, 25, 30; a dest from 100 to 200 has them at 100, 105, 195, 200. Only the middle
    // column stretches, from 20 to 90.
    const int dx[4] = {dest.left, dest.left + cl, dest.right - cr, dest.right};
    const int dy[4] = {dest.top, dest.top + ct, dest.bottom - cb, dest.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Piece piece{{sx[column], sy[row], sx[column + 1], sy[row + 1]},
                              {dx[column], dy[row], dx[column + 1], dy[row + 1]}};
            if (IsEmpty(piece.source) || IsEmpty(piece.dest)) {
                continue;
            }
            const bool middle = row == 1 && column == 1;
            if (middle && grid && descriptor.hole) {
                continue;
            }
            if (middle && (descriptor.xTiled || descriptor.yTiled)) {
                DrawTiled(target, image, piece, descriptor.xTiled, descriptor.yTiled, clip, alpha);
            } else {
                DrawStretched(target, image, piece, clip, alpha);
            }
        }
    }
}

} // namespace

bool RenderTarget::DrawImage(const ImageView& image, const ImageDescriptor& descriptor,
                             const win32::RECT& control) {
    if (m_cr == nullptr || image.IsEmpty() || descriptor.fade <= 0) {
        return false;
    }
    win32::RECT dest{};
    if (!DestOf(descriptor, control, dest))
        return false;
    // The control is needed here too, because a negative left or top in the descriptor puts dest
    // outside it.
    const win32::RECT clip = Intersect(Intersect(dest, control), m_clip);
    if (IsEmpty(clip)) {
        return false;
    }
    const win32::RECT source = SourceOf(descriptor, image);
    if (IsEmpty(source)) {
        return false;
    }
    // cairo only reads these pixels.
    SurfacePtr surface{cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.bits),
                                                           CAIRO_FORMAT_ARGB32, image.width,
                                                           image.height, image.stride)};
    // Cairo also refuses a stride it cannot use this way.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    // True from here on means that the pieces were handed to cairo, even if the clip shows only
    // the hole.
    DrawGrid(m_cr, surface.get(), source, dest, descriptor, clip);
    return true;
}

} // namespace DuiLib
