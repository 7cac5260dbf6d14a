// The commands that need nothing but the picture code: --help, --version and --png.
#include "app/ClipboardExport.h"
#include "app/CommandSupport.h"
#include "app/TextPictures.h"

#include "platform/core/FileReplace.h"
#include "toolkit/core/UIString.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace win32;
using namespace win32::Gdiplus;

namespace {

// The quiet zone of a code printed on a terminal, in modules.
constexpr int kTerminalMargin = 4;

// Wraps the bitmap for GDI+ and writes it out as PNG; the bitmap itself stays the caller's to
// delete. errno is cleared just before the save, so that RunPng can take the reason for a failed
// write from it.
bool SavePng(HBITMAP picture, const std::string& path) {
    GpBitmap* wrapper = nullptr;
    if (GdipCreateBitmapFromHBITMAP(picture, nullptr, &wrapper) != Ok || wrapper == nullptr)
        return false;
    CLSID png{};
    const std::u16string file = DuiLib::Utf8ToUtf16(path);
    errno = 0;
    const bool saved = GetPngEncoderClsid(&png) != -1 &&
                       GdipSaveImageToFile(AsImage(wrapper), file.c_str(), &png, nullptr) == Ok;
    GdipDisposeImage(AsImage(wrapper));
    return saved;
}

// "-" is standard output, written into as it is, as any FIFO or device is.
std::string OutputPath(const CommandLine& line) {
    return line.arguments[0] == "-" ? "/dev/stdout" : line.arguments[0];
}

// An error of 0 means that no reason is known, and the message then ends after the quoted path.
int CannotWrite(const std::string& path, int error) {
    return Fail("cannot write '" + path + "'" +
                (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
}

int RunPng(const CommandLine& line) {
    const GdiplusSession gdiplus;
    const std::string path = OutputPath(line);
    const Picture picture = PictureOf(TextOperand(line, 1), StyleOf(line));
    if (picture.bitmap == nullptr)
        return Fail(picture.error);
    const bool saved = SavePng(picture.bitmap, path);
    // Taken before DeleteObject, which might change errno.
    const int error = errno;
    DeleteObject(picture.bitmap);
    return saved ? kDone : CannotWrite(path, error);
}

// The symbol of the text operand at `index` in the line's level, or the message why there is none.
struct Symbol {
    QrSymbol symbol;
    std::string error;
};

Symbol SymbolOf(const CommandLine& line, std::size_t index) {
    const std::string bytes = TextOperand(line, index);
    // Caught before encoding: the encoder answers an empty text with null as well, and it would
    // then be reported as too long.
    if (bytes.empty())
        return {nullptr, "the text is empty"};
    QrSymbol symbol = EncodeQrSymbol(bytes, StyleOf(line).level);
    if (!symbol)
        return {nullptr, "the text is too long for a QR code"};
    return {std::move(symbol), ""};
}

// Operand 0 names the output here, so the text is operand 1; RunTerminal has no output operand and
// takes its text from operand 0. The whole SVG is made in memory before ReplaceFile is called, so
// a text that cannot be encoded leaves the target untouched.
int RunSvg(const CommandLine& line) {
    const std::string path = OutputPath(line);
    const Symbol code = SymbolOf(line, 1);
    if (!code.symbol)
        return Fail(code.error);
    const std::string svg = QrSvg(*code.symbol, FrameFor(StyleOf(line), code.symbol->width));
    const int error =
        files::ReplaceFile(path, {reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()});
    return error == 0 ? kDone : CannotWrite(path, error);
}

int RunTerminal(const CommandLine& line) {
    const Symbol code = SymbolOf(line, 0);
    if (!code.symbol)
        return Fail(code.error);
    std::fputs(QrTerminalText(*code.symbol, line.margin.value_or(kTerminalMargin)).c_str(), stdout);
    // fputs may leave the text in the buffer, so a write error may first show at this flush.
    return std::fflush(stdout) == 0 ? kDone : Fail("cannot write to standard output");
}

int PrintCompletion(const CommandLine& line) {
    const std::string script = CompletionScript(line.arguments[0]);
    // An empty script stands for an unsupported shell; the exit code is then kUsage, whatever Fail
    // returns.
    if (script.empty()) {
        Fail("no completion for the shell '" + line.arguments[0] + "': bash, zsh or fish");
        return kUsage;
    }
    std::fputs(script.c_str(), stdout);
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

// Both functions below search this table, so a command added here is recognised and run alike. The
// count must grow with it: an entry too many does not compile, while a count too large leaves
// pairs with a null handler.
constexpr std::array<std::pair<Command, int (*)(const CommandLine&)>, 6> kPictureCommands{{
    {Command::Help, PrintHelp},
    {Command::Version, PrintVersion},
    {Command::Completion, PrintCompletion},
    {Command::Png, RunPng},
    {Command::Svg, RunSvg},
    {Command::Terminal, RunTerminal},
}};

} // namespace

bool IsPictureCommand(Command command) {
    for (const auto& [name, run] : kPictureCommands)
        if (name == command)
            return true;
    return false;
}

// A command that is not in the table gives kUsage and runs nothing.
int RunPictureCommand(const CommandLine& line) {
    for (const auto& [name, run] : kPictureCommands)
        if (name == line.command)
            return run(line);
    return kUsage;
}
