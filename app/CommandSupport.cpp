// What the commands of the executable share: reading the text, GDI+, the picture, failing.
#include "app/CommandSupport.h"

#include "app/QrImage.h"

#include "toolkit/core/UIString.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace win32;
using namespace win32::Gdiplus;

int Fail(const std::string& message) {
    std::fprintf(stderr, "vellora: %s\n", message.c_str());
    return kFailed;
}

std::string ReadStandardInput(std::size_t most) {
    std::string bytes;
    char chunk[4096];
    while (bytes.size() <= most) {
        // Asks for one byte beyond the limit, which lets a caller tell a text that is too long
        // from one that just fits. With `most` at 5000 the reads ask for up to 4096 and then 905
        // bytes, 5001 in all.
        const std::size_t wanted = std::min(sizeof chunk, most + 1 - bytes.size());
        const ssize_t n = read(STDIN_FILENO, chunk, wanted);
        // A signal interrupted the read before any data came; it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

// The operand at `index`, or standard input when it is missing or "-".
std::string TextOperand(const CommandLine& line, std::size_t index) {
    if (index >= line.arguments.size() || line.arguments[index] == "-")
        return ReadStandardInput(kMaxQrTextBytes);
    return line.arguments[index];
}

bool IsClipboardText(const std::string& bytes) {
    // A NUL would end the clipboard's text early. Bytes that are not valid UTF-8 do not survive
    // the way to UTF-16 and back, so the comparison fails for them.
    return bytes.find('\0') == bytes.npos &&
           DuiLib::Utf16ToUtf8(DuiLib::Utf8ToUtf16(bytes)) == bytes;
}

// Exactly one of bitmap and error is set; the bitmap passes to the caller.
Picture PictureOf(const std::string& bytes, const QrStyle& style) {
    if (bytes.empty())
        return {nullptr, "the text is empty"};
    const HBITMAP bitmap = BuildQrPictureFromBytes(bytes, style);
    if (bitmap == nullptr)
        return {nullptr, "the text is too long for a QR code"};
    return {bitmap, ""};
}

GdiplusSession::GdiplusSession() {
    const GdiplusStartupInput input;
    m_started = GdiplusStartup(&m_token, &input, nullptr) == Ok;
}

GdiplusSession::~GdiplusSession() {
    // Shutdown needs the token of a successful start, so a failed one is not undone.
    if (m_started)
        GdiplusShutdown(m_token);
}

QrStyle StyleOf(const CommandLine& line) {
    // Indexed by QrLevel, so the order must follow that enum: QrLevel::Q is 2 and picks
    // QR_ECLEVEL_Q. Side and margin stay unset when not given.
    constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    return {kLevels[static_cast<int>(line.level.value_or(QrLevel::L))], line.size, line.margin};
}
