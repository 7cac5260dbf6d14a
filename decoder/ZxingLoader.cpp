// The readers of CodeReaders.h for the tool, through the module loaded on the first reading.
// Linked before the decoder's library, these take the place of ZxingReader.cpp there, so that
// the tool does not load zxing-cpp when it starts.
#include "decoder/OwnFolder.h"
#include "decoder/SharedModule.h"
#include "decoder/ZxingModule.h"

namespace {

std::string& ModuleFolder() {
    static std::string folder = OwnFolder();
    return folder;
}

// Null where the module or the entry is missing. The module stays loaded until the process ends.
void* Module() {
    static void* const module = LoadSharedModule(ModuleFolder() + kZxingModule);
    return module;
}

template <typename Function> Function Entry(const char* name) {
    return Module() != nullptr ? reinterpret_cast<Function>(SharedModuleSymbol(Module(), name))
                               : nullptr;
}

std::vector<FoundCode> Read(const LumImage& image, const Area& area, double scale,
                            ZxingInput input) {
    static const auto read = Entry<ReadZxingFunction>("VelloraReadZxing");
    std::vector<FoundCode> codes;
    if (read != nullptr)
        read(image, area, scale, input, codes);
    return codes;
}

} // namespace

void SetZxingModuleFolder(const std::string& folder) {
    ModuleFolder() = folder;
}

std::vector<FoundCode> ReadWithZxing(const LumImage& image, const Area& area, double scale) {
    return Read(image, area, scale, ZxingInput::Grey);
}

std::vector<FoundCode> ReadBitmapWithZxing(const LumImage& bitmap, double scale) {
    return Read(bitmap, bitmap.Whole(), scale, ZxingInput::Bitmap);
}

std::vector<FoundCode> ReadFormatsWithZxing(const LumImage& image, unsigned formats) {
    static const auto read = Entry<ReadZxingFormatsFunction>("VelloraReadZxingFormats");
    std::vector<FoundCode> codes;
    if (read != nullptr)
        read(image, formats, codes);
    return codes;
}

std::string CodeText(std::string_view bytes) {
    static const auto text = Entry<ZxingTextFunction>("VelloraZxingText");
    std::string result(bytes);
    if (text != nullptr)
        text(bytes, result);
    return result;
}
