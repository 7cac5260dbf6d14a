// The screen decoder runner.
#include "app/DecoderRunner.h"

#include "decoder/OwnFolder.h"
#include "platform/core/Log.h"
#include "toolkit/core/UIString.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <vector>

using namespace win32;

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kReadChunkBytes = 1024;
// After the child is ended, what it wrote before is still in the pipe.
constexpr auto kDrainAfterEnd = std::chrono::milliseconds(200);

DWORD MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

// The path in quotes, escaped by the command-line rules so that it comes back whole: on this
// system a folder name may itself hold quotes and backslashes.
std::u16string QuotePath(std::u16string_view path) {
    std::u16string quoted = u"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : path) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: doubled there, and the quote escaped.
        quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, u'\\');
    quoted.push_back(u'"');
    return quoted;
}

// Cuts the bytes at the bound, before the character that the bound would split (a UTF-8
// character has at most three continuation bytes).
void CutAtBound(std::string& output) {
    if (output.size() <= kMaxDecoderOutputBytes)
        return;
    std::size_t end = kMaxDecoderOutputBytes;
    while (end > kMaxDecoderOutputBytes - 3 &&
           (static_cast<unsigned char>(output[end]) & 0xC0) == 0x80)
        --end;
    output.resize(end);
}

} // namespace

std::u16string DecoderCommandLine() {
    const std::u16string folder = DuiLib::Utf8ToUtf16(OwnFolder());
    // Without our folder there is no decoder to start; "/Dornick" would be some other program.
    if (folder.empty())
        return {};
    return QuotePath(folder + u"Dornick") + u" qrcode";
}

namespace {

// What the child writes until the pipe ends, the bound is passed or the time is up; a child still
// running then is ended, and what it wrote meanwhile is read for a short while longer.
std::string ReadUntilEnd(HANDLE readEnd, HANDLE child, DWORD timeoutMs) {
    char buffer[kReadChunkBytes] = {};
    std::string output;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    for (;;) {
        if (Clock::now() >= deadline) {
            if (ended)
                break;
            TerminateProcess(child, 1);
            ended = true;
            deadline = Clock::now() + kDrainAfterEnd;
        }
        const DWORD wait = WaitForSingleObject(readEnd, MillisecondsLeft(deadline));
        if (wait == WAIT_TIMEOUT)
            continue;
        if (wait != WAIT_OBJECT_0)
            break;
        DWORD read = 0;
        if (!ReadFile(readEnd, buffer, kReadChunkBytes, &read, nullptr))
            break; // normally the broken pipe after the child's exit
        output.append(buffer, read);
        if (output.size() > kMaxDecoderOutputBytes) {
            if (!ended)
                TerminateProcess(child, 1);
            break;
        }
    }
    return output;
}

} // namespace

std::optional<std::string> CaptureProcessBytes(LPWSTR commandLine, DWORD timeoutMs) {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &attributes, 0)) {
        log::Error("decoder", "no pipe for the decoder, error " + std::to_string(GetLastError()));
        return std::nullopt;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;

    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        log::Error("decoder", "the decoder could not be started (" +
                                  DuiLib::Utf16ToUtf8(commandLine) + "), error " +
                                  std::to_string(GetLastError()));
        CloseHandle(readEnd);
        CloseHandle(writeEnd);
        return std::nullopt;
    }
    // Only the child's copies may keep the pipe open, so the read end sees the end of the data.
    CloseHandle(writeEnd);

    std::string output = ReadUntilEnd(readEnd, process.hProcess, timeoutMs);
    CloseHandle(readEnd);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CutAtBound(output);
    return output;
}

std::u16string CaptureProcessOutput(LPWSTR commandLine, DWORD timeoutMs) {
    return DecodedText(CaptureProcessBytes(commandLine, timeoutMs).value_or(std::string()));
}

std::u16string DecodedText(std::string_view bytes) {
    const std::u16string text = DuiLib::Utf8ToUtf16(bytes);
    return text.substr(0, text.find(u'\0'));
}
