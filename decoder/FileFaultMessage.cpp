// Why a file could not be read, in one line.
#include "decoder/RegularFile.h"

#include <cstring>

// Turns a read fault into one line that quotes the path, with open and read failures sharing the
// strerror text of file.error.
std::string FileFaultMessage(const FileBytes& file, const std::string& path, std::size_t maxBytes) {
    const std::string quoted = "'" + path + "'";
    switch (file.fault) {
    case FileFault::None:
        return {};
    case FileFault::Folder:
        return quoted + " is a folder, not a file";
    case FileFault::NotRegular:
        return quoted + " is not a regular file";
    case FileFault::TooLarge:
        // Shifting by 20 divides by 1048576 and drops the remainder, so 3000000 bytes shows as 2
        // MiB.
        return quoted + " is larger than " + std::to_string(maxBytes >> 20) + " MiB";
    case FileFault::CannotOpen:
    case FileFault::ReadFailed:
        break;
    }
    return "cannot read " + quoted + ": " + std::strerror(file.error);
}
