// Finding the QR codes in a screen image with zxing-cpp and choosing the largest.
#include "decoder/LargestCode.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <cmath>

namespace {

ZXing::ImageFormat FormatOf(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Bgrx:
        return ZXing::ImageFormat::BGRX;
    case PixelLayout::Xrgb:
        return ZXing::ImageFormat::XRGB;
    case PixelLayout::Lum:
        break;
    }
    return ZXing::ImageFormat::Lum;
}

// The area of the code's position quadrilateral (shoelace formula), so a tilted code counts
// by what it covers.
double Area(const ZXing::Position& position) {
    double twice = 0;
    for (int i = 0; i < 4; ++i) {
        const auto& a = position[i];
        const auto& b = position[(i + 1) % 4];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice) / 2;
}

} // namespace

std::string LargestQrCodeText(const ScreenImage& screen) {
    if (screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0)
        return {};
    const ZXing::ImageView view(screen.pixels, screen.width, screen.height, FormatOf(screen.layout),
                                screen.stride);
    const auto hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true);
    const ZXing::Result* largest = nullptr;
    double largestArea = -1;
    const auto results = ZXing::ReadBarcodes(view, hints);
    for (const auto& result : results) {
        if (!result.isValid())
            continue;
        const double area = Area(result.position());
        if (area > largestArea) {
            largest = &result;
            largestArea = area;
        }
    }
    return largest != nullptr ? largest->text() : std::string();
}
