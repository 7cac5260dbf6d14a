// What the commands of the executable share: reading the text, GDI+, the picture, failing.
#pragma once

#include "app/CommandLine.h"
#include "app/CommandLineTool.h"
#include "app/QrImage.h"

#include "platform/win32.h"

#include <string>

enum ExitCode { kDone = 0, kFailed = 1, kUsage = 2 };

// Prints "vellora: MESSAGE" on standard error and returns kFailed.
int Fail(const std::string& message);

// Standard input up to one byte past `most`: a longer input is not read any further.
std::string ReadStandardInput(std::size_t most);

// The operand at `index`, or standard input when it is missing or "-", read only as far as it
// can still fit a QR code.
std::string TextOperand(const CommandLine& line, std::size_t index);

// True when the bytes are UTF-8 text without NUL, which the clipboard's text can carry.
bool IsClipboardText(const std::string& bytes);

// GDI+ for as long as a command draws or encodes.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    win32::ULONG_PTR m_token = 0;
    bool m_started = false;
};

// The picture of the text's bytes as they are, or the message that says why there is none.
struct Picture {
    win32::HBITMAP bitmap = nullptr;
    std::string error;
};
Picture PictureOf(const std::string& bytes, const QrStyle& style = {});

// The level, side and margin the command line asks for.
QrStyle StyleOf(const CommandLine& line);

int RunCopyCommand(const CommandLine& line, const DriverFactory& openDisplay);
int RunScanCommand(const CommandLine& line, const DriverFactory& openDisplay);

// The symbologies --scan reads: those of --format, or QR codes.
unsigned ScanFormats(const CommandLine& line);
