// Builds skin packages for the program-start tests: ZIP archives with traditional PKWARE
// encryption, written with libzip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellora::test {

struct ArchiveEntry {
    std::string name;
    std::string data;
};

// Every entry is deflated and enciphered with the password.
std::vector<std::uint8_t> BuildSkinArchive(const std::vector<ArchiveEntry>& entries,
                                           const std::string& password);

} // namespace vellora::test
