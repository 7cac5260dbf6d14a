// Reading QR codes with zxing-cpp.
#include "decoder/CodeReaders.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

// Finds QR codes in a grey image with zxing-cpp and returns the text and area of each valid
// result. The view borrows the LumImage's pixels, so the image must outlive the scan.
std::vector<FoundCode> ReadWithZxing(const LumImage& image, double scale) {
    if (image.Empty())
        return {};
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                                ZXing::ImageFormat::Lum, image.width);
    const auto hints = ZXing::DecodeHints()
                           .setFormats(ZXing::BarcodeFormat::QRCode)
                           .setTryHarder(true)
                           .setTryRotate(false);
    std::vector<FoundCode> codes;
    for (const auto& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        CornerPoint corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = {static_cast<double>(result.position()[i].x),
                          static_cast<double>(result.position()[i].y)};
        // Both sides of the code grew by scale, so the area is divided by its square: 900 at scale
        // 3 counts as 100.
        codes.push_back({result.text(), PolygonArea(corners) / (scale * scale)});
    }
    return codes;
}
