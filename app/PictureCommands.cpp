// The commands that need nothing but the picture code: --help, --version and --png.
#include "app/ClipboardExport.h"
#include "app/CommandSupport.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace win32;
using namespace win32::Gdiplus;

namespace {

bool SavePng(HBITMAP picture, const std::string& path) {
    GpBitmap* wrapper = nullptr;
    if (GdipCreateBitmapFromHBITMAP(picture, nullptr, &wrapper) != Ok || wrapper == nullptr)
        return false;
    CLSID png{};
    const std::u16string file = FromUtf8(path);
    errno = 0;
    const bool saved = GetPngEncoderClsid(&png) != -1 &&
                       GdipSaveImageToFile(AsImage(wrapper), file.c_str(), &png, nullptr) == Ok;
    GdipDisposeImage(AsImage(wrapper));
    return saved;
}

int RunPng(const CommandLine& line) {
    const GdiplusSession gdiplus;
    // "-" is standard output, written into as it is, as any FIFO or device is.
    const std::string path = line.arguments[0] == "-" ? "/dev/stdout" : line.arguments[0];
    const Picture picture = PictureOf(TextOperand(line, 1));
    if (picture.bitmap == nullptr)
        return Fail(picture.error);
    const bool saved = SavePng(picture.bitmap, path);
    const int error = errno;
    DeleteObject(picture.bitmap);
    if (!saved)
        return Fail("cannot write '" + path + "'" +
                    (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    return kDone;
}

int PrintHelp(const CommandLine&) {
    std::fputs(UsageText().c_str(), stdout);
    return kDone;
}

int PrintVersion(const CommandLine&) {
    std::fputs(VersionText().c_str(), stdout);
    return kDone;
}

constexpr std::array<std::pair<Command, int (*)(const CommandLine&)>, 3> kPictureCommands{{
    {Command::Help, PrintHelp},
    {Command::Version, PrintVersion},
    {Command::Png, RunPng},
}};

} // namespace

bool IsPictureCommand(Command command) {
    for (const auto& [name, run] : kPictureCommands)
        if (name == command)
            return true;
    return false;
}

int RunPictureCommand(const CommandLine& line) {
    for (const auto& [name, run] : kPictureCommands)
        if (name == line.command)
            return run(line);
    return kUsage;
}
