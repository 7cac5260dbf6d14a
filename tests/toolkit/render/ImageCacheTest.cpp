// The window's images by name: loading once, remembered failures, shared images, masks, the
// colour form, ownership of added bitmaps and the hue, saturation and lightness adjustment.
#include "toolkit/render/ImageCache.h"

#include "platform/core/GdiInternal.h"
#include "platform/core/Pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace DuiLib {
namespace {

// PNG bytes of a 2 x 1 image: a red pixel and a magenta one (straight AARRGGBB).
std::vector<std::uint8_t> RedMagentaPng() {
    // Read as bytes on a little-endian machine, each value is B, G, R, A. Both pixels are opaque,
    // so their straight and premultiplied forms are the same. The view is 2 wide, 1 high, with 8
    // bytes to the row.
    std::uint32_t pixels[2] = {0xFFFF0000, 0xFFFF00FF};
    const win32::PixelView view{reinterpret_cast<const std::uint8_t*>(pixels), 2, 1, 8};
    // A failed encoding gives an empty vector instead of throwing; the first cache test asserts
    // that the bytes are not empty, so such a failure shows up there under its own cause.
    return win32::pixels::EncodePng(view).value_or(std::vector<std::uint8_t>{});
}

// Reads from the first row only and does not check x, so x must be below the image's width. The
// bytes are copied out because the bit pointer is a byte pointer with no promise of alignment for
// a 32-bit read.
std::uint32_t PixelAt(const CachedImage& image, int x) {
    const ImageView view = ViewOf(image);
    std::uint32_t pixel;
    std::memcpy(&pixel, view.bits + x * 4, 4);
    return pixel;
}

// A loader over named files that counts its calls.
struct Files {
    std::map<std::u16string, std::vector<std::uint8_t>> entries;
    int calls = 0;

    // The lambda holds a pointer to this object, so the Files must outlive every loader made from
    // it. Loaders made by separate calls share the one counter and the one map, which lets a test
    // add a file between two loads.
    ImageCache::Loader Loader() {
        return [this](std::u16string_view name,
                      std::u16string_view) -> std::optional<std::vector<std::uint8_t>> {
            // Counted before the lookup, so a request for a missing file counts as well; the test
            // of remembered failures depends on that.
            ++calls;
            const auto it = entries.find(std::u16string(name));
            if (it == entries.end()) {
                return std::nullopt;
            }
            return it->second;
        };
    }
};

TEST(ImageCache, LoadsAnImageOnceAndKeepsItByName) {
    Files files;
    files.entries[u"a.png"] = RedMagentaPng();
    ASSERT_FALSE(files.entries[u"a.png"].empty());
    ImageCache cache;
    const CachedImage* first = cache.GetOrLoad(ParseImageDescriptor(u"a.png"), files.Loader());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 2);
    EXPECT_EQ(first->height, 1);
    EXPECT_FALSE(first->hasAlpha);
    EXPECT_EQ(PixelAt(*first, 0), 0xFFFF0000u);
    // The same name with another fade: the fade belongs to drawing, not to the cached image, so
    // the entry is found again and the loader is not asked a second time.
    EXPECT_EQ(cache.GetOrLoad(ParseImageDescriptor(u"file='a.png' fade='10'"), files.Loader()),
              first);
    EXPECT_EQ(files.calls, 1);
    EXPECT_EQ(cache.Find(u"a.png"), first);
}

TEST(ImageCache, FailedImageIsNotRetriedUntilItsDescriptorIsSetAnew) {
    Files files;
    ImageCache cache;
    const ImageDescriptor missing = ParseImageDescriptor(u"missing.png");
    EXPECT_EQ(cache.GetOrLoad(missing, files.Loader()), nullptr);
    // Answered from the remembered failure; the count below stays at 1.
    EXPECT_EQ(cache.GetOrLoad(missing, files.Loader()), nullptr);
    EXPECT_EQ(files.calls, 1);
    EXPECT_TRUE(cache.HasFailed(u"missing.png"));

    files.entries[u"missing.png"] = RedMagentaPng();
    // This must come before the next GetOrLoad, because a remembered failure is answered without
    // asking the loader, even though the file is there by now.
    cache.ForgetFailure(u"missing.png");
    EXPECT_NE(cache.GetOrLoad(missing, files.Loader()), nullptr);
    EXPECT_EQ(files.calls, 2);
}

TEST(ImageCache, BytesThatAreNoImageFailLikeAMissingFile) {
    Files files;
    files.entries[u"bad.png"] = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    ImageCache cache;
    // Here the loader does deliver bytes, so the failure comes from decoding them; it is
    // remembered under the name just as a missing file is.
    EXPECT_EQ(cache.GetOrLoad(ParseImageDescriptor(u"bad.png"), files.Loader()), nullptr);
    EXPECT_TRUE(cache.HasFailed(u"bad.png"));
}

TEST(ImageCache, MaskMakesTheKeyColourTransparentAtLoading) {
    Files files;
    files.entries[u"m.png"] = RedMagentaPng();
    ImageCache cache;
    // The mask equals the second pixel in all 32 bits, so that pixel becomes 0. The source had no
    // transparency, yet hasAlpha must now be true, or drawing could treat the image as opaque.
    const CachedImage* image =
        cache.GetOrLoad(ParseImageDescriptor(u"file='m.png' mask='#FFFF00FF'"), files.Loader());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(PixelAt(*image, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*image, 1), 0u);
}

