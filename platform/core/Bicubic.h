// Scaling of premultiplied 32-bit pictures by separable convolution.
#pragma once

#include "platform/core/GdiInternal.h"
#include "platform/core/PixelBytes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace win32::gdi {

enum class ScaleFilter {
    CatmullRom, // cubic, sharp: keeps module edges of a QR code crisp
    Triangle,   // bilinear
    Nearest,
};

struct ScaledPicture {
    PixelBytes bits; // top-down B, G, R, A rows of width * 4 bytes, premultiplied
    int width = 0;
    int height = 0;
    bool opaque = false; // known to be opaque everywhere
};

// Scales the whole source to width x height. For a reduction the kernel is widened by the scale
// factor so that it filters out what the smaller picture cannot hold. Outside its edges the
// source repeats its edge pixels. Nothing for an empty source or target.
std::optional<ScaledPicture> Scale(const PixelBuffer& source, int width, int height,
                                   ScaleFilter filter);

// The same scaling written straight into target's rows, when the result is opaque everywhere
// (an opaque grey source, scaled by a filter other than Nearest): it then covers what lay there,
// and no picture of its own is made. False, with target untouched, for any other source.
bool ScaleOpaqueInto(const PixelBuffer& source, const PixelBuffer& target, ScaleFilter filter);

// The same cubic scaling done by pixman's separable convolution, kept to measure against.
std::optional<ScaledPicture> ScaleWithPixman(const PixelBuffer& source, int width, int height);

} // namespace win32::gdi
