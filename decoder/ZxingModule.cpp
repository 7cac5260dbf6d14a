// The module's entries: the readers of ZxingReader.cpp, linked in with zxing-cpp.
#include "decoder/ZxingModule.h"

// Exports the readers under unmangled names, so that they can be looked up by string at run time,
// each entry assigning its result to the caller's object.
extern "C" __attribute__((visibility("default"))) void
VelloraReadZxing(const LumImage& image, const Area& area, double scale, ZxingInput input,
                 std::vector<FoundCode>& codes) {
    // A bitmap is read whole: area has no effect then.
    codes = input == ZxingInput::Bitmap ? ReadBitmapWithZxing(image, scale)
                                        : ReadWithZxing(image, area, scale);
}

extern "C" __attribute__((visibility("default"))) void
VelloraReadZxingFormats(const LumImage& image, unsigned formats, std::vector<FoundCode>& codes) {
    codes = ReadFormatsWithZxing(image, formats);
}

extern "C" __attribute__((visibility("default"))) void VelloraZxingText(std::string_view bytes,
                                                                        std::string& text) {
    text = CodeText(bytes);
}
