// Drawing into raw 32-bit premultiplied pixels (a window's DIB section) with cairo and pango:
// fills, gradients, borders, image descriptors, plain and formatted text.
#pragma once

#include "toolkit/render/Font.h"
#include "toolkit/render/FormattedText.h"
#include "toolkit/render/ImageDescriptor.h"
#include "toolkit/render/ImageView.h"

#include "platform/win32.h"

#include <cstdint>
#include <string_view>

struct _cairo;
struct _cairo_surface;

namespace DuiLib {

// Border pen styles, as the system's pen styles.
enum PenStyle : int {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
};

class RenderTarget {
public:
    // bits: top-down rows of B, G, R, A bytes, premultiplied, stride a multiple of 4 and at
    // least 4 * width. The pixels are borrowed and must outlive the target. With a scale above 1
    // each unit drawn in takes scale pixels each way (a window on a scaled desktop): shapes and
    // text are drawn at the pixels' resolution, and width and height in units are the pixels'
    // divided by it.
    RenderTarget(std::uint8_t* bits, int width, int height, int stride, int scale = 1);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool IsValid() const { return m_cr != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The area being painted: nothing is drawn outside it. Starts as the whole target.
    void SetClip(const win32::RECT& paintArea);
    const win32::RECT& GetClip() const { return m_clip; }

    // Alpha 0 paints nothing, 255 paints opaque, anything else blends.
    void FillRect(const win32::RECT& rect, win32::DWORD colour);
    // Makes the area fully transparent (the ground of a layered window).
    void Clear(const win32::RECT& rect);
    // 16 bands from top to bottom colour.
    void FillGradient(const win32::RECT& rect, win32::DWORD top, win32::DWORD bottom);
    // 8 bands from top to middle colour in the upper half, 8 from middle to bottom in the lower.
    void FillGradient(const win32::RECT& rect, win32::DWORD top, win32::DWORD middle,
                      win32::DWORD bottom);

    // Drawn inside frame; widths per side (left, top, right, bottom). Only red, green and blue
    // of the colour are used. With a round size (the corners' ellipse) the border is a rounded
    // rectangle of the left width.
    void DrawBorder(const win32::RECT& frame, const win32::RECT& widths, win32::DWORD colour,
                    int penStyle = kPenSolid, win32::SIZE round = {});
    // The 1-pixel red outline of a repainted area ("showdirty").
    void DrawDirtyOutline(const win32::RECT& area);

    // Draws the descriptor's part of image for a control at control. Returns false when nothing
    // was drawn because the destination misses the control or the area being painted.
    bool DrawImage(const ImageView& image, const ImageDescriptor& descriptor,
                   const win32::RECT& control);

    // Text placed in rect by DT_* flags, clipped to rect. Returns the rectangle the text takes;
    // with DT_CALCRECT nothing is drawn and the rectangle keeps rect's left and top.
    // Without DT_NOPREFIX an "&" underlines the next character and "&&" draws one "&".
    win32::RECT DrawText(std::u16string_view text, const win32::RECT& rect, win32::DWORD colour,
                         const FontSpec& font, win32::UINT flags);

    // Formatted text (the tags and escapes of "showhtml" labels) placed in rect like DrawText.
    FormattedTextResult DrawFormattedText(std::u16string_view text, const win32::RECT& rect,
                                          const FormattedTextOptions& options);

private:
    int m_width = 0;
    int m_height = 0;
    win32::RECT m_clip{};
    _cairo_surface* m_surface = nullptr;
    _cairo* m_cr = nullptr;
};

// The size that DrawText with DT_CALCRECT gives for a rectangle maxWidth wide.
win32::SIZE MeasureText(std::u16string_view text, const FontSpec& font, win32::UINT flags,
                        int maxWidth);

// The size of formatted text in a rectangle maxWidth wide.
FormattedTextResult MeasureFormattedText(std::u16string_view text, int maxWidth,
                                         const FormattedTextOptions& options);

} // namespace DuiLib
