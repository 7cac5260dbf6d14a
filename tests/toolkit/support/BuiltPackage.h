// The skin package as the build embeds it, and the password it was packed with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DuiLib::testing {

inline std::string PackagePassword() {
    std::ifstream cache(std::filesystem::path(VELLORA_BINARY_DIR) / "CMakeCache.txt");
    const std::string key = "VELLORA_SKIN_PASSWORD:STRING=";
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    return {};
}

// The toolkit keeps using the buffer it is given, so it lives as long as the process.
inline const std::vector<std::uint8_t>& PackageBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream file(std::filesystem::path(VELLORA_BINARY_DIR) / "resources" / "skin.zip",
                           std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>());
    }();
    return bytes;
}

} // namespace DuiLib::testing
