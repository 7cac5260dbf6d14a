// Reading QR codes with libzbar, loaded on first use: it brings a dozen libraries of its own
// (D-Bus, video, JPEG), which would slow the start of every run that does not need it.
#include "decoder/CodeReaders.h"
#include "decoder/SharedModule.h"

#include <zbar.h>

#include <memory>

using namespace zbar;

namespace {

// The functions we call: the member that holds each, and its name in the library.
#define ZBAR_FUNCTIONS(F)                                                                          \
    F(scannerCreate, zbar_image_scanner_create)                                                    \
    F(scannerDestroy, zbar_image_scanner_destroy)                                                  \
    F(scannerSetConfig, zbar_image_scanner_set_config)                                             \
    F(imageCreate, zbar_image_create)                                                              \
    F(imageDestroy, zbar_image_destroy)                                                            \
    F(imageSetFormat, zbar_image_set_format)                                                       \
    F(imageSetSize, zbar_image_set_size)                                                           \
    F(imageSetData, zbar_image_set_data)                                                           \
    F(scanImage, zbar_scan_image)                                                                  \
    F(firstSymbol, zbar_image_first_symbol)                                                        \
    F(nextSymbol, zbar_symbol_next)                                                                \
    F(symbolType, zbar_symbol_get_type)                                                            \
    F(symbolData, zbar_symbol_get_data)                                                            \
    F(symbolDataLength, zbar_symbol_get_data_length)                                               \
    F(symbolCorners, zbar_symbol_get_loc_size)                                                     \
    F(symbolCornerX, zbar_symbol_get_loc_x)                                                        \
    F(symbolCornerY, zbar_symbol_get_loc_y)

struct Zbar {
#define ZBAR_MEMBER(member, name) decltype(&name) member = nullptr;
    ZBAR_FUNCTIONS(ZBAR_MEMBER)
#undef ZBAR_MEMBER
};

// Null where the library or one of its functions is missing.
std::unique_ptr<Zbar> Load() {
    void* library = LoadSharedModule(VELLORA_ZBAR_LIBRARY);
    if (library == nullptr)
        return nullptr;
    auto z = std::make_unique<Zbar>();
    bool found = true;
#define ZBAR_FIND(member, name)                                                                    \
    z->member = reinterpret_cast<decltype(&name)>(SharedModuleSymbol(library, #name));             \
    found = found && z->member != nullptr;
    ZBAR_FUNCTIONS(ZBAR_FIND)
#undef ZBAR_FIND
    // The library stays loaded: its functions may be called until the process ends.
    return found ? std::move(z) : nullptr;
}

const Zbar* Library() {
    static const std::unique_ptr<Zbar> zbar = Load();
    return zbar.get();
}

std::vector<CornerPoint> Corners(const Zbar& z, const zbar_symbol_t* symbol) {
    std::vector<CornerPoint> corners;
    const unsigned count = z.symbolCorners(symbol);
    for (unsigned i = 0; i < count; ++i)
        corners.push_back({static_cast<double>(z.symbolCornerX(symbol, i)),
                           static_cast<double>(z.symbolCornerY(symbol, i))});
    return corners;
}

} // namespace

std::vector<FoundCode> ReadWithZbar(const LumImage& image, int density, double scale) {
    const Zbar* z = Library();
    if (z == nullptr || image.Empty())
        return {};
    std::unique_ptr<zbar_image_scanner_t, decltype(z->scannerDestroy)> scanner(z->scannerCreate(),
                                                                               z->scannerDestroy);
    z->scannerSetConfig(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    z->scannerSetConfig(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // Its own guess of the character set takes UTF-8 for Big5 or Shift-JIS.
    z->scannerSetConfig(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    z->scannerSetConfig(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY, density);
    z->scannerSetConfig(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, density);
    std::unique_ptr<zbar_image_t, decltype(z->imageDestroy)> zimage(z->imageCreate(),
                                                                    z->imageDestroy);
    z->imageSetFormat(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    z->imageSetSize(zimage.get(), static_cast<unsigned>(image.width),
                    static_cast<unsigned>(image.height));
    // zbar only reads the pixels; the image outlives the scan.
    z->imageSetData(zimage.get(), image.pixels.data(), image.pixels.size(), nullptr);
    if (z->scanImage(scanner.get(), zimage.get()) <= 0)
        return {};
    std::vector<FoundCode> codes;
    for (const zbar_symbol_t* symbol = z->firstSymbol(zimage.get()); symbol != nullptr;
         symbol = z->nextSymbol(symbol)) {
        if (z->symbolType(symbol) != ZBAR_QRCODE)
            continue;
        const auto corners = Corners(*z, symbol);
        // In binary mode libzbar gives the bytes as they are, or UTF-8 where an ECI names their
        // character set.
        const std::string bytes(z->symbolData(symbol), z->symbolDataLength(symbol));
        FoundCode code{CodeText(bytes), PolygonArea(corners) / (scale * scale), bytes};
        for (std::size_t i = 0; i < code.corners.size() && i < corners.size(); ++i)
            code.corners[i] = corners[i];
        codes.push_back(std::move(code));
    }
    PlaceCodes(codes, 0, 0, scale);
    return codes;
}
