// Processes and pipes: kernel handles over file descriptors and child processes.
#include "platform/core/Process.h"
#include "platform/win32.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// Provides Win32-style pipe, process and wait calls on top of POSIX descriptors and child
// processes. AddObject stores a KernelObject in one table and hands back a number as the handle;
// the calls that take a handle look it up there before touching a descriptor or pid.
// CreateProcessW splits the command line, queues the descriptor changes and spawns, and its
// process and thread handles share one ChildProcess. Reap collects the exit status under
// tableMutex, and waiting and exit codes work from what it stored. When the last handle of a
// running child is closed, a detached thread collects it instead.
extern char** environ;

namespace win32 {
namespace {

// Shared by the process and thread handles of one child. The pid is set before the first handle
// exists and stays fixed; the other fields are read and written under tableMutex.
struct ChildProcess {
    pid_t pid = 0;
    bool reaped = false;
    // Raw wait status, meaningful only once reaped is true; GetExitCodeProcess decodes it with the
    // W* macros.
    int status = 0;
    // Set by TerminateProcess, because SIGKILL cannot carry an exit code to the child's status.
    std::optional<DWORD> terminatedWith;
};

enum class Kind { PipeRead, PipeWrite, StdStream, Process, Thread };

// Process and thread objects have fd -1, pipes and standard streams have a null child, so check
// the kind or the field itself before using either.
struct KernelObject {
    Kind kind;
    int fd = -1;
    // Read by InheritedFd alone. It does not change the descriptor: pipe ends are close-on-exec
    // whatever this says.
    bool inheritable = false;
    std::shared_ptr<ChildProcess> child;
};

// Kernel handles are never reused, so a stale handle finds nothing instead of a stranger's fd.
constexpr std::uintptr_t kKernelTag = 0x4B; // low byte of every kernel handle
// Guards the table, nextKernelId, the handles cached in GetStdHandle and the changing fields of
// ChildProcess. It is not recursive, so AddObject and FindObject must be called without it held.
std::mutex tableMutex;
std::uintptr_t nextKernelId = 1;

std::map<std::uintptr_t, KernelObject>& Table() {
    static std::map<std::uintptr_t, KernelObject> table;
    return table;
}

HANDLE AddObject(KernelObject object) {
    std::lock_guard lock(tableMutex);
    // The counter sits above the tag byte: id 1 gives 0x14B, id 2 gives 0x24B.
    const std::uintptr_t handle = (nextKernelId++ << 8) | kKernelTag;
    Table().emplace(handle, std::move(object));
    return reinterpret_cast<HANDLE>(handle);
}

// Returns a copy, so the caller can block in a read or a wait without the lock, and the copied
// shared_ptr keeps the child's state alive if the handle is closed meanwhile. On failure the last
// error is already set, which is why callers just return.
std::optional<KernelObject> FindObject(HANDLE handle) {
    std::lock_guard lock(tableMutex);
    const auto it = Table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == Table().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    return it->second;
}

// Takes the number as an argument instead of reading errno, because the posix_spawn functions
// return their error.
DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ENOEXEC:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

std::string ToUtf8(std::u16string_view text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures and the second one fills. Passing the length explicitly keeps a
    // terminating zero out of the result.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

// Collects the child's status if it has ended; true once it is reaped.
bool Reap(ChildProcess& child, bool block) {
    // Once collected, the pid may be given to an unrelated process, so it must not be waited for
    // again; the stored status is final.
    if (child.reaped)
        return true;
    int status = 0;
    pid_t result;
    do {
        // Without blocking, waitpid returns 0 while the child still runs, and the record stays
        // untouched. Callers hold tableMutex, so they pass block as false; a blocking wait would
        // stall every other handle call.
        result = waitpid(child.pid, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return false;
    // ECHILD: someone else collected it; the status is lost but the child is gone.
    child.reaped = true;
    // A lost status is stored as 0, which the W* macros read as a normal exit with code 0.
    child.status = result == child.pid ? status : 0;
    return true;
}

// The last handle of a running child is gone: collect it when it ends, so it leaves no zombie.
void ReapInBackground(pid_t pid) {
    // The thread gets the pid by value and touches neither the table nor the ChildProcess, which
    // may be freed before the child ends.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

using Clock = std::chrono::steady_clock;

// Fixes the end point once, so that going round again after a signal or a nap does not restart the
// timeout. No value means no limit.
std::optional<Clock::time_point> DeadlineAfter(DWORD timeoutMs) {
    if (timeoutMs == INFINITE)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Milliseconds left until the deadline, for poll(): -1 waits for ever.
int PollTimeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline)
        return -1;
    // Rounds up: with 0.4 ms left, rounding down would give 0 and end the wait early, while ceil
    // gives 1. A deadline already past becomes 0, which lets poll look once without waiting.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

DWORD WaitForFd(int fd, short events, DWORD timeoutMs) {
    const auto deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = poll(&entry, 1, PollTimeout(deadline));
        if (result > 0)
            return WAIT_OBJECT_0; // readable, writable, or the other end is gone
        if (result == 0)
            return WAIT_TIMEOUT;
        // A signal can interrupt poll before anything happened; the loop then polls again with
        // only the time that is left.
        if (errno != EINTR) {
            SetLastError(ErrorFromErrno(errno));
            return WAIT_FAILED;
        }
    }
}

DWORD WaitForChild(const std::shared_ptr<ChildProcess>& child, DWORD timeoutMs) {
    const auto deadline = DeadlineAfter(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        {
            // The lock covers one attempt and is dropped before the nap, so other threads can use
            // their handles while this one waits.
            std::lock_guard lock(tableMutex);
            if (Reap(*child, false))
                return WAIT_OBJECT_0;
        }
        // Tested after the attempt, so a timeout of 0 still looks at the child once.
        if (deadline && Clock::now() >= *deadline)
            return WAIT_TIMEOUT;
        // The nap is cut to the time left, so a long pause does not overshoot the deadline.
        auto nap = pause;
        if (deadline)
            nap = std::min(nap,
                           std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()));
        std::this_thread::sleep_for(nap);
        // Naps grow 1, 2, 4, 8, 16 and then stay at 20 ms: a short-lived child is noticed quickly
        // and a long-running one costs few wake-ups.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

// The descriptor a standard handle of the child is taken from, or -1 to keep ours.
int InheritedFd(HANDLE handle, BOOL inheritHandles) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !inheritHandles)
        return -1;
    // An unknown or non-inheritable handle does not fail the spawn; the child simply keeps our
    // stream in that place.
    const auto object = FindObject(handle);
    if (!object || object->fd < 0 || !object->inheritable)
        return -1;
    return object->fd;
}

// Owns the action list from init to destroy. Copying is deleted because two owners would destroy
// the same list.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Its own process group, so that ending it ends what it started; default signal handling.
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&m_attributes);
        // Each flag switches on one of the values set below; a value without its flag is ignored
        // by the spawn.
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                    POSIX_SPAWN_SETSIGDEF);
        // Group 0 asks for a new group numbered like the child's pid, which is what lets
        // TerminateProcess signal the group as -pid.
        posix_spawnattr_setpgroup(&m_attributes, 0);
        sigset_t signals;
        sigemptyset(&signals);
        // A signal mask survives exec, so without the empty one the child would start with
        // whatever the spawning thread has blocked.
        posix_spawnattr_setsigmask(&m_attributes, &signals);
        // The mask is already copied into the attributes, so the set can be refilled. Ignored
        // signals would stay ignored across exec; this puts them back to their defaults.
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&m_attributes, &signals);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* Get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// The command line's arguments, else the application name alone; in UTF-8.
std::vector<std::string> ArgumentsOf(LPCWSTR applicationName, LPWSTR commandLine) {
    std::vector<std::u16string> args;
    if (commandLine != nullptr)
        args = process::SplitCommandLine(commandLine);
    // A command line that splits into nothing counts as none, so the child still gets its name as
    // argument 0.
    if (args.empty() && applicationName != nullptr)
        args.emplace_back(applicationName);
    std::vector<std::string> utf8Args;
    for (const auto& arg : args)
        utf8Args.push_back(ToUtf8(arg));
    return utf8Args;
}

// The standard handles the child is given, and the folder it starts in.
void AddFileActions(SpawnActions& actions, const STARTUPINFOW& startupInfo, BOOL inheritHandles,
                    bool changesDirectory, const std::string& directory) {
    // Without this flag the handle fields are not looked at, and the child keeps our three
    // streams.
    if (startupInfo.dwFlags & STARTF_USESTDHANDLES) {
        const HANDLE handles[3] = {startupInfo.hStdInput, startupInfo.hStdOutput,
                                   startupInfo.hStdError};
        for (int target = 0; target < 3; ++target) {
            const int fd = InheritedFd(handles[target], inheritHandles);
            // An fd equal to its target is already in place. Otherwise dup2 makes a copy that is
            // not close-on-exec. The copies must be queued before the closefrom below: actions run
            // in order, and pipe ends lie above 2, so they would be closed before they could be
            // copied.
            if (fd >= 0 && fd != target)
                posix_spawn_file_actions_adddup2(actions.Get(), fd, target);
        }
    }
    // Descriptors that other code opened without close-on-exec stay with us too.
    posix_spawn_file_actions_addclosefrom_np(actions.Get(), 3);
    if (changesDirectory)
        posix_spawn_file_actions_addchdir_np(actions.Get(), directory.c_str());
}

// A name without a slash is looked up on PATH; never through a shell.
int Spawn(pid_t& pid, const std::string& program, SpawnActions& actions,
          SpawnAttributes& attributes, const std::vector<char*>& argv) {
    // "./tool" is run as the path it is, "tool" is searched for. Either call returns the error
    // number instead of setting errno, and CreateProcessW relies on that.
    const bool hasSlash = program.find('/') != std::string::npos;
    return hasSlash ? posix_spawn(&pid, program.c_str(), actions.Get(), attributes.Get(),
                                  argv.data(), environ)
                    : posix_spawnp(&pid, program.c_str(), actions.Get(), attributes.Get(),
                                   argv.data(), environ);
}

} // namespace

