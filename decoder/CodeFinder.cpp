// Finding the QR codes of a screen or picture: a quick first reading, then retries.
#include "decoder/CodeFinder.h"

#include "decoder/BlockLevels.h"
#include "decoder/CodeReaders.h"
#include "decoder/SideBySide.h"

#include <algorithm>
#include <functional>

namespace {

using Reads = std::vector<std::function<std::vector<FoundCode>()>>;

// The retries within the area with contrast, the longest first, so that they finish together.
Reads Retries(const LumImage& image, const BlockLevels& levels, const Area& contrast) {
    Reads reads;
    // Dense codes at few pixels per module, which zxing-cpp misses: libzbar, where the image is
    // as dense with contrast as they are.
    for (const Area& dense : levels.DenseAreas())
        for (const Polarity polarity : {Polarity::DarkOnLight, Polarity::LightOnDark})
            reads.push_back([&image, dense, polarity] {
                return ReadWithZbar(Cropped(image, dense, polarity));
            });
    // zxing-cpp's own thresholds, which see some codes ours miss.
    reads.push_back([&image, contrast] { return ReadWithZxing(image, contrast); });
    reads.push_back([&image, contrast] {
        const LumImage inverted = Cropped(image, contrast, Polarity::LightOnDark);
        return ReadWithZxing(inverted, inverted.Whole());
    });
    // Light on dark: zxing-cpp 1.4 has no inversion of its own.
    reads.push_back([&levels, contrast] {
        return ReadBitmapWithZxing(levels.Binarized(contrast, Polarity::LightOnDark));
    });
    // Large codes with soft edges.
    reads.push_back([&image] {
        const LumImage half = Reduced(image, 2);
        return ReadWithZxing(half, half.Whole(), 0.5);
    });
    return reads;
}

// Every code the reads find, reading side by side.
std::vector<FoundCode> ReadSideBySide(const Reads& reads) {
    std::vector<std::vector<FoundCode>> found(reads.size());
    RunSideBySide(reads.size(), Processors() - 1, [&](std::size_t i) { found[i] = reads[i](); });
    std::vector<FoundCode> codes;
    for (auto& some : found)
        codes.insert(codes.end(), some.begin(), some.end());
    return codes;
}

} // namespace

std::vector<FoundCode> FindQrCodes(const LumImage& image) {
    if (image.Empty())
        return {};
    const BlockLevels levels(image);
    // A flat image holds no code.
    const Area contrast = levels.Contrast();
    if (contrast.Empty())
        return {};
    std::vector<FoundCode> codes = ReadBitmapWithZxing(levels.Binarized(contrast));
    return codes.empty() ? ReadSideBySide(Retries(image, levels, contrast)) : codes;
}

std::string LargestQrCodeText(const LumImage& image) {
    return LargestCodeText(FindQrCodes(image));
}

std::string LargestQrCodeText(const ScreenImage& screen) {
    return LargestQrCodeText(ToLum(screen));
}
