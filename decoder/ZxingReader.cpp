// Reading QR codes with zxing-cpp.
#include "decoder/CodeReaders.h"

#define ZX_USE_UTF8
#include <ZXing/Content.h>
#include <ZXing/ReadBarcode.h>

namespace {

std::vector<FoundCode> Read(const LumImage& image, const Area& area, double scale,
                            ZXing::Binarizer binarizer) {
    if (area.Empty())
        return {};
    const ZXing::ImageView view(image.Row(area.top) + area.left, area.width, area.height,
                                ZXing::ImageFormat::Lum, image.width);
    // Scaled copies are separate readings: zxing-cpp's own downscaling would repeat them.
    const auto hints = ZXing::DecodeHints()
                           .setFormats(ZXing::BarcodeFormat::QRCode)
                           .setTryHarder(true)
                           .setTryRotate(false)
                           .setTryDownscale(false)
                           .setBinarizer(binarizer);
    std::vector<FoundCode> codes;
    for (const auto& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        CornerPoint corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = {static_cast<double>(result.position()[i].x),
                          static_cast<double>(result.position()[i].y)};
        codes.push_back({result.text(), PolygonArea(corners) / (scale * scale)});
    }
    return codes;
}

} // namespace

std::vector<FoundCode> ReadWithZxing(const LumImage& image, const Area& area, double scale) {
    return Read(image, area, scale, ZXing::Binarizer::LocalAverage);
}

std::vector<FoundCode> ReadBitmapWithZxing(const LumImage& bitmap, double scale) {
    // BoolCast: black where the value is 0.
    return Read(bitmap, bitmap.Whole(), scale, ZXing::Binarizer::BoolCast);
}

std::string CodeText(std::string_view bytes) {
    ZXing::Content content;
    content.bytes.assign(bytes.begin(), bytes.end());
    return content.utf8();
}