BOOL CreatePipe(HANDLE* readEnd, HANDLE* writeEnd, SECURITY_ATTRIBUTES* attributes, DWORD) {
    if (readEnd == nullptr || writeEnd == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Close-on-exec always: a child gets only the handles handed to it as its standard handles.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    // A program started with its standard streams closed would get them back as pipe ends, and
    // a child would then find our pipe where its own streams belong.
    for (int& fd : fds) {
        if (fd > STDERR_FILENO)
            continue;
        // Takes the lowest free descriptor from 3 up: if pipe2 gave 0 and 3, the 0 becomes 4 when
        // that is free. A failed move leaves -1, and the check after the loop then closes
        // whichever end is still open.
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fd);
        fd = moved;
    }
    if (fds[0] < 0 || fds[1] < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        for (const int fd : fds)
            if (fd >= 0)
                ::close(fd);
        return FALSE;
    }
    const bool inheritable = attributes != nullptr && attributes->bInheritHandle;
    *readEnd = AddObject({Kind::PipeRead, fds[0], inheritable, nullptr});
    *writeEnd = AddObject({Kind::PipeWrite, fds[1], inheritable, nullptr});
    return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
    int fd;
    if (which == STD_INPUT_HANDLE)
        fd = 0;
    else if (which == STD_OUTPUT_HANDLE)
        fd = 1;
    else if (which == STD_ERROR_HANDLE)
        fd = 2;
    else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // One handle per stream, kept for good: later calls return the same value, which stays valid
    // because CloseHandle leaves StdStream entries in the table.
    static HANDLE handles[3] = {};
    {
        // Released before AddObject, which takes the same mutex; holding it across that call would
        // deadlock.
        std::lock_guard lock(tableMutex);
        if (handles[fd] != nullptr)
            return handles[fd];
    }
    const HANDLE handle = AddObject({Kind::StdStream, fd, true, nullptr});
    std::lock_guard lock(tableMutex);
    handles[fd] = handle;
    return handle;
}

