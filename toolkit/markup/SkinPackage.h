// The skin package: a ZIP archive (PKWARE application note) with stored or deflated entries that
// may be enciphered with traditional PKWARE encryption, read in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DuiLib {

class CSkinPackage {
public:
    static constexpr std::size_t kMaxNameBytes = 255;
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    CSkinPackage() = default;
    CSkinPackage(const CSkinPackage&) = delete;
    CSkinPackage& operator=(const CSkinPackage&) = delete;
    ~CSkinPackage();

    // Opens an archive held in memory. The buffer is not copied: it must outlive the package.
    // The package keeps its own copy of the password. Any package held before is closed.
    bool OpenFromMemory(std::span<const std::uint8_t> archive, std::string_view password);
    // Opens an archive file (UTF-8 path).
    bool OpenFromFile(const std::string& path, std::string_view password);
    void Close();
    bool IsOpen() const { return m_open; }

    // Reads a whole entry, deciphered and inflated. The name is matched after every "\" became
    // "/" and leading or doubled "/" were dropped, with ASCII letters compared without case.
    // Missing, too long a name (256 bytes or more), larger than maxBytes, a wrong password or
    // corrupt data: nothing.
    std::optional<std::vector<std::uint8_t>> ReadEntry(std::u16string_view name,
                                                       std::size_t maxBytes = kNoLimit) const;

    // The name as it is matched, in bytes; nothing when it is 256 bytes or longer.
    static std::optional<std::string> NormaliseName(std::u16string_view name);

private:
    // What the central directory says of an entry, and where its data starts.
    struct Entry {
        std::string name;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint16_t modTime = 0;
        std::uint32_t crc = 0;
        std::size_t storedBytes = 0;
        std::size_t size = 0;
        std::size_t dataOffset = 0;
    };

    bool ReadDirectory(std::span<const std::uint8_t> bytes);
    const Entry* FindEntry(std::string_view normalisedName) const;

    std::span<const std::uint8_t> m_archive;
    std::vector<std::uint8_t> m_file; // the archive's bytes when read from a file
    std::vector<Entry> m_entries;
    bool m_open = false;
    std::string m_password;
};

} // namespace DuiLib
