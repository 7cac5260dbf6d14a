// Reading a whole regular file: the POSIX calls, each behind a small function of its own.
#include "decoder/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileKind {
    FileFault fault = FileFault::None;
    std::size_t size = 0;
};

FileKind KindOf(const struct stat& status, std::size_t maxBytes) {
    if (S_ISDIR(status.st_mode))
        return {FileFault::Folder};
    if (!S_ISREG(status.st_mode))
        return {FileFault::NotRegular};
    if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > maxBytes)
        return {FileFault::TooLarge};
    return {FileFault::None, static_cast<std::size_t>(status.st_size)};
}

// What the path names, links followed, before it is opened: a device is never opened at all.
FileKind KindAtPath(const std::string& path, std::size_t maxBytes, int* error) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        *error = errno;
        return {FileFault::CannotOpen};
    }
    return KindOf(status, maxBytes);
}

// Opened for reading without waiting for a FIFO's writer and without becoming a terminal's
// process; -1 with errno on failure.
int OpenWithoutWaiting(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// What the open descriptor is: the path may have been replaced since it was looked at.
FileKind KindOfOpenFile(int fd, std::size_t maxBytes, int* error) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        *error = errno;
        return {FileFault::ReadFailed};
    }
    return KindOf(status, maxBytes);
}

// Up to size bytes; a file that shrinks meanwhile gives what it still holds.
bool ReadUpTo(int fd, std::size_t size, std::vector<std::uint8_t>& bytes, int* error) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

} // namespace

FileBytes ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    FileBytes file;
    FileKind kind = KindAtPath(path, maxBytes, &file.error);
    if (kind.fault != FileFault::None) {
        file.fault = kind.fault;
        return file;
    }
    const int fd = OpenWithoutWaiting(path);
    if (fd < 0) {
        file.error = errno;
        file.fault = FileFault::CannotOpen;
        return file;
    }
    kind = KindOfOpenFile(fd, maxBytes, &file.error);
    file.fault = kind.fault;
    if (kind.fault == FileFault::None && !ReadUpTo(fd, kind.size, file.bytes, &file.error))
        file.fault = FileFault::ReadFailed;
    close(fd);
    if (file.fault != FileFault::None)
        file.bytes.clear();
    return file;
}

FileBytes CheckRegularFile(const std::string& path, std::size_t maxBytes) {
    FileBytes file;
    file.fault = KindAtPath(path, maxBytes, &file.error).fault;
    return file;
}
