// --scan: the text of the largest QR code in each picture file, or on the screen.
#include "app/CommandSupport.h"
#include "app/DecoderRunner.h"
#include "app/QrImage.h"
#include "app/ScreenText.h"

#include "decoder/CodeFinder.h"
#include "decoder/ImageFile.h"

#include <cstdio>
#include <fstream>

namespace {

void PrintText(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

bool Readable(const std::string& path) {
    return std::ifstream(path, std::ios::binary).good();
}

} // namespace

int RunScanCommand(const CommandLine& line) {
    if (line.arguments.empty()) {
        const std::optional<std::string> text = ScreenText();
        if (!text) {
            Fail("cannot start the screen decoder");
            return kUsage;
        }
        if (text->empty())
            return kFailed;
        PrintText(*text);
        return kDone;
    }
    int code = kDone;
    for (const std::string& path : line.arguments) {
        const LumImage image = LoadImageFile(path);
        if (image.Empty()) {
            Fail(std::string(Readable(path) ? "not a picture: '" : "cannot read '") + path + "'");
            code = kUsage;
            continue;
        }
        const std::string text = LargestQrCodeText(image);
        if (text.empty()) {
            Fail("no QR code in '" + path + "'");
            code = std::max<int>(code, kFailed);
            continue;
        }
        PrintText(text);
    }
    return code;
}
