// Finding the QR codes of a screen or picture: a quick first reading, then retries.
#include "decoder/CodeFinder.h"

#include "decoder/Binarizer.h"
#include "decoder/CodeReaders.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

struct Area {
    int left, top, width, height;
};

// Overlapping pieces of width x height, each at most size + overlap a side, so that anything no
// larger than the overlap lies whole in one of them.
std::vector<Area> Pieces(int width, int height, int size, int overlap) {
    auto starts = [&](int length) {
        const int piece = std::min(length, size + overlap);
        std::vector<std::pair<int, int>> spans;
        for (int start = 0;; start += size) {
            spans.push_back({std::min(start, length - piece), piece});
            if (start + piece >= length)
                return spans;
        }
    };
    std::vector<Area> pieces;
    for (const auto& [top, h] : starts(height))
        for (const auto& [left, w] : starts(width))
            pieces.push_back({left, top, w, h});
    return pieces;
}

LumImage Piece(const LumImage& image, const Area& area) {
    LumImage piece(area.width, area.height);
    for (int y = 0; y < area.height; ++y)
        std::copy_n(image.Row(area.top + y) + area.left, area.width, piece.Row(y));
    return piece;
}

// One- and two-pixel modules, where a code is small: doubled piece by piece, which keeps each
// reading short and the pieces side by side.
constexpr int kDoubledPiece = 480;
constexpr int kDoubledOverlap = 200;

using Reads = std::vector<std::function<std::vector<FoundCode>()>>;

// The retries, the longest first, so that they finish together.
Reads RetryReads(const LumImage& image) {
    Reads reads = {
        // Dense codes at few pixels per module, and a second opinion on everything else.
        [&image] { return ReadWithZbar(image); },
        [&image] { return ReadWithZbar(Inverted(image)); },
        // zxing-cpp's own thresholds, which see some codes ours miss.
        [&image] { return ReadWithZxing(image); },
        [&image] { return ReadWithZxing(Inverted(image)); },
        // Light on dark: zxing-cpp 1.4 has no inversion of its own.
        [&image] { return ReadBitmapWithZxing(Binarized(Inverted(image))); },
        // Large codes with soft edges.
        [&image] { return ReadWithZxing(Reduced(image, 2), 0.5); },
    };
    for (const Area& area : Pieces(image.width, image.height, kDoubledPiece, kDoubledOverlap))
        reads.push_back([&image, area] {
            return ReadBitmapWithZxing(Binarized(Enlarged(Piece(image, area), 2)), 2);
        });
    return reads;
}

} // namespace

// Runs the reads side by side, on as many threads as there are processors, and collects the
// codes of all of them.
std::vector<FoundCode> ReadSideBySide(const Reads& reads) {
    std::vector<std::vector<FoundCode>> found(reads.size());
    std::atomic<std::size_t> next = 0;
    auto work = [&] {
        for (std::size_t i = next++; i < reads.size(); i = next++)
            found[i] = reads[i]();
    };
    const std::size_t threads =
        std::min<std::size_t>(reads.size(), std::max(2u, std::thread::hardware_concurrency()));
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < threads; ++i)
        others.emplace_back(work);
    work();
    for (auto& thread : others)
        thread.join();
    std::vector<FoundCode> codes;
    for (auto& some : found)
        codes.insert(codes.end(), some.begin(), some.end());
    return codes;
}

std::vector<FoundCode> FindQrCodes(const LumImage& image) {
    if (image.Empty())
        return {};
    std::vector<FoundCode> codes = ReadBitmapWithZxing(Binarized(image));
    return codes.empty() ? ReadSideBySide(RetryReads(image)) : codes;
}

std::string LargestQrCodeText(const LumImage& image) {
    return LargestCodeText(FindQrCodes(image));
}

std::string LargestQrCodeText(const ScreenImage& screen) {
    return LargestQrCodeText(ToLum(screen));
}
