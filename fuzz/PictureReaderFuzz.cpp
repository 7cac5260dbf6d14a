// Fuzzes the picture reader behind --scan, dropped files and pasted images: the limits, every
// format it takes (PNG, JPEG, BMP with its run-length and OS/2 forms, GIF, WebP, TIFF), and the
// code search on what it decodes. The limits bound what it may allocate, which the fuzzer's malloc
// limit holds it to.
#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"

#include "platform/pictures/PictureLimits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto header = pictures::CheckPicture(bytes);
    const LumImage image = LoadImage(bytes);
    if (image.Empty())
        return 0;
    // Decoded only what passed the limits, at the measures its header gave.
    if (!header || image.width != header->width || image.height != header->height ||
        static_cast<long long>(image.width) * image.height > pictures::kMaxImagePixels)
        __builtin_trap();
    // The search takes seconds on the largest pictures the limits let through; on those the
    // fuzzer would spend its time there instead of in the reader.
    constexpr long long kMostSearchedPixels = 1 << 20;
    if (static_cast<long long>(image.width) * image.height <= kMostSearchedPixels) {
        const std::string text = LargestQrCodeText(image);
        (void)text;
    }
    return 0;
}
