// The commands of the executable that need no window: --png, --copy and --scan.
#include "app/CommandLineTool.h"

#include "app/ClipboardExport.h"
#include "app/CommandSupport.h"
#include "app/QrImage.h"

#include "platform/Driver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <unistd.h>

using namespace win32;
using namespace win32::Gdiplus;

namespace {

// Sends each parsed command to its runner and returns the exit code. The PNG command is carried
// out here: the text becomes a bitmap through PictureOf, SavePng encodes it to the path, and
// RunPng deletes the bitmap whether or not that worked. The reason for a failed save travels from
// SavePng to RunPng in errno.
bool SavePng(HBITMAP picture, const std::string& path) {
    GpBitmap* wrapper = nullptr;
    if (GdipCreateBitmapFromHBITMAP(picture, nullptr, &wrapper) != Ok || wrapper == nullptr)
        return false;
    CLSID png{};
    const std::u16string file = FromUtf8(path);
    // Cleared so that a value left by an earlier call is not reported as the reason.
    errno = 0;
    const bool saved = GetPngEncoderClsid(&png) != -1 &&
                       GdipSaveImageToFile(AsImage(wrapper), file.c_str(), &png, nullptr) == Ok;
    GdipDisposeImage(AsImage(wrapper));
    return saved;
}

int RunPng(const CommandLine& line) {
    // Declared first and so destroyed last: GDI+ stays up while the picture is made and saved.
    const GdiplusSession gdiplus;
    // Safe to index because ParseCommandLine demands at least one operand for --png.
    const std::string& path = line.arguments[0];
    const Picture picture = PictureOf(FromUtf8(TextOperand(line, 1)));
    if (picture.bitmap == nullptr)
        return Fail(picture.error);
    const bool saved = SavePng(picture.bitmap, path);
    // Read before DeleteObject, which may change errno.
    const int error = errno;
    DeleteObject(picture.bitmap);
    if (!saved)
        return Fail("cannot write '" + path + "'" +
                    (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    return kDone;
}

} // namespace

int RunCommand(const CommandLine& line, const DriverFactory& openDisplay) {
    switch (line.command) {
    case Command::Help:
        std::fputs(UsageText().c_str(), stdout);
        return kDone;
    case Command::Version:
        std::fputs(VersionText().c_str(), stdout);
        return kDone;
    case Command::Png:
        return RunPng(line);
    case Command::Copy:
        return RunCopyCommand(line, openDisplay);
    case Command::Scan:
        return RunScanCommand(line);
    case Command::Window:
        break;
    }
    return kUsage;
}
