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
Reads RetryReads(const LumImage& image, const BlockLevels& levels, const Area& contrast) {
    Reads reads;
    // Dense codes at few pixels per module, which zxing-cpp misses: libzbar, where the image is
    // as dense with contrast as they are.
    for (const Area& dense : levels.DenseAreas())
        for (const Polarity polarity : {Polarity::DarkOnLight, Polarity::LightOnDark})
            reads.push_back([&image, dense, polarity] {
                return ReadWithZbar(Cropped(image, dense, polarity), 2);
            });
    // zxing-cpp's own thresholds, which see some codes ours miss.
    reads.push_back([&image, contrast] { return ReadWithZxing(image, contrast); });
    // Light on dark: zxing-cpp 1.4 has no inversion of its own.
    reads.push_back([&levels, contrast] {
        return ReadBitmapWithZxing(levels.Binarized(contrast, Polarity::LightOnDark));
    });
    // Large codes with soft edges.
    reads.push_back([&image, contrast] {
        const LumImage half = Halved(image, contrast);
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

CodeSearch::CodeSearch(const LumImage& image)
    : m_image(image), m_levels(image), m_contrast(m_levels.Contrast()) {
    // A flat image holds no code.
    if (!m_contrast.Empty())
        m_retries = std::thread(
            [this] { m_retryCodes = ReadSideBySide(RetryReads(m_image, m_levels, m_contrast)); });
}

CodeSearch::~CodeSearch() {
    if (m_retries.joinable())
        m_retries.join();
}

std::vector<FoundCode> CodeSearch::FirstReading() const {
    return m_contrast.Empty() ? std::vector<FoundCode>()
                              : ReadBitmapWithZxing(m_levels.Binarized(m_contrast));
}

std::vector<FoundCode> CodeSearch::Retries() {
    if (m_retries.joinable())
        m_retries.join();
    return m_retryCodes;
}

std::vector<FoundCode> FindQrCodes(const LumImage& image) {
    CodeSearch search(image);
    std::vector<FoundCode> codes = search.FirstReading();
    return codes.empty() ? search.Retries() : codes;
}

std::string LargestQrCodeText(const LumImage& image) {
    return LargestCodeText(FindQrCodes(image));
}

std::string LargestQrCodeText(const ScreenImage& screen) {
    return LargestQrCodeText(ToLum(screen));
}
