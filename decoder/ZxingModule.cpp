// The module's one entry: the readers of ZxingReader.cpp, linked in with zxing-cpp.
#include "decoder/ZxingModule.h"

extern "C" __attribute__((visibility("default"))) void
VelloraReadZxing(const LumImage& image, const Area& area, double scale, ZxingInput input,
                 std::vector<FoundCode>& codes) {
    codes = input == ZxingInput::Bitmap ? ReadBitmapWithZxing(image, scale)
                                        : ReadWithZxing(image, area, scale);
}
