// Reading QR codes with libzbar.
#include "decoder/CodeReaders.h"

#include <zbar.h>

#include <memory>

using namespace zbar;

namespace {

// Finds QR codes in a grey image with zbar and returns the text and area of each. ReadWithZbar
// lends the LumImage's pixels to a zbar image, scans it and walks the linked list of symbols;
// Corners supplies the outline that PolygonArea measures. The deleters release the scanner and the
// image on every return.
struct ScannerDeleter {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

// Keeps the order in which zbar lists the points, since PolygonArea joins neighbours. A symbol
// without points gives an empty list and so area 0.
std::vector<CornerPoint> Corners(const zbar_symbol_t* symbol) {
    std::vector<CornerPoint> corners;
    const unsigned count = zbar_symbol_get_loc_size(symbol);
    for (unsigned i = 0; i < count; ++i)
        corners.push_back({static_cast<double>(zbar_symbol_get_loc_x(symbol, i)),
                           static_cast<double>(zbar_symbol_get_loc_y(symbol, i))});
    return corners;
}

} // namespace

std::vector<FoundCode> ReadWithZbar(const LumImage& image, double scale) {
    if (image.Empty())
        return {};
    std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
    // The order matters: ZBAR_NONE addresses all symbologies and switches them off, then QR is
    // switched on again.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    std::unique_ptr<zbar_image_t, ImageDeleter> zimage(zbar_image_create());
    // Y800 is one grey byte per pixel without row padding, just as LumImage stores them.
    zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage.get(), static_cast<unsigned>(image.width),
                        static_cast<unsigned>(image.height));
    // zbar only reads the pixels; the image outlives the scan.
    zbar_image_set_data(zimage.get(), image.pixels.data(), image.pixels.size(), nullptr);
    if (zbar_scan_image(scanner.get(), zimage.get()) <= 0)
        return {};
    std::vector<FoundCode> codes;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(zimage.get()); symbol != nullptr;
         symbol = zbar_symbol_next(symbol)) {
        if (zbar_symbol_get_type(symbol) != ZBAR_QRCODE)
            continue;
        const auto corners = Corners(symbol);
        // The explicit length keeps zero bytes inside the text. Dividing by scale squared returns
        // to original pixels: 1600 at scale 2 counts as 400.
        codes.push_back(
            {std::string(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol)),
             PolygonArea(corners) / (scale * scale)});
    }
    return codes;
}
