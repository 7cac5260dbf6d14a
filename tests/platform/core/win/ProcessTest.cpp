// Processes and pipes on Windows: the real runtime splits a command line as the core's splitter
// does, pipes carry the child's output, waits are bounded, ends are told.
#include "platform/core/Process.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win32;

namespace {

// The helper beside the tests: it echoes its arguments, one a line.
std::u16string Helper() {
    // The path is widened byte by byte below, which holds for ASCII only; the quotes keep a build
    // folder with spaces in one piece.
    const std::string path = std::string(VELLORA_BINARY_DIR) + "/tests/argv-echo.exe";
    return u"\"" + std::u16string(path.begin(), path.end()) + u"\"";
}

// Filled by Start and released by Close, which does not wait for the process.
struct Child {
    HANDLE readEnd = nullptr;
    PROCESS_INFORMATION process{};
};

// Started with its output on a pipe of ours; the arguments follow the helper's name.
Child Start(const std::u16string& arguments) {
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, TRUE};
    Child child;
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&child.readEnd, &writeEnd, &attributes, 0));
    STARTUPINFOW startup{};
    // Overwrites the whole structure, its size field included, so our flags and output handle come
    // after it.
    GetStartupInfoW(&startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    // A named variable because CreateProcessW wants a buffer it may write to.
    std::u16string line = Helper() + u" " + arguments;
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &child.process));
    // The child has its own copy by now. If ours stayed open, the pipe would not end with the
    // child and ReadAll would hang.
    CloseHandle(writeEnd);
    return child;
}

std::string ReadAll(HANDLE readEnd) {
    std::string text;
    char chunk[256];
    DWORD read = 0;
    // A successful read of nothing ends the loop too, as does the failure that reports the last
    // writer gone.
    while (ReadFile(readEnd, chunk, sizeof chunk, &read, nullptr) && read > 0)
        text.append(chunk, read);
    return text;
}

void Close(Child& child) {
    CloseHandle(child.readEnd);
    CloseHandle(child.process.hProcess);
    CloseHandle(child.process.hThread);
}

std::string Lines(const std::vector<std::u16string>& arguments) {
    std::string text;
    for (const std::u16string& argument : arguments) {
        // The first call only measures, the second fills a string of that size. Lengths are passed
        // explicitly, so no terminator is counted; an empty argument measures 0 and becomes a bare
        // newline, just as the helper prints it.
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, argument.data(), static_cast<int>(argument.size()),
                                nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argument.data(), static_cast<int>(argument.size()),
                            bytes.data(), size, nullptr, nullptr);
        text += bytes + "\n";
    }
    return text;
}

TEST(WindowsProcess, TheRuntimeSplitsEachCommandLineAsTheCoreDoes) {
    const std::u16string lines[] = {
        u"a \t b   c",
        u"p \"\" x",
        u"p a\"b c\"d",
        u"p a\\\\b\\ c\\",
        u"p a\\\"b",
        u"p \"a\\\\\\\\\" b",
        u"\"C:\\my tools\\a\\\"b\" q",
        u"p $(id) ;&|<>* '`x`'",
        u"\"二维码 文本\" 😀 \"tab\there\"",
        u"p \"a b",
    };
    for (const std::u16string& line : lines) {
        // The helper's own name goes in front, so the first word of each line is split by the
        // rules for arguments, not those for a program name. In the sixth line four backslashes
        // before a quote become two, and the quote closes the argument.
        Child child = Start(line);
        EXPECT_EQ(ReadAll(child.readEnd), Lines(process::SplitCommandLine(line)))
            << std::string(line.begin(), line.end());
        // Waits only after reading to the end: a child blocked on a full pipe would not exit.
        EXPECT_EQ(WaitForSingleObject(child.process.hProcess, 10000), WAIT_OBJECT_0);
        Close(child);
    }
}

TEST(WindowsProcess, APipeIsSignalledOnlyOnceThereIsDataOrNoWriter) {
    Child child = Start(u"--sleep 700 done");
    // The child stays silent for 700 ms, so a wait of 50 ms must run out.
    EXPECT_EQ(WaitForSingleObject(child.readEnd, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(child.readEnd, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ReadAll(child.readEnd), "--sleep\n700\ndone\n");
    // All data has been taken, yet even a wait of zero succeeds: a pipe without writers counts as
    // signalled, and a reader learns of the end from the read itself.
    EXPECT_EQ(WaitForSingleObject(child.readEnd, 0), WAIT_OBJECT_0) << "no writer is left";
    Close(child);
}

TEST(WindowsProcess, ExitCodesAndTerminationAreTold) {
    Child ended = Start(u"--exit 7");
    ReadAll(ended.readEnd);
    ASSERT_EQ(WaitForSingleObject(ended.process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(ended.process.hProcess, &code));
    EXPECT_EQ(code, 7u);
    // The handle still opens the way to the exit code, but an ended process can no longer be
    // terminated.
    EXPECT_FALSE(TerminateProcess(ended.process.hProcess, 1)) << "it has ended already";
    Close(ended);

    Child sleeping = Start(u"--sleep 60000");
    // Asked while the child still has most of its minute to sleep, so the answer is the marker for
    // a running process and not an exit code.
    ASSERT_TRUE(GetExitCodeProcess(sleeping.process.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(sleeping.process.hProcess, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(TerminateProcess(sleeping.process.hProcess, 9));
    EXPECT_EQ(WaitForSingleObject(sleeping.process.hProcess, 10000), WAIT_OBJECT_0);
    // The code given to TerminateProcess, 9, becomes the exit code.
    ASSERT_TRUE(GetExitCodeProcess(sleeping.process.hProcess, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(WaitForSingleObject(sleeping.readEnd, 10000), WAIT_OBJECT_0)
        << "its end closes the pipe";
    Close(sleeping);
}

TEST(WindowsProcess, AProgramThatDoesNotExistIsAnError) {
    std::u16string line = u"\"C:\\no such folder\\nothing.exe\" x";
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    PROCESS_INFORMATION process{};
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &process));
    // Asks only that some error is set, not which one.
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

} // namespace
