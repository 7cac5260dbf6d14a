// Processes and pipes on Windows: the system's own calls. A child runs in a job object of its
// own, so that ending it ends what it started; a pipe's read end is signalled, as the core's
// interface promises, while a read would not block.
#include "platform/win32.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

// The kernel32 calls used here, declared with the core's types: <windows.h> and the core's
// Windows-shaped names cannot meet in one file. The structures have the system's layout.
extern "C" {
__declspec(dllimport) int __stdcall CreatePipe(void**, void**, void*, std::uint32_t);
__declspec(dllimport) void* __stdcall GetStdHandle(std::uint32_t);
__declspec(dllimport) int __stdcall CreateProcessW(const char16_t*, char16_t*, void*, void*, int,
                                                   std::uint32_t, void*, const char16_t*, void*,
                                                   void*);
__declspec(dllimport) int __stdcall ReadFile(void*, void*, std::uint32_t, std::uint32_t*, void*);
__declspec(dllimport) int __stdcall WriteFile(void*, const void*, std::uint32_t, std::uint32_t*,
                                              void*);
__declspec(dllimport) int __stdcall PeekNamedPipe(void*, void*, std::uint32_t, std::uint32_t*,
                                                  std::uint32_t*, std::uint32_t*);
__declspec(dllimport) int __stdcall CloseHandle(void*);
__declspec(dllimport) std::uint32_t __stdcall WaitForSingleObject(void*, std::uint32_t);
__declspec(dllimport) int __stdcall TerminateProcess(void*, unsigned);
__declspec(dllimport) int __stdcall GetExitCodeProcess(void*, std::uint32_t*);
__declspec(dllimport) void __stdcall Sleep(std::uint32_t);
__declspec(dllimport) std::uint32_t __stdcall GetLastError();
__declspec(dllimport) std::uint32_t __stdcall GetFileType(void*);
__declspec(dllimport) std::uint32_t __stdcall ResumeThread(void*);
__declspec(dllimport) void* __stdcall CreateJobObjectW(void*, const char16_t*);
__declspec(dllimport) int __stdcall AssignProcessToJobObject(void*, void*);
__declspec(dllimport) int __stdcall TerminateJobObject(void*, unsigned);
}

namespace win32 {

// The system fills and reads these structures through plain void pointers, so a wrong layout would
// compile and corrupt memory. The sizes are those of a 64-bit build; a 32-bit one stops here.
static_assert(sizeof(STARTUPINFOW) == 104 && sizeof(PROCESS_INFORMATION) == 24 &&
              sizeof(SECURITY_ATTRIBUTES) == 24);

namespace {

constexpr std::uint32_t kFileTypePipe = 3;
constexpr DWORD kCreateSuspended = 0x00000004;
constexpr DWORD kCreateBreakawayFromJob = 0x01000000;

// Guards both tables below. It is let go before a wait or a termination, so a long wait on one
// handle does not hold up the others.
std::mutex tableMutex;
std::set<HANDLE> pipeReadEnds;
// The job handle for a process handle that CreateProcessW returned. The key is the handle's value,
// so a duplicate of the handle finds no job.
std::map<HANDLE, HANDLE> jobOfProcess;

// Turns a system result into the core's and carries the system's error over into SetLastError. On
// failure it must come straight after the failing call, as another system call between them could
// overwrite the error. Success resets the error to ERROR_SUCCESS.
BOOL Result(int ok) {
    SetLastError(ok ? ERROR_SUCCESS : ::GetLastError());
    return ok ? TRUE : FALSE;
}

bool IsPipeReadEnd(HANDLE handle) {
    std::lock_guard lock(tableMutex);
    if (pipeReadEnds.count(handle) != 0)
        return true;
    // The parent made the pipe on standard input, so it is not in the table; its handle and file
    // type tell it instead.
    for (DWORD which : {STD_INPUT_HANDLE})
        if (::GetStdHandle(which) == handle && ::GetFileType(handle) == kFileTypePipe)
            return true;
    return false;
}

// Ready once bytes wait or every writer has gone; polled, as the system offers no wait on it.
DWORD WaitForPipe(HANDLE pipe, DWORD timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    // The pauses run 1, 2, 4, 8, 16, 16 ms and so on: quick for an answer that is near, cheap for
    // a long wait.
    for (DWORD pause = 1;; pause = pause < 16 ? pause * 2 : 16) {
        std::uint32_t available = 0;
        // A failing peek counts as ready too: the read that follows then meets the closed pipe and
        // reports it, where waiting on would not end.
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0)
            return WAIT_OBJECT_0;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // Tested after the peek, so a timeout of 0 still looks once. The last pause is not cut
        // short: with a timeout of 10 ms the looks come at about 0, 1, 3, 7 and 15 ms, and the
        // last one gives up.
        if (timeoutMs != INFINITE && waited.count() >= timeoutMs)
            return WAIT_TIMEOUT;
        ::Sleep(pause);
    }
}

} // namespace

