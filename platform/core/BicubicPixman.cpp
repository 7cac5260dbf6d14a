// Cubic scaling through pixman's separable convolution filter, to measure our own against.
#include "platform/core/Bicubic.h"

#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace win32::gdi {
namespace {

// Scales a pixel buffer to a requested size by letting pixman resample it with a cubic kernel.
// ScaleWithPixman wraps the source and a newly allocated result in pixman images, gives the source
// image a scale transform, an edge rule and a separable filter, then composites it once onto the
// result. The images borrow the pixel memory, so the Image pointers release pixman's objects on
// all return paths without touching the pixels.
struct ImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;

} // namespace

std::optional<ScaledPicture> ScaleWithPixman(const PixelBuffer& source, int width, int height) {
    if (!source.bits || source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    ScaledPicture result{PixelBytes(static_cast<std::size_t>(width) * height * 4), width, height};
    // pixman's a8r8g8b8 is premultiplied B, G, R, A in memory on a little-endian machine.
    Image from(pixman_image_create_bits(PIXMAN_a8r8g8b8, source.width, source.height,
                                        reinterpret_cast<std::uint32_t*>(source.bits),
                                        source.stride));
    Image to(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height,
                                      reinterpret_cast<std::uint32_t*>(result.bits.data()),
                                      width * 4));
    if (!from || !to)
        return std::nullopt;
    // Pixman's transform leads from result to source, so the factors are source over result: 200
    // pixels shrunk to 50 give 4.0, 50 enlarged to 200 give 0.25.
    const double scaleX = static_cast<double>(source.width) / width;
    const double scaleY = static_cast<double>(source.height) / height;
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(scaleX),
                                pixman_double_to_fixed(scaleY));
    pixman_image_set_transform(from.get(), &transform);
    // Kernel taps beyond the border read the nearest edge pixel; by default they would read
    // transparent black and fade the rim.
    pixman_image_set_repeat(from.get(), PIXMAN_REPEAT_PAD);
    int count = 0;
    // When shrinking, the filter widens with the scale and a box averages the source pixels under
    // a result pixel; otherwise size 1 and an impulse leave the cubic alone. The last two
    // arguments are subsample bits, 16 phases per axis.
    std::unique_ptr<pixman_fixed_t, decltype(&std::free)> parameters(
        pixman_filter_create_separable_convolution(
            &count, pixman_double_to_fixed(std::max(1.0, scaleX)),
            pixman_double_to_fixed(std::max(1.0, scaleY)), PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC,
            scaleX > 1 ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE,
            scaleY > 1 ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE, 4, 4),
        &std::free);
    if (!parameters || !pixman_image_set_filter(from.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION,
                                                parameters.get(), count))
        return std::nullopt;
    pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), 0, 0, 0, 0, 0, 0, width,
                             height);
    return result;
}

} // namespace win32::gdi
