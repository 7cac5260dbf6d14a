// The images of a window, kept by name: loaded once through a loader that gives the file's bytes,
// decoded to 32-bit premultiplied bitmaps, and shared with the process-wide images.
#pragma once

#include "toolkit/render/Hsl.h"
#include "toolkit/render/ImageDescriptor.h"
#include "toolkit/render/ImageView.h"

#include "platform/win32.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DuiLib {

// A decoded image: a 32-bit top-down premultiplied bitmap.
struct CachedImage {
    win32::HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
};

// A 32-bit top-down premultiplied bitmap of encoded PNG or BMP bytes; a pixel equal to mask in
// all 32 bits becomes fully transparent. Nothing when the bytes are no image.
std::optional<CachedImage> DecodeImage(std::span<const std::uint8_t> bytes, win32::DWORD mask);

// The pixels of a cached image, or an empty view when its bitmap is gone.
ImageView ViewOf(const CachedImage& image);

class ImageCache {
public:
    // The bytes of the image a descriptor names (skin file or resource), nothing when missing.
    using Loader = std::function<std::optional<std::vector<std::uint8_t>>(
        std::u16string_view name, std::u16string_view resType)>;

    // Images not found here are looked up in shared (the process-wide images), if given.
    explicit ImageCache(ImageCache* shared = nullptr) : m_shared(shared) {}
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The image kept under name here or in the shared images.
    const CachedImage* Find(std::u16string_view name) const;

    // The descriptor's image: found, or loaded and kept here (with its mask and the adjustment
    // when it follows the window's hue, saturation and lightness). A name that failed to load
    // is not tried again until ForgetFailure.
    const CachedImage* GetOrLoad(const ImageDescriptor& descriptor, const Loader& loader);
    bool HasFailed(std::u16string_view name) const;
    // The descriptor naming the image was set anew: the next GetOrLoad tries again.
    void ForgetFailure(std::u16string_view name);

    // Takes the bitmap (32-bit, top-down) under name, replacing and deleting one kept before.
    // With followsHsl an unaltered copy of the pixels is kept for the adjustment.
    bool Add(std::u16string_view name, win32::HBITMAP bitmap, bool hasAlpha,
             bool followsHsl = false);
    // Deletes the image kept here under name; false when there is none.
    bool Remove(std::u16string_view name);
    void Clear();

    // Applies the adjustment to every image that follows it, from its unaltered pixels.
    void SetHsl(const HslAdjust& adjust);
    const HslAdjust& GetHsl() const { return m_hsl; }

private:
    struct Entry {
        CachedImage image;
        std::vector<std::uint8_t> original; // unaltered pixels of an image that follows the HSL
    };

    const CachedImage* Keep(std::u16string_view name, const CachedImage& image, bool followsHsl);

    ImageCache* m_shared;
    std::map<std::u16string, Entry, std::less<>> m_images;
    std::set<std::u16string, std::less<>> m_failed;
    HslAdjust m_hsl;
};

} // namespace DuiLib
