// Processes and pipes: starting without a shell, handles, ends.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace win32;

namespace {

// Starts real programs through the Win32-style calls and checks what comes back over a pipe and
// through process handles. Start makes the pipe, launches the program and gives up its own write
// end. ReadAll then collects output until the last writer has gone, and Finish closes the three
// handles that Child holds. A test therefore reads or waits before it calls Finish, and calls
// Finish only after a Start that succeeded. The pipe and handle tests at the end of the Pipe and
// Handles groups need no program and make their pipe directly.
struct Child {
    HANDLE readEnd = nullptr;
    PROCESS_INFORMATION process{};
};

// Starts the command line with a fresh pipe as its standard output and error.
bool Start(std::u16string commandLine, Child& child) {
    // TRUE makes both ends inheritable: the child needs the write end, and the read end must be
    // kept from it by other means.
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&child.readEnd, &writeEnd, &attributes, 0))
        return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Fills the whole structure, so the flags and output handles have to be set after it. The
    // input handle stays as this call leaves it.
    GetStartupInfoW(&startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    // With no application name given, the program is the first word of the command line. The call
    // takes a writable buffer, which is why the line is passed to Start by value.
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &child.process);
    // Closed whether or not the start succeeded. While we held a write end ourselves, ReadAll
    // would wait for an end of data that could not come.
    CloseHandle(writeEnd);
    // The handle value stays in child after this close, so a caller must not pass a failed Child
    // to Finish.
    if (!started)
        CloseHandle(child.readEnd);
    return started != FALSE;
}

std::string ReadAll(HANDLE readEnd) {
    std::string out;
    char buffer[1024];
    DWORD read = 0;
    // The end of data arrives as a failed read, not as a successful read of nothing.
    while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr))
        out.append(buffer, read);
    return out;
}

// Neither waits for the process nor ends it: a program still running goes on after its handles are
// closed.
void Finish(Child& child) {
    CloseHandle(child.readEnd);
    CloseHandle(child.process.hProcess);
    CloseHandle(child.process.hThread);
}

