// Replacing a file's contents whole, through a temporary file in the same folder and a rename.
#include "platform/core/FileReplace.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::files {
namespace {

// The same bound as the kernel's on links followed in one path.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with every symbolic link at its end followed, even one whose target does not exist
// yet; empty with errno set when the links loop.
std::string ResolveLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            return {};
        target.resize(static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
    }
    errno = ELOOP;
    return {};
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The existing file's permission bits and owner, or the bits a new file gets.
bool TakeOverAttributes(int fd, const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        const mode_t mask = umask(0);
        umask(mask);
        return fchmod(fd, 0666 & ~mask) == 0;
    }
    // Not every user may give a file away: the owner is kept where permitted, the group where
    // only that is. A change of owner clears set-id bits, so the mode comes after it.
    if (fchown(fd, info.st_uid, info.st_gid) != 0)
        (void)fchown(fd, static_cast<uid_t>(-1), info.st_gid);
    return fchmod(fd, info.st_mode & 07777) == 0;
}

int SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

// Names of the process's own open files: what they name is written into, never replaced.
constexpr std::string_view kDescriptorPaths[] = {"/dev/stdout", "/dev/stderr", "/dev/fd/",
                                                 "/proc/self/fd/"};

// A FIFO, a device, a terminal or an open descriptor's name: replacing it with a regular file
// would put a file where /dev/null was, or miss the reader of the pipe.
bool WrittenAsItIs(const std::string& path) {
    for (const std::string_view prefix : kDescriptorPaths)
        if (path.starts_with(prefix))
            return true;
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// Opened as it is (a FIFO waits for its reader, as any writer does) and written in one go.
int WriteInto(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, bytes) ? 0 : errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

int ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (WrittenAsItIs(path))
        return WriteInto(path, bytes);
    const std::string target = ResolveLinks(path);
    if (target.empty())
        return errno;
    const std::string folder = FolderOf(target);
    // A short hidden name, so that a target name of the longest length still leaves room.
    std::string temporary = folder + "/.vellora-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    bool done = TakeOverAttributes(fd, target) && WriteAll(fd, bytes) && fsync(fd) == 0;
    int error = done ? 0 : errno;
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && rename(temporary.c_str(), target.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        unlink(temporary.c_str());
        return error;
    }
    return SyncFolder(folder);
}

} // namespace win32::files
