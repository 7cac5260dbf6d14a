// Finding the QR codes of a screen or picture: a quick first reading, then retries.
#pragma once

#include "decoder/BlockLevels.h"
#include "decoder/LargestCode.h"
#include "decoder/LumImage.h"
#include "decoder/ScreenImage.h"

#include <string>
#include <thread>
#include <vector>

// The readings of one image, where it has contrast: first zxing-cpp on it in black and white by
// our own levels; only where that finds nothing do the retries count, which read for what it is
// known to miss (inverted, halved, libzbar where the image is dense, close-ups of small modules,
// and for a code alone on a plain background a quiet zone of our own and a median).
// A sheet of many small codes is read by libzbar alone, first reading and retries.
// The retries start at once, side by side on threads, so that they are done soon after the first
// reading where it finds nothing; a caller that has its codes from the first reading need not
// wait for them when it ends the process.
// When the retries start: with the first reading, or only once they are asked for.
enum class RetryStart { AtOnce, WhenAsked };

class CodeSearch {
public:
    // The image must outlive the search.
    explicit CodeSearch(const LumImage& image, RetryStart start = RetryStart::AtOnce);
    // Waits for the retries.
    ~CodeSearch();
    CodeSearch(const CodeSearch&) = delete;
    CodeSearch& operator=(const CodeSearch&) = delete;

    std::vector<FoundCode> FirstReading() const;
    std::vector<FoundCode> Retries();

private:
    std::vector<FoundCode> ReadRetries() const;

    const LumImage& m_image;
    const BlockLevels m_levels;
    const Area m_contrast;
    const LumImage m_bitmap; // the area with contrast in black and white by our levels
    // So many finder patterns that they are a sheet of twenty codes or more.
    static constexpr int kSheetFinderPatterns = 60;
    const bool m_sheet;
    std::thread m_retries;
    bool m_started = false; // the retries, at once or once asked for
    std::vector<FoundCode> m_retryCodes;
};

// The codes of the first reading, or where it finds none those of the retries.
std::vector<FoundCode> FindQrCodes(const LumImage& image);

// Each code of the formats (CodeFormat bits) once, the largest first: QR codes as FindQrCodes
// finds them, the others by zxing-cpp alone.
std::vector<FoundCode> FindCodes(const LumImage& image, unsigned formats = kQrCodeOnly,
                                 RetryStart start = RetryStart::AtOnce);

// The UTF-8 text of the largest code, or the empty string when there is none.
std::string LargestQrCodeText(const LumImage& image);
std::string LargestQrCodeText(const ScreenImage& screen);
