// Replacing a file's contents whole on Windows: a temporary file in the same folder, flushed, then
// moved over the target with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH. The target's
// attributes (read-only, hidden, ...) are kept. Symbolic links are not followed.
#include "platform/core/FileReplace.h"

#include <cerrno>
#include <windows.h>
#undef ReplaceFile // the system's own, a macro for ReplaceFileW

namespace win32::files {
namespace {

std::wstring Wide(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// The system's error as the errno the interface reports.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash == 0 ? 1 : slash);
}

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

int ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::wstring target = Wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EISDIR;
    wchar_t temporary[MAX_PATH + 1];
    if (GetTempFileNameW(FolderOf(target).c_str(), L"vel", 0, temporary) == 0)
        return ErrnoOf(GetLastError());
    const HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary);
        return ErrnoOf(error);
    }
    bool done = WriteAll(file, bytes) && FlushFileBuffers(file);
    DWORD error = done ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    // A read-only target is replaced too, as where only the folder's permissions count, and is
    // read-only again afterwards.
    const bool readOnly =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (done && readOnly)
        SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (done && !MoveFileExW(temporary, target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        done = false;
        error = GetLastError();
        if (readOnly)
            SetFileAttributesW(target.c_str(), attributes);
    }
    if (!done) {
        DeleteFileW(temporary);
        return ErrnoOf(error);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(target.c_str(), attributes);
    return 0;
}

} // namespace win32::files
