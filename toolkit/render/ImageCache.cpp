// The images of a window, kept by name.
#include "toolkit/render/ImageCache.h"
#include "toolkit/core/Values.h"

#include "platform/core/Pixels.h"

#include <cstring>

namespace DuiLib {

namespace {

// The "color" form: the colour as a one-pixel image.
std::optional<CachedImage> ColourImage(std::u16string_view text) {
    const win32::DWORD colour = ParseColour(text, LeadingBlanks::kSkipped);
    const auto made = win32::pixels::CreateBitmap(1, 1);
    if (!made) {
        return std::nullopt;
    }
    const auto pixel = win32::pixels::PremultipliedBgra(colour);
    std::memcpy(made->bits, pixel.data(), pixel.size());
    return CachedImage{made->bitmap, 1, 1, pixel[3] < 255};
}

// Spans the bitmap's own memory, stride times height, so writing to it changes the image in place.
// Empty when the bitmap has no DIB section bits.
std::span<std::uint8_t> PixelBytes(win32::HBITMAP bitmap) {
    const auto pixels = win32::pixels::DibSectionBits(bitmap);
    if (!pixels) {
        return {};
    }
    return {pixels->bits, static_cast<std::size_t>(pixels->stride) * pixels->height};
}

} // namespace

std::optional<CachedImage> DecodeImage(std::span<const std::uint8_t> bytes, win32::DWORD mask) {
    const std::optional<win32::pixels::DecodedBitmap> decoded =
        win32::pixels::DecodeBitmap(bytes, mask);
    if (!decoded) {
        return std::nullopt;
    }
    return CachedImage{decoded->bitmap, decoded->width, decoded->height, decoded->hasAlpha};
}

ImageView ViewOf(const CachedImage& image) {
    const auto pixels = win32::pixels::DibSectionBits(image.bitmap);
    if (!pixels) {
        return {};
    }
    return ImageView{pixels->bits, pixels->width, pixels->height, pixels->stride, image.hasAlpha};
}

ImageCache::~ImageCache() {
    Clear();
}

// The window's own images hide shared ones of the same name. A returned pointer stays valid while
// its entry is kept, since map nodes do not move; removing or replacing the entry ends it.
const CachedImage* ImageCache::Find(std::u16string_view name) const {
    if (const auto it = m_images.find(name); it != m_images.end()) {
        return &it->second.image;
    }
    return m_shared != nullptr ? m_shared->Find(name) : nullptr;
}

// The name alone is the key: resource type, mask and the hsl flag take effect only when the image
// is loaded, not when it is found.
const CachedImage* ImageCache::GetOrLoad(const ImageDescriptor& descriptor, const Loader& loader) {
    if (descriptor.name.empty()) {
        return nullptr;
    }
    if (const CachedImage* found = Find(descriptor.name)) {
        return found;
    }
    // Asked after Find, so a name that failed here is still served once the shared images hold it.
    if (HasFailed(descriptor.name)) {
        return nullptr;
    }
    std::optional<CachedImage> image;
    if (descriptor.colour) {
        image = ColourImage(descriptor.name);
    } else if (loader) {
        if (const auto bytes = loader(descriptor.name, descriptor.resType)) {
            image = DecodeImage(*bytes, descriptor.mask);
        }
    }
    // Missing bytes, undecodable bytes and an empty loader all end here and mark the name as
    // failed.
    if (!image) {
        m_failed.emplace(descriptor.name);
        return nullptr;
    }
    return Keep(descriptor.name, *image, descriptor.hsl);
}

bool ImageCache::HasFailed(std::u16string_view name) const {
    return m_failed.find(name) != m_failed.end();
}

void ImageCache::ForgetFailure(std::u16string_view name) {
    if (const auto it = m_failed.find(name); it != m_failed.end()) {
        m_failed.erase(it);
    }
}

bool ImageCache::Add(std::u16string_view name, win32::HBITMAP bitmap, bool hasAlpha,
                     bool followsHsl) {
    const auto pixels = win32::pixels::DibSectionBits(bitmap);
    // On false the bitmap stays with the caller; on true the cache owns it and deletes it later.
    if (name.empty() || !pixels) {
        return false;
    }
    Keep(name, CachedImage{bitmap, pixels->width, pixels->height, hasAlpha}, followsHsl);
    return true;
}

const CachedImage* ImageCache::Keep(std::u16string_view nameView, const CachedImage& image,
                                    bool followsHsl) {
    const std::u16string name(nameView); // the view may point into the entry being replaced
    // emplace does not overwrite, so the old entry has to go first; otherwise the new image would
    // be dropped.
    Remove(name);
    ForgetFailure(name);
    Entry entry{image, {}};
    if (followsHsl) {
        const std::span<std::uint8_t> bytes = PixelBytes(image.bitmap);
        // The copy has to be taken before the adjustment, because SetHsl starts from it each time.
        entry.original.assign(bytes.begin(), bytes.end());
        AdjustPixelsHsl(bytes, m_hsl);
    }
    const auto [it, inserted] = m_images.emplace(name, std::move(entry));
    return &it->second.image;
}

bool ImageCache::Remove(std::u16string_view name) {
    const auto it = m_images.find(name);
    if (it == m_images.end()) {
        return false;
    }
    // CachedImage holds a bare handle, so erasing the entry alone would leak the bitmap.
    win32::DeleteObject(it->second.image.bitmap);
    m_images.erase(it);
    return true;
}

void ImageCache::Clear() {
    for (auto& [name, entry] : m_images) {
        win32::DeleteObject(entry.image.bitmap);
    }
    m_images.clear();
    // Failures are forgotten too, so those names are tried again at the next GetOrLoad.
    m_failed.clear();
}

void ImageCache::SetHsl(const HslAdjust& adjust) {
    // Stored first, since images kept later are adjusted with it in Keep.
    m_hsl = adjust;
    for (auto& [name, entry] : m_images) {
        // An empty copy marks an image that does not follow the adjustment.
        if (entry.original.empty()) {
            continue;
        }
        const std::span<std::uint8_t> bytes = PixelBytes(entry.image.bitmap);
        if (bytes.size() != entry.original.size()) {
            continue;
        }
        // Restoring first keeps adjustments from piling up: after saturation 0, going back to 100
        // brings the colours back.
        std::memcpy(bytes.data(), entry.original.data(), bytes.size());
        AdjustPixelsHsl(bytes, m_hsl);
    }
}

} // namespace DuiLib