// Absent from /proc: ended and collected. A zombie counts only when allowZombie.
bool EndedWithin(DWORD pid, std::chrono::milliseconds bound, bool allowZombie) {
    const auto end = std::chrono::steady_clock::now() + bound;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    // Looks before it checks the clock, so even a zero bound gets one try.
    do {
        std::ifstream stat(path);
        std::string line;
        if (!stat || !std::getline(stat, line))
            return true;
        // The state letter follows the program name, which stands in parentheses and may itself
        // contain spaces or a parenthesis; hence the search from the right. In "42 (sh) Z 1" the
        // last ')' is at 6 and the state at 8.
        const auto close = line.rfind(')');
        if (allowZombie && close != std::string::npos && line.compare(close + 2, 1, "Z") == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

TEST(CreateProcess, HandsEveryArgumentOverVerbatimWithoutAShell) {
    Child child;
    // printf repeats its format for each argument, so every argument shows up in brackets of its
    // own. Single quotes do not quote here and arrive with the star, while a shell would have
    // removed them.
    ASSERT_TRUE(
        Start(u"/usr/bin/printf \"[%s]\" \"a b\" $HOME \";\" \"$(id)\" \"x\\\"y\" '*'", child));
    EXPECT_EQ(ReadAll(child.readEnd), "[a b][$HOME][;][$(id)][x\"y]['*']");
    Finish(child);
}

TEST(CreateProcess, FindsAProgramWithoutASlashOnThePath) {
    Child child;
    ASSERT_TRUE(Start(u"printf found", child));
    EXPECT_EQ(ReadAll(child.readEnd), "found");
    Finish(child);
}

TEST(CreateProcess, FailsAtOnceForAMissingProgram) {
    Child child;
    EXPECT_FALSE(Start(u"\"/nonexistent/folder/Dornick\" qrcode", child));
    // Start closes both pipe ends after the failure, so this also requires that a successful
    // CloseHandle leaves the last error alone.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(Start(u"", child));
}

TEST(CreateProcess, GivesTheChildOnlyItsStandardHandles) {
    // The shell lists its own descriptors: our read end and anything else of ours stay behind.
    Child child;
    ASSERT_TRUE(Start(u"/bin/sh -c \"ls /proc/$$/fd\"", child));
    EXPECT_EQ(ReadAll(child.readEnd), "0\n1\n2\n");
    Finish(child);
}

TEST(CreateProcess, StandardErrorGoesToTheSamePipe) {
    Child child;
    ASSERT_TRUE(Start(u"/bin/sh -c \"printf out; printf err >&2; printf more\"", child));
    EXPECT_EQ(ReadAll(child.readEnd), "outerrmore");
    Finish(child);
}

TEST(CreateProcess, ReachesTheChildEvenWhenOurStandardStreamsAreClosed) {
    // As a program started from a desktop may be: the pipe must not take fds 0 and 1.
    const int savedInput = dup(0);
    const int savedOutput = dup(1);
    close(0);
    close(1);
    Child child;
    const bool started = Start(u"/bin/sh -c \"printf ok; printf err >&2\"", child);
    const std::string output = started ? ReadAll(child.readEnd) : std::string();
    // The streams are restored before any assertion, since a failing ASSERT leaves the test at
    // once and its report needs standard output.
    dup2(savedInput, 0);
    dup2(savedOutput, 1);
    close(savedInput);
    close(savedOutput);
    ASSERT_TRUE(started);
    EXPECT_EQ(output, "okerr");
    Finish(child);
}

TEST(Pipe, ReadFailsWithBrokenPipeOnceEveryWriterHasGone) {
    Child child;
    ASSERT_TRUE(Start(u"/bin/true", child));
    char buffer[16];
    // Starts at 7 so that the 0 below proves the failed read wrote the count.
    DWORD read = 7;
    EXPECT_FALSE(ReadFile(child.readEnd, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(read, 0u);
    Finish(child);
}

TEST(Pipe, WriteWithoutReaderFailsInsteadOfRaisingSigpipe) {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &attributes, 0));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writeEnd, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    DWORD available = 0;
    // Without a buffer this only asks for the number of waiting bytes and takes none out.
    ASSERT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(available, 3u);
    CloseHandle(readEnd);
    EXPECT_FALSE(WriteFile(writeEnd, "abc", 3, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    // An unblocked SIGPIPE would have ended the test program already; this catches one that was
    // blocked and left pending.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    CloseHandle(writeEnd);
}

TEST(Pipe, WaitOnTheReadEndTimesOutWhileTheChildIsSilent) {
    Child child;
    ASSERT_TRUE(Start(u"/bin/sh -c \"sleep 0.3; printf late\"", child));
    EXPECT_EQ(WaitForSingleObject(child.readEnd, 20), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(child.readEnd, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ReadAll(child.readEnd), "late");
    Finish(child);
}

TEST(Handles, AClosedHandleIsStaleAndNeverAnFd) {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &attributes, 0));
    EXPECT_TRUE(CloseHandle(readEnd));
    EXPECT_FALSE(CloseHandle(readEnd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    char byte;
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(readEnd, &byte, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // 1 is a valid descriptor, standard output, but must not pass for a handle.
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(1))));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_TRUE(CloseHandle(writeEnd));
}

TEST(Processes, ExitCodeIsStillActiveThenTheChildsOwn) {
    Child child;
    ASSERT_TRUE(Start(u"/bin/sleep 30", child));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.process.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    TerminateProcess(child.process.hProcess, 1);
    Finish(child);

    ASSERT_TRUE(Start(u"/bin/sh -c \"exit 7\"", child));
    EXPECT_EQ(WaitForSingleObject(child.process.hProcess, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(child.process.hProcess, &code));
    EXPECT_EQ(code, 7u);
    Finish(child);
}

TEST(Processes, TerminateEndsTheChildAndWhatItStarted) {
    Child child;
    // The shell prints the sleeper's process id and stays in wait, so two processes are alive and
    // both hold the pipe.
    ASSERT_TRUE(Start(u"/bin/sh -c \"sleep 30 & echo $!; wait\"", child));
    std::string line;
    char c;
    DWORD read = 0;
    // Reads byte by byte up to the newline, because ReadAll would block for as long as the sleeper
    // keeps the pipe open.
    while (ReadFile(child.readEnd, &c, 1, &read, nullptr) && c != '\n')
        line.push_back(c);
    const DWORD sleeper = static_cast<DWORD>(std::stoul(line));
    EXPECT_EQ(WaitForSingleObject(child.process.hProcess, 50), WAIT_TIMEOUT);

    ASSERT_TRUE(TerminateProcess(child.process.hProcess, 9));
    EXPECT_EQ(WaitForSingleObject(child.process.hProcess, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.process.hProcess, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_FALSE(TerminateProcess(child.process.hProcess, 9));
    // The sleeper held the pipe too: its end is the end of the data.
    EXPECT_EQ(ReadAll(child.readEnd), "");
    // The sleeper's parent is gone, so whoever adopts it does the collecting; a zombie is proof
    // enough that it ended.
    EXPECT_TRUE(EndedWithin(sleeper, std::chrono::seconds(5), true));
    Finish(child);
}

TEST(Processes, AChildIsCollectedEvenWhenItsHandlesCloseFirst) {
    Child child;
    // The shell closes its output first, so ReadAll returns while the process still has 0.2
    // seconds to run and Finish comes before its end.
    ASSERT_TRUE(Start(u"/bin/sh -c \"exec 1>&- 2>&-; sleep 0.2\"", child));
    EXPECT_EQ(ReadAll(child.readEnd), "");
    const DWORD pid = child.process.dwProcessId;
    Finish(child);
    EXPECT_TRUE(EndedWithin(pid, std::chrono::seconds(5), false));
}

} // namespace
