// Reading a whole regular file, bounded, without waiting on anything that is not one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileFault { None, CannotOpen, Folder, NotRegular, TooLarge, ReadFailed };

struct FileBytes {
    std::vector<std::uint8_t> bytes;
    FileFault fault = FileFault::None;
    int error = 0; // the system's error number for CannotOpen and ReadFailed
};

// The bytes of the file at path (a link is followed) when it is a regular file of at most
// maxBytes. A folder, a FIFO, a device or a socket is refused before anything is read from it,
// and opening it never waits.
FileBytes ReadRegularFile(const std::string& path, std::size_t maxBytes);

// What ReadRegularFile would refuse of the path, found without opening it; no bytes.
FileBytes CheckRegularFile(const std::string& path, std::size_t maxBytes);

// One line that says why the file could not be read, naming it; empty for FileFault::None.
std::string FileFaultMessage(const FileBytes& file, const std::string& path, std::size_t maxBytes);
