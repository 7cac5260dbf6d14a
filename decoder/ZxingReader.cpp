// Reading QR codes, and the other symbologies where asked, with zxing-cpp.
#include "decoder/CodeReaders.h"

#define ZX_USE_UTF8
#include <ZXing/Content.h>
#include <ZXing/ReadBarcode.h>

#include <array>

namespace {

// Runs zxing-cpp over a luminance image and turns its results into FoundCode records. The public
// readers differ in the hints they build: the two QR readers go through ReadQr and vary the
// binarizer, while ReadFormatsWithZxing translates a bit mask of formats through kFormats. All of
// them end in Read, which views the area in place, collects the valid results and has PlaceCodes
// finish their positions. CodeText stands apart and turns raw bytes into text.
struct FormatPair {
    CodeFormat ours;
    ZXing::BarcodeFormat zxing;
};

// Used in both directions: a format without a pair here cannot be asked for, and a result in it
// would be reported as a QR code.
constexpr std::array kFormats{
    FormatPair{CodeFormat::QrCode, ZXing::BarcodeFormat::QRCode},
    FormatPair{CodeFormat::DataMatrix, ZXing::BarcodeFormat::DataMatrix},
    FormatPair{CodeFormat::Aztec, ZXing::BarcodeFormat::Aztec},
    FormatPair{CodeFormat::Pdf417, ZXing::BarcodeFormat::PDF417},
    FormatPair{CodeFormat::MaxiCode, ZXing::BarcodeFormat::MaxiCode},
    FormatPair{CodeFormat::Ean8, ZXing::BarcodeFormat::EAN8},
    FormatPair{CodeFormat::Ean13, ZXing::BarcodeFormat::EAN13},
    FormatPair{CodeFormat::UpcA, ZXing::BarcodeFormat::UPCA},
    FormatPair{CodeFormat::UpcE, ZXing::BarcodeFormat::UPCE},
    FormatPair{CodeFormat::Code39, ZXing::BarcodeFormat::Code39},
    FormatPair{CodeFormat::Code93, ZXing::BarcodeFormat::Code93},
    FormatPair{CodeFormat::Code128, ZXing::BarcodeFormat::Code128},
    FormatPair{CodeFormat::Itf, ZXing::BarcodeFormat::ITF},
    FormatPair{CodeFormat::Codabar, ZXing::BarcodeFormat::Codabar},
};

ZXing::BarcodeFormats ZxingFormats(unsigned formats) {
    ZXing::BarcodeFormats zxing;
    for (const FormatPair& pair : kFormats)
        if ((formats & FormatBit(pair.ours)) != 0)
            zxing |= pair.zxing;
    return zxing;
}

CodeFormat OurFormat(ZXing::BarcodeFormat zxing) {
    for (const FormatPair& pair : kFormats)
        if (pair.zxing == zxing)
            return pair.ours;
    return CodeFormat::QrCode;
}

std::vector<FoundCode> Read(const LumImage& image, const Area& area, double scale,
                            const ZXing::DecodeHints& hints) {
    if (area.Empty())
        return {};
    // No pixels are copied: the view starts at the area's first pixel and steps a full image row,
    // one byte a pixel. The positions found therefore count from the area's corner, not the
    // image's.
    const ZXing::ImageView view(image.Row(area.top) + area.left, area.width, area.height,
                                ZXing::ImageFormat::Lum, image.width);
    std::vector<FoundCode> codes;
    for (const auto& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        // The area stays 0 until the corners it is computed from are filled in.
        FoundCode code{result.text(), 0, std::string(result.bytes().begin(), result.bytes().end())};
        for (int i = 0; i < 4; ++i)
            code.corners[i] = {static_cast<double>(result.position()[i].x),
                               static_cast<double>(result.position()[i].y)};
        // Corners are in scaled pixels, so the area shrinks by the square of the scale: a code 80
        // by 80 at scale 2 is 6400 / 4 = 1600.
        code.area = PolygonArea(code.corners) / (scale * scale);
        code.format = OurFormat(result.format());
        codes.push_back(std::move(code));
    }
    // The area's corner is given in unscaled pixels: a left edge of 100 at scale 2 is passed as
    // 50.
    PlaceCodes(codes, area.left / scale, area.top / scale, scale);
    return codes;
}

// Scaled copies are separate readings: zxing-cpp's own downscaling would repeat them.
std::vector<FoundCode> ReadQr(const LumImage& image, const Area& area, double scale,
                              ZXing::Binarizer binarizer) {
    const auto hints = ZXing::DecodeHints()
                           .setFormats(ZXing::BarcodeFormat::QRCode)
                           .setTryHarder(true)
                           .setTryRotate(false)
                           .setTryDownscale(false)
                           .setBinarizer(binarizer);
    return Read(image, area, scale, hints);
}

} // namespace

// LocalAverage sets the threshold from each pixel's surroundings, which copes with uneven
// brightness.
std::vector<FoundCode> ReadWithZxing(const LumImage& image, const Area& area, double scale) {
    return ReadQr(image, area, scale, ZXing::Binarizer::LocalAverage);
}

std::vector<FoundCode> ReadBitmapWithZxing(const LumImage& bitmap, double scale) {
    // BoolCast: black where the value is 0.
    return ReadQr(bitmap, bitmap.Whole(), scale, ZXing::Binarizer::BoolCast);
}

std::vector<FoundCode> ReadFormatsWithZxing(const LumImage& image, unsigned formats) {
    // zxing-cpp takes an empty set of formats as all of them, so a request for none must end here.
    if (formats == 0)
        return {};
    // Linear codes are read along rows: turned and downscaled copies find those at an angle.
    const auto hints = ZXing::DecodeHints()
                           .setFormats(ZxingFormats(formats))
                           .setTryHarder(true)
                           .setTryRotate(true)
                           .setTryDownscale(true);
    return Read(image, image.Whole(), 1, hints);
}

// Only the bytes are filled in, so no character set goes with them into zxing-cpp's conversion to
// UTF-8.
std::string CodeText(std::string_view bytes) {
    ZXing::Content content;
    content.bytes.assign(bytes.begin(), bytes.end());
    return content.utf8();
}
