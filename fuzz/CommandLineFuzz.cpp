// Fuzzes the command line: the bytes before the first pair of NUL bytes are the words, one NUL
// between two; the bytes after it are standard input. The options are read, and a text of
// --png or --copy (its operand, or standard input for a missing operand or "-", read as far as
// the commands read it) is made into a picture from its bytes, as the commands do, and checked
// for what the clipboard's text can carry. For --scan, standard input is read as a picture, and
// the codes of the formats asked for are printed as --all, --null and --json say: JSON as
// well-formed UTF-8 whatever the file's name and the codes' bytes.
#include "app/CommandLine.h"
#include "app/CommandSupport.h"
#include "app/QrImage.h"

#include "decoder/CodeFinder.h"
#include "decoder/CodeReport.h"
#include "decoder/ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> Words(std::string_view bytes) {
    std::vector<std::string> words{"vellora"};
    for (std::size_t start = 0;;) {
        const std::size_t end = bytes.find('\0', start);
        words.emplace_back(bytes.substr(start, end - start));
        if (end == bytes.npos)
            return words;
        start = end + 1;
    }
}

// The codes of the picture on standard input, printed for the first file named (or "-").
void Scan(const CommandLine& line, std::string_view input) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    const LumImage image = LoadImage({bytes, input.size()});
    // The search takes seconds on large pictures; the fuzzer is to spend its time on the rest.
    constexpr long long kMostSearchedPixels = 1 << 16;
    if (image.Empty() || static_cast<long long>(image.width) * image.height > kMostSearchedPixels)
        return;
    const ReportStyle style{line.all, line.json, line.null ? '\0' : '\n'};
    const std::string name = line.arguments.empty() ? "-" : line.arguments[0];
    const std::string report =
        CodeReport(FindCodes(image, line.formats.value_or(kQrCodeOnly)), image, name, style);
    if (line.json && !IsUtf8(report))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find(std::string_view("\0\0", 2));
    const ParsedCommandLine parsed = ParseCommandLine(Words(bytes.substr(0, split)));
    const std::string_view input =
        split == bytes.npos ? std::string_view() : bytes.substr(split + 2, kMaxQrTextBytes + 1);
    const std::string_view scanned =
        split == bytes.npos ? std::string_view() : bytes.substr(split + 2);
    if (!parsed.error.empty()) {
        // A usage error is one line.
        if (parsed.error.find('\n') != std::string::npos)
            __builtin_trap();
        return 0;
    }
    const CommandLine& line = parsed.line;
    if (line.command == Command::Scan)
        Scan(line, scanned);
    if (line.command != Command::Png && line.command != Command::Copy)
        return 0;
    const std::size_t index = line.command == Command::Png ? 1 : 0;
    const std::string text = index >= line.arguments.size() || line.arguments[index] == "-"
                                 ? std::string(input)
                                 : line.arguments[index];
    (void)IsClipboardText(text);
    static const GdiplusSession gdiplus;
    const Picture picture = PictureOf(text);
    // Every text gets its picture or a reason, never both.
    if ((picture.bitmap == nullptr) == picture.error.empty())
        __builtin_trap();
    if (picture.bitmap != nullptr)
        win32::DeleteObject(picture.bitmap);
    return 0;
}