void GetStartupInfoW(STARTUPINFOW* info) {
    if (info == nullptr)
        return;
    *info = STARTUPINFOW{};
    info->cb = sizeof(STARTUPINFOW);
    info->hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    info->hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    info->hStdError = GetStdHandle(STD_ERROR_HANDLE);
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, SECURITY_ATTRIBUTES*,
                    SECURITY_ATTRIBUTES*, BOOL inheritHandles, DWORD, LPVOID environment,
                    LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInfo) {
    // An environment block of our own is not offered: children get the program's.
    if ((applicationName == nullptr && commandLine == nullptr) || environment != nullptr ||
        startupInfo == nullptr || processInfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The argv built below points into these strings, so args must stay alive and unchanged until
    // Spawn has returned.
    std::vector<std::string> args = ArgumentsOf(applicationName, commandLine);
    // The application name decides what is run, the command line only what the child sees:
    // "/bin/tool" with the command line "tool -v" runs /bin/tool with the arguments "tool" and
    // "-v".
    const std::string program = args.empty()                 ? std::string()
                                : applicationName != nullptr ? ToUtf8(applicationName)
                                                             : args[0];
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::string directory = currentDirectory != nullptr ? ToUtf8(currentDirectory) : "";
    SpawnActions actions;
    AddFileActions(actions, *startupInfo, inheritHandles, currentDirectory != nullptr, directory);
    SpawnAttributes attributes;
    pid_t pid = 0;
    const int error = Spawn(pid, program, actions, attributes, argv);
    if (error != 0) {
        SetLastError(ErrorFromErrno(error));
        return FALSE;
    }

    auto child = std::make_shared<ChildProcess>();
    child->pid = pid;
    // Both handles hold the same ChildProcess, so the caller has to close both before the child's
    // state is let go.
    processInfo->hProcess = AddObject({Kind::Process, -1, false, child});
    processInfo->hThread = AddObject({Kind::Thread, -1, false, child});
    processInfo->dwProcessId = static_cast<DWORD>(pid);
    processInfo->dwThreadId = static_cast<DWORD>(pid);
    // Clears the ERROR_INVALID_HANDLE that looking up an unknown standard handle may have left
    // behind.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID overlapped) {
    if (read != nullptr)
        *read = 0;
    const auto object = FindObject(file);
    if (!object)
        return FALSE;
    if ((object->kind != Kind::PipeRead && object->kind != Kind::StdStream) || read == nullptr ||
        overlapped != nullptr || (buffer == nullptr && toRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (toRead == 0)
        return TRUE;
    ssize_t result;
    do {
        // Blocks until at least one byte or the end of the stream arrives, and may return fewer
        // bytes than asked for.
        result = ::read(object->fd, buffer, toRead);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    // Every writer has closed the pipe: the system reports a broken pipe, not zero bytes.
    if (result == 0 && object->kind == Kind::PipeRead) {
        // Only pipes end this way; a standard stream at its end returns TRUE with a count of 0.
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    *read = static_cast<DWORD>(result);
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID overlapped) {
    if (written != nullptr)
        *written = 0;
    const auto object = FindObject(file);
    if (!object)
        return FALSE;
    if ((object->kind != Kind::PipeWrite && object->kind != Kind::StdStream) ||
        overlapped != nullptr || (buffer == nullptr && toWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A pipe without a reader must fail the call, not raise SIGPIPE and end the program.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocks the signal for this thread alone. A SIGPIPE raised by the write below then stays
    // pending instead of being delivered.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    DWORD done = 0;
    int error = 0;
    while (done < toWrite) {
        const ssize_t result = ::write(object->fd, bytes + done, toWrite - done);
        if (result < 0) {
            if (errno == EINTR)
                continue;
            // Saved at once, since the signal calls that follow may change errno.
            error = errno;
            break;
        }
        // A write may take only part: of 10 bytes, 6 may go first, and the next round sends 4 from
        // offset 6. The count is reported even if a later round fails.
        done += static_cast<DWORD>(result);
    }
    // Takes the pending SIGPIPE away before the old mask returns, otherwise restoring the mask
    // would deliver it. If the caller had it blocked already, it is left pending, as it may not be
    // ours.
    if (error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        const timespec none{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (written != nullptr)
        *written = done;
    if (error != 0) {
        SetLastError(ErrorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, DWORD* read, DWORD* available,
                   DWORD* leftThisMessage) {
    const auto object = FindObject(pipe);
    if (!object)
        return FALSE;
    // Bytes cannot be looked at without taking them from a pipe here; only counts are offered.
    if (object->kind != Kind::PipeRead || (buffer != nullptr && size > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int count = 0;
    if (ioctl(object->fd, FIONREAD, &count) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    // Only an empty pipe can be reported as broken. Bytes left by writers that have gone are still
    // counted, so a reader can drain them first.
    if (count == 0) {
        pollfd entry{object->fd, POLLIN, 0};
        if (poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP)) {
            SetLastError(ERROR_BROKEN_PIPE);
            return FALSE;
        }
    }
    if (read != nullptr)
        *read = 0;
    if (available != nullptr)
        *available = static_cast<DWORD>(count);
    if (leftThisMessage != nullptr)
        *leftThisMessage = 0;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    KernelObject object;
    bool lastOfChild = false;
    {
        std::lock_guard lock(tableMutex);
        const auto it = Table().find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == Table().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // The program's standard streams stay open for the rest of its life.
        if (it->second.kind == Kind::StdStream)
            return TRUE;
        object = std::move(it->second);
        Table().erase(it);
        // The object was moved out of the table, so a count of 1 means that no other handle or
        // running call holds this child.
        lastOfChild = object.child != nullptr && object.child.use_count() == 1;
        // A child that has already ended is collected here, which saves starting a thread for it.
        if (lastOfChild && Reap(*object.child, false))
            lastOfChild = false;
    }
    if (object.fd >= 0)
        ::close(object.fd);
    if (lastOfChild)
        ReapInBackground(object.child->pid);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
    const auto object = FindObject(handle);
    if (!object)
        return WAIT_FAILED;
    switch (object->kind) {
    case Kind::PipeRead:
    case Kind::StdStream:
        // Signalled while a read would not block: data waits, or every writer has gone.
        return WaitForFd(object->fd, POLLIN, timeoutMs);
    case Kind::PipeWrite:
        return WaitForFd(object->fd, POLLOUT, timeoutMs);
    case Kind::Process:
    // A thread handle stands for the whole child, so both kinds are signalled when the process
    // ends.
    case Kind::Thread:
        return WaitForChild(object->child, timeoutMs);
    }
    return WAIT_FAILED;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    const auto object = FindObject(process);
    if (!object)
        return FALSE;
    if (object->kind != Kind::Process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Held from the reaped check to the kill, so that no other thread can collect the child in
    // between and free its pid for another process.
    std::lock_guard lock(tableMutex);
    ChildProcess& child = *object->child;
    if (child.reaped) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Not yet collected, so its id still names it and its group. The whole group: what the
    // child started may hold the pipe open after the child itself has ended.
    siginfo_t info{};
    // WNOWAIT only looks and leaves the status for Reap to collect. While the child runs, WNOHANG
    // succeeds with si_pid 0, hence the comparison with the pid.
    const bool ended =
        waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child.pid;
    // The group is signalled even if the child has ended, for the sake of its descendants. The
    // single pid is the fallback for a child that still runs when the group cannot be signalled.
    if (kill(-child.pid, SIGKILL) != 0 && !ended)
        kill(child.pid, SIGKILL);
    if (ended) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Only a wish at this point: if the child exits by itself before the signal lands, its own
    // code is reported.
    child.terminatedWith = exitCode;
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    const auto object = FindObject(process);
    if (!object)
        return FALSE;
    if (object->kind != Kind::Process || exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(tableMutex);
    ChildProcess& child = *object->child;
    // An exit with 3 gives 3. Death by a signal gives the code passed to TerminateProcess, or else
    // 128 plus the signal number, so SIGKILL (9) from elsewhere gives 137.
    if (!Reap(child, false))
        *exitCode = STILL_ACTIVE;
    else if (WIFEXITED(child.status))
        *exitCode = static_cast<DWORD>(WEXITSTATUS(child.status));
    else if (WIFSIGNALED(child.status))
        *exitCode = child.terminatedWith.value_or(128 + static_cast<DWORD>(WTERMSIG(child.status)));
    else
        *exitCode = 0;
    return TRUE;
}

} // namespace win32
