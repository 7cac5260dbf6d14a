// The readers of CodeReaders.h for the tool, through the module loaded on the first reading.
// Linked before the decoder's library, these take the place of ZxingReader.cpp there, so that
// the tool does not load zxing-cpp when it starts.
#include "decoder/OwnFolder.h"
#include "decoder/SharedModule.h"
#include "decoder/ZxingModule.h"

namespace {

// Null where the module or its entry is missing. The module stays loaded until the process ends.
ReadZxingFunction Load() {
    void* module = LoadSharedModule(OwnFolder() + kZxingModule);
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<ReadZxingFunction>(SharedModuleSymbol(module, "VelloraReadZxing"));
}

std::vector<FoundCode> Read(const LumImage& image, const Area& area, double scale,
                            ZxingInput input) {
    static const ReadZxingFunction read = Load();
    std::vector<FoundCode> codes;
    if (read != nullptr)
        read(image, area, scale, input, codes);
    return codes;
}

} // namespace

std::vector<FoundCode> ReadWithZxing(const LumImage& image, const Area& area, double scale) {
    return Read(image, area, scale, ZxingInput::Grey);
}

std::vector<FoundCode> ReadBitmapWithZxing(const LumImage& bitmap, double scale) {
    return Read(bitmap, bitmap.Whole(), scale, ZxingInput::Bitmap);
}
