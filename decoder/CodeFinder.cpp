// Finding the QR codes of a screen or picture: a quick first reading, then retries.
#include "decoder/CodeFinder.h"

#include "decoder/BlockLevels.h"
#include "decoder/CodeReaders.h"
#include "decoder/FinderPatterns.h"
#include "decoder/ModuleGrid.h"
#include "decoder/QuietZone.h"
#include "decoder/SideBySide.h"

#include <algorithm>
#include <functional>

namespace {

using Reads = std::vector<std::function<std::vector<FoundCode>()>>;

// A contrast area up to this many pixels is a code on a plain background, which libzbar reads
// at full density in a few milliseconds (a whole screen would take tens).
constexpr long kSmallContrast = 512L * 512L;
// Close-ups: at most this many, each at most this many pixels before it is doubled.
constexpr std::size_t kMostCloseUps = 8;
constexpr long kLargestCloseUp = 600L * 600L;

// Codes read in a copy of the area, moved to the image.
std::vector<FoundCode> Placed(std::vector<FoundCode> codes, const Area& area) {
    PlaceCodes(codes, area.left, area.top);
    return codes;
}

long Pixels(const Area& area) {
    return static_cast<long>(area.width) * area.height;
}

// libzbar on the area in both polarities, every density-th row and column.
void AddZbarReads(Reads& reads, const LumImage& image, const Area& area, int density) {
    for (const Polarity polarity : {Polarity::DarkOnLight, Polarity::LightOnDark})
        reads.push_back([&image, area, polarity, density] {
            return Placed(ReadWithZbar(Cropped(image, area, polarity), density), area);
        });
}

// Close-ups of the codes whose finder patterns a bitmap shows, at twice the size: codes of
// modules too small for zxing-cpp. Where that reads nothing, the modules sampled at the centres
// of the grid their three patterns span.
std::vector<FoundCode> ReadCloseUps(const LumImage& image, const LumImage& bitmap,
                                    const Area& contrast, Polarity polarity) {
    std::vector<FoundCode> codes;
    for (CodeArea candidate :
         CodeAreas(FindFinderPatterns(bitmap), bitmap.Whole(), kMostCloseUps)) {
        Area& area = candidate.area;
        if (Pixels(area) > kLargestCloseUp)
            continue;
        area.left += contrast.left;
        area.top += contrast.top;
        const LumImage twice = Doubled(image, area, polarity);
        std::vector<FoundCode> found = Placed(ReadWithZxing(twice, twice.Whole(), 2), area);
        if (found.empty()) {
            for (FinderPattern& pattern : candidate.patterns) {
                pattern.x += contrast.left;
                pattern.y += contrast.top;
            }
            const SampledCode sampled = SampleModulesOf(image, candidate.patterns, polarity);
            found = ReadBitmapWithZxing(sampled.modules);
            for (FoundCode& code : found) {
                code.area = sampled.area;
                code.corners = sampled.corners;
            }
        }
        codes.insert(codes.end(), found.begin(), found.end());
    }
    return codes;
}

// The retries within the area with contrast, the longest first, so that they finish together.
Reads RetryReads(const LumImage& image, const BlockLevels& levels, const Area& contrast,
                 const LumImage& bitmap) {
    Reads reads;
    // Dense codes at few pixels per module, which zxing-cpp misses: libzbar, where the image is
    // as dense with contrast as they are. Every second row and column crosses their finder
    // patterns often enough; all of them would double the time on a screen of small text.
    for (const Area& dense : levels.DenseAreas())
        AddZbarReads(reads, image, dense, 2);
    // A code alone on a plain background, as one without a quiet zone on a dark one, where our
    // levels make the background as dark as its modules.
    // Without a quiet zone, its modules touching a background as dark (or, inverted, as light):
    // the code's own bounds, with a quiet zone of our own.
    if (Pixels(contrast) <= kSmallContrast) {
        AddZbarReads(reads, image, contrast, 1);
        for (const Polarity polarity : {Polarity::DarkOnLight, Polarity::LightOnDark})
            reads.push_back([&image, contrast, polarity] {
                const QuietZoned zoned = WithQuietZone(image, contrast, polarity);
                std::vector<FoundCode> codes = ReadBitmapWithZxing(zoned.image);
                PlaceCodes(codes, zoned.left, zoned.top);
                return codes;
            });
        // Salt-and-pepper noise over it.
        reads.push_back([&image, contrast] {
            const LumImage smooth = Median3x3(image, contrast);
            return Placed(ReadWithZxing(smooth, smooth.Whole()), contrast);
        });
    }
    // Light on dark (zxing-cpp 1.4 has no inversion of its own), and its close-ups.
    reads.push_back([&image, &levels, contrast] {
        const LumImage inverted = levels.Binarized(contrast, Polarity::LightOnDark);
        std::vector<FoundCode> codes = Placed(ReadBitmapWithZxing(inverted), contrast);
        return codes.empty() ? ReadCloseUps(image, inverted, contrast, Polarity::LightOnDark)
                             : codes;
    });
    reads.push_back([&image, &bitmap, contrast] {
        return ReadCloseUps(image, bitmap, contrast, Polarity::DarkOnLight);
    });
    // Large codes with soft edges.
    reads.push_back([&image, contrast] {
        const LumImage half = Halved(image, contrast);
        return Placed(ReadWithZxing(half, half.Whole(), 0.5), contrast);
    });
    return reads;
}

// A sheet of many small codes: zxing-cpp pairs every three finder patterns it sees, which takes
// seconds with hundreds of them, where libzbar reads them all in milliseconds.
Reads SheetReads(const LumImage& image, const Area& contrast) {
    Reads reads;
    AddZbarReads(reads, image, contrast, 1);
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

CodeSearch::CodeSearch(const LumImage& image, RetryStart start)
    : m_image(image), m_levels(image), m_contrast(m_levels.Contrast()),
      m_bitmap(m_levels.Binarized(m_contrast)),
      m_sheet(CountFinderPatterns(m_bitmap) >= kSheetFinderPatterns) {
    // A flat image holds no code.
    if (m_contrast.Empty() || start == RetryStart::WhenAsked)
        return;
    m_retries = std::thread([this] { m_retryCodes = ReadRetries(); });
    m_started = true;
}

std::vector<FoundCode> CodeSearch::ReadRetries() const {
    return ReadSideBySide(m_sheet ? SheetReads(m_image, m_contrast)
                                  : RetryReads(m_image, m_levels, m_contrast, m_bitmap));
}

CodeSearch::~CodeSearch() {
    if (m_retries.joinable())
        m_retries.join();
}

std::vector<FoundCode> CodeSearch::FirstReading() const {
    if (m_contrast.Empty())
        return {};
    return Placed(m_sheet ? ReadWithZbar(Cropped(m_image, m_contrast))
                          : ReadBitmapWithZxing(m_bitmap),
                  m_contrast);
}

std::vector<FoundCode> CodeSearch::Retries() {
    if (!m_started && !m_contrast.Empty()) {
        m_retryCodes = ReadRetries();
        m_started = true;
    }
    if (m_retries.joinable())
        m_retries.join();
    return m_retryCodes;
}

std::vector<FoundCode> FindQrCodes(const LumImage& image) {
    CodeSearch search(image);
    std::vector<FoundCode> codes = search.FirstReading();
    return codes.empty() ? search.Retries() : codes;
}

std::vector<FoundCode> FindCodes(const LumImage& image, unsigned formats, RetryStart start) {
    std::vector<FoundCode> codes;
    if ((formats & kQrCodeOnly) != 0) {
        CodeSearch search(image, start);
        codes = search.FirstReading();
        if (codes.empty())
            codes = search.Retries();
    }
    std::vector<FoundCode> others = ReadFormatsWithZxing(image, formats & ~kQrCodeOnly);
    codes.insert(codes.end(), others.begin(), others.end());
    return DistinctCodes(std::move(codes));
}

std::string LargestQrCodeText(const LumImage& image) {
    return LargestCodeText(FindQrCodes(image));
}

std::string LargestQrCodeText(const ScreenImage& screen) {
    return LargestQrCodeText(ToLum(screen));
}
