// Finding the QR codes of a screen or picture: a quick first reading, then retries.
#include "decoder/CodeFinder.h"

#include "decoder/CodeReaders.h"

#include <future>

namespace {

using Retry = std::vector<FoundCode> (*)(const LumImage&);

// Each retry covers what the first reading is known to miss.
constexpr Retry kRetries[] = {
    // Light on dark: zxing-cpp 1.4 has no inversion of its own.
    [](const LumImage& image) { return ReadWithZxing(Inverted(image)); },
    // Large codes with soft edges.
    [](const LumImage& image) { return ReadWithZxing(Reduced(image, 2), 0.5); },
    // One- and two-pixel modules.
    [](const LumImage& image) { return ReadWithZxing(Enlarged(image, 2), 2); },
    // Dense codes at few pixels per module, and a second opinion on everything else.
    [](const LumImage& image) { return ReadWithZbar(image); },
    [](const LumImage& image) { return ReadWithZbar(Inverted(image)); },
};

} // namespace

std::vector<FoundCode> FindQrCodes(const LumImage& image) {
    if (image.Empty())
        return {};
    auto codes = ReadWithZxing(image);
    if (!codes.empty())
        return codes;
    std::vector<std::future<std::vector<FoundCode>>> running;
    for (const Retry retry : kRetries)
        running.push_back(std::async(std::launch::async, retry, std::cref(image)));
    for (auto& retry : running)
        for (auto& code : retry.get())
            codes.push_back(std::move(code));
    return codes;
}

std::string LargestQrCodeText(const LumImage& image) {
    return LargestCodeText(FindQrCodes(image));
}

std::string LargestQrCodeText(const ScreenImage& screen) {
    return LargestQrCodeText(ToLum(screen));
}