TEST(ImageCache, ColourFormIsAOnePixelImage) {
    ImageCache cache;
    // No loader is supplied, so the pixel has to come from the colour text alone. Green 255 at
    // alpha 0x80 becomes 255 * 128 / 255 = 128, which is 0x80.
    const CachedImage* image =
        cache.GetOrLoad(ParseImageDescriptor(u"res='#8000FF00' color='true'"), {});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1);
    EXPECT_EQ(image->height, 1);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(PixelAt(*image, 0), 0x80008000u); // premultiplied
}

TEST(ImageCache, WindowImagesFallBackToTheSharedOnes) {
    Files files;
    files.entries[u"s.png"] = RedMagentaPng();
    ImageCache shared;
    // The window's cache is given the address of the shared one, so the shared cache is declared
    // first and is destroyed last.
    ImageCache window(&shared);
    const CachedImage* kept = shared.GetOrLoad(ParseImageDescriptor(u"s.png"), files.Loader());
    EXPECT_EQ(window.Find(u"s.png"), kept);
    // The shared entry is returned itself, not loaded again for the window: the pointer is the
    // same and the loader has still run once.
    EXPECT_EQ(window.GetOrLoad(ParseImageDescriptor(u"s.png"), files.Loader()), kept);
    EXPECT_EQ(files.calls, 1);
    EXPECT_EQ(shared.Find(u"other.png"), nullptr);
}

// The negative height makes the rows run from the top down. The caller owns the returned handle
// until a cache takes it over through Add.
win32::HBITMAP MakeBitmap(int width, int height) {
    win32::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(win32::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    return win32::CreateDIBSection(nullptr, &info, win32::DIB_RGB_COLORS, &bits, nullptr, 0);
}

TEST(ImageCache, AddedBitmapIsOwnedAndReplacingItDeletesTheOldOne) {
    ImageCache cache;
    const win32::HBITMAP first = MakeBitmap(4, 3);
    const win32::HBITMAP second = MakeBitmap(5, 5);
    // From here the cache owns the handle, so the test must not delete it itself.
    ASSERT_TRUE(cache.Add(u"MainWnd_bkimg.bmp", first, false));
    EXPECT_EQ(cache.Find(u"MainWnd_bkimg.bmp")->width, 4);
    ASSERT_TRUE(cache.Add(u"MainWnd_bkimg.bmp", second, false));
    // An empty result from BitmapPixels serves as the sign that the handle has been deleted. The
    // old bitmap has to go at the moment of replacement, not when the cache ends.
    EXPECT_FALSE(win32::gdi::BitmapPixels(first).has_value());
    EXPECT_EQ(cache.Find(u"MainWnd_bkimg.bmp")->width, 5);
    EXPECT_TRUE(cache.Remove(u"MainWnd_bkimg.bmp"));
    EXPECT_FALSE(win32::gdi::BitmapPixels(second).has_value());
    EXPECT_FALSE(cache.Remove(u"MainWnd_bkimg.bmp"));
    EXPECT_FALSE(cache.Add(u"x", nullptr, false));
}

TEST(ImageCache, DestroyingTheCacheDeletesItsBitmaps) {
    const win32::HBITMAP bitmap = MakeBitmap(2, 2);
    {
        // The inner scope ends the cache's life before the handle is looked at again.
        ImageCache cache;
        cache.Add(u"b", bitmap, false);
    }
    EXPECT_FALSE(win32::gdi::BitmapPixels(bitmap).has_value());
}

TEST(ImageCache, HslImagesFollowTheAdjustmentFromTheirUnalteredPixels) {
    Files files;
    files.entries[u"h.png"] = RedMagentaPng();
    files.entries[u"p.png"] = RedMagentaPng();
    ImageCache cache;
    // This pointer is used after another image is loaded and after each SetHsl, so entries must
    // keep their address and be changed in place.
    const CachedImage* hsl =
        cache.GetOrLoad(ParseImageDescriptor(u"file='h.png' hsl='true'"), files.Loader());
    const CachedImage* plain = cache.GetOrLoad(ParseImageDescriptor(u"p.png"), files.Loader());
    ASSERT_NE(hsl, nullptr);
    cache.SetHsl({120, 100, 100});
    EXPECT_EQ(PixelAt(*hsl, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*plain, 0), 0xFFFF0000u);
    // Each adjustment starts from the loaded pixels. Red has hue 0, so 240 gives blue; applied on
    // top of the earlier green, 120 + 240 = 360 would have come round to red.
    cache.SetHsl({240, 100, 100});
    EXPECT_EQ(PixelAt(*hsl, 0), 0xFF0000FFu); // from the original red, not from the green
    // The neutral adjustment must bring back the exact loaded pixels, with no rounding left over
    // from the earlier turns.
    cache.SetHsl({});
    EXPECT_EQ(PixelAt(*hsl, 0), 0xFFFF0000u);
}

} // namespace
} // namespace DuiLib
