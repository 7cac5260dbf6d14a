// Reading a whole regular file through the system's handles: a path in UTF-8, opened by its
// UTF-16 form. What is not a file on a disk (a console, a pipe, a device) is refused before
// anything is read from it; a folder is opened only to be looked at.
#include "decoder/RegularFile.h"

#include "decoder/win/WideText.h"

#include <algorithm>
#include <cerrno>

namespace {

struct FileKind {
    FileFault fault = FileFault::None;
    std::size_t size = 0;
};

// The C library's number for the system's error, for the one-line message.
int ErrorNumber(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    default:
        return EIO;
    }
}

// Opened for reading, or with no access at all only to be looked at; a folder opens too.
HANDLE Open(const std::string& path, DWORD access) {
    return CreateFileW(WideText(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileKind KindOfOpenFile(HANDLE file, std::size_t maxBytes, int* error) {
    if (GetFileType(file) != FILE_TYPE_DISK)
        return {FileFault::NotRegular};
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        *error = ErrorNumber(GetLastError());
        return {FileFault::ReadFailed};
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {FileFault::Folder};
    const unsigned long long size =
        (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) |
        information.nFileSizeLow;
    if (size > maxBytes)
        return {FileFault::TooLarge};
    return {FileFault::None, static_cast<std::size_t>(size)};
}

// Up to size bytes; a file that shrinks meanwhile gives what it still holds.
bool ReadUpTo(HANDLE file, std::size_t size, std::vector<std::uint8_t>& bytes, int* error) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + done, want, &read, nullptr)) {
            *error = ErrorNumber(GetLastError());
            return false;
        }
        if (read == 0)
            break;
        done += read;
    }
    bytes.resize(done);
    return true;
}

FileBytes Examine(const std::string& path, std::size_t maxBytes, bool read) {
    FileBytes file;
    const HANDLE handle = Open(path, read ? GENERIC_READ : 0);
    if (handle == INVALID_HANDLE_VALUE) {
        file.error = ErrorNumber(GetLastError());
        file.fault = FileFault::CannotOpen;
        return file;
    }
    const FileKind kind = KindOfOpenFile(handle, maxBytes, &file.error);
    file.fault = kind.fault;
    if (read && kind.fault == FileFault::None &&
        !ReadUpTo(handle, kind.size, file.bytes, &file.error))
        file.fault = FileFault::ReadFailed;
    CloseHandle(handle);
    if (file.fault != FileFault::None)
        file.bytes.clear();
    return file;
}

} // namespace

FileBytes ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    return Examine(path, maxBytes, true);
}

FileBytes CheckRegularFile(const std::string& path, std::size_t maxBytes) {
    return Examine(path, maxBytes, false);
}
