// The screen decoder started with CreateProcessW, read through a pipe.
#include "app/ScreenText.h"

#include "decoder/OwnFolder.h"

#include "decoder/win/WideText.h"

namespace {

// ReadFile fails once every write handle is closed and the pipe is drained, which ends the loop.
std::string ReadAll(HANDLE pipe) {
    std::string text;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(pipe, chunk, sizeof chunk, &read, nullptr) && read > 0)
        text.append(chunk, read);
    return text;
}

} // namespace

std::optional<std::string> ScreenText() {
    const std::wstring decoder = WideText(OwnFolder() + "Dornick.exe");
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0))
        return std::nullopt;
    // Both ends were created inheritable; the child should get only the one it writes to.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // CreateProcessW may write into this buffer, so it can't be a constant. The quotes keep a path
    // with spaces whole.
    std::wstring commandLine = L"\"" + decoder + L"\" qrcode";
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(decoder.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    // While our copy stayed open, ReadAll would never see the end.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return std::nullopt;
    }
    std::string text = ReadAll(readEnd);
    CloseHandle(readEnd);
    // Waiting comes after reading: a child blocked on a full pipe would never exit.
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Empty when the decoder ran but printed nothing; nullopt means it wasn't started.
    return text;
}