BOOL CreatePipe(HANDLE* readEnd, HANDLE* writeEnd, SECURITY_ATTRIBUTES* attributes, DWORD size) {
    if (!::CreatePipe(readEnd, writeEnd, attributes, size))
        return Result(0);
    std::lock_guard lock(tableMutex);
    // Recorded before the caller has the result, so that WaitForSingleObject knows the handle from
    // its first use. The write end is left out, and a wait on it goes to the system.
    pipeReadEnds.insert(*readEnd);
    return Result(1);
}

HANDLE GetStdHandle(DWORD which) {
    return ::GetStdHandle(which);
}

// Built here and not asked of the system: the size and the three standard handles are filled in,
// and the other fields keep their initial values. Null is ignored.
void GetStartupInfoW(STARTUPINFOW* info) {
    if (info == nullptr)
        return;
    *info = STARTUPINFOW{};
    info->cb = sizeof(STARTUPINFOW);
    info->hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    info->hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    info->hStdError = GetStdHandle(STD_ERROR_HANDLE);
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                    SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInfo) {
    if (startupInfo == nullptr || processInfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Started suspended, so that it is in its job before it can start anything of its own.
    const DWORD flags = creationFlags | kCreateSuspended | kCreateBreakawayFromJob;
    // A job that this program itself runs in may forbid breaking away, and then the first call
    // fails. The second asks for the same without that flag: creationFlags of 0 gives 0x01000004
    // first, then 0x00000004. Other failures are tried twice as well, and the second one's error
    // is reported.
    if (!::CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes,
                          inheritHandles, flags, environment, currentDirectory, startupInfo,
                          processInfo) &&
        !::CreateProcessW(applicationName, commandLine, processAttributes, threadAttributes,
                          inheritHandles, flags & ~kCreateBreakawayFromJob, environment,
                          currentDirectory, startupInfo, processInfo))
        return Result(0);
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    // A child that cannot be put in a job still runs. It gets no entry, and TerminateProcess then
    // ends the child alone.
    if (job != nullptr && ::AssignProcessToJobObject(job, processInfo->hProcess)) {
        std::lock_guard lock(tableMutex);
        jobOfProcess[processInfo->hProcess] = job;
    } else if (job != nullptr) {
        ::CloseHandle(job);
    }
    // A caller that asked for a suspended child resumes it itself.
    if ((creationFlags & kCreateSuspended) == 0)
        ::ResumeThread(processInfo->hThread);
    return Result(1);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID overlapped) {
    return Result(::ReadFile(file, buffer, toRead, read, overlapped));
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID overlapped) {
    return Result(::WriteFile(file, buffer, toWrite, written, overlapped));
}

BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, DWORD* read, DWORD* available,
                   DWORD* leftThisMessage) {
    return Result(::PeekNamedPipe(pipe, buffer, size, read, available, leftThisMessage));
}

// Forgets what the tables hold for the handle, then closes it. The order matters: the system may
// give a closed handle's value to a new object at once, and erasing afterwards could strike out
// the new one's entry.
BOOL CloseHandle(HANDLE handle) {
    {
        std::lock_guard lock(tableMutex);
        pipeReadEnds.erase(handle);
        // Closing the job's handle ends nothing, since no kill-on-close limit was set on it: the
        // child and what it started run on.
        if (auto job = jobOfProcess.find(handle); job != jobOfProcess.end()) {
            ::CloseHandle(job->second);
            jobOfProcess.erase(job);
        }
    }
    return Result(::CloseHandle(handle));
}

// Pipe read ends are polled; for other handles the system's own wait is used.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
    if (IsPipeReadEnd(handle))
        return WaitForPipe(handle, timeoutMs);
    return ::WaitForSingleObject(handle, timeoutMs);
}

// The whole job: what the child started may hold a pipe open after the child itself has ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    std::uint32_t code = 0;
    if (!::GetExitCodeProcess(process, &code))
        return Result(0);
    // A process that has ended is refused with the error the system itself gives for it, before
    // its job is touched.
    if (code != STILL_ACTIVE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    HANDLE job = nullptr;
    {
        std::lock_guard lock(tableMutex);
        if (auto found = jobOfProcess.find(process); found != jobOfProcess.end())
            job = found->second;
    }
    // Without a job, or when the job cannot be ended, the process alone is ended.
    if (job != nullptr && ::TerminateJobObject(job, exitCode))
        return Result(1);
    return Result(::TerminateProcess(process, exitCode));
}

// A process still running is no failure: the call succeeds and the code is STILL_ACTIVE.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Result(::GetExitCodeProcess(process, exitCode));
}

void Sleep(DWORD ms) {
    ::Sleep(ms);
}

} // namespace win32
