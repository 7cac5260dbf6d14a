// Replacing a file's contents whole: a new file beside the target takes its place only when it
// is complete and on the disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace win32::files {

// Writes the bytes to the file at path, replacing what it held; 0 or the errno of the failure.
// A symbolic link stays and its target receives the bytes; an existing file keeps its
// permission bits and, where the process may set them, its owner and group. An existing file that
// is not a regular file (a FIFO, a device) and the names of open descriptors (/dev/stdout,
// /dev/fd/N) are written into as they are.
int ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace win32::files
