// The skin package: the central directory read at open, entries matched by name with ASCII case
// folding, deciphered with traditional PKWARE encryption and inflated whole with zlib (PKWARE
// application note, sections 4.3 and 6.1).
#include "toolkit/markup/SkinPackage.h"

#include "toolkit/core/UIString.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

namespace DuiLib {
namespace {

// Opening an archive reads only its directory: the end record is found from the back, and each
// central entry is checked and kept as an Entry whose data range lies inside the archive. A later
// read normalises the name it is given, looks it up, deciphers the data if the entry's flag says
// so, then copies or inflates it and compares the CRC. Reads rely on the bounds checked at
// opening, so the archive's bytes must stay in place and unchanged until the package is closed.
// Failures come back as false or an empty optional.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kCentralBytes = 46;
constexpr std::size_t kLocalBytes = 30;
constexpr std::size_t kCipherHeaderBytes = 12;
constexpr std::uint16_t kFlagEnciphered = 1 << 0;
constexpr std::uint16_t kFlagDataDescriptor = 1 << 3;
constexpr std::uint16_t kFlagStrongEncryption = 1 << 6;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// Little-endian fields at an offset the caller has checked.
std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return Read16(bytes, at) | (static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16);
}

// The end of central directory record, which must end the archive exactly.
std::optional<std::size_t> FindEnd(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kEndBytes)
        return std::nullopt;
    const std::size_t last = bytes.size() - kEndBytes;
    const std::size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    // Searches backwards from the last place the record fits. The comment after it has a 16-bit
    // length, so the record starts at most 0xFFFF bytes earlier. A signature that turns up inside
    // the comment is passed over unless its own length field also reaches the exact end. In 122
    // bytes with a 10-byte comment the search starts at 100 and stops at 90, since 90 + 22 + 10 =
    // 122.
    for (std::size_t at = last + 1; at-- > first;) {
        if (Read32(bytes, at) == kEndSignature &&
            at + kEndBytes + Read16(bytes, at + 20) == bytes.size())
            return at;
    }
    return std::nullopt;
}

// Traditional PKWARE encryption: three keys stirred with CRC-32 steps (section 6.1).
class Cipher {
public:
    // The password moves the keys on from their fixed start, so one object serves one enciphered
    // entry, read from its first byte.
    explicit Cipher(std::string_view password) {
        for (char c : password)
            Update(static_cast<std::uint8_t>(c));
    }

    std::uint8_t Decipher(std::uint8_t c) {
        const std::uint32_t t = (m_keys[2] & 0xFFFF) | 2;
        const auto plain = static_cast<std::uint8_t>(c ^ ((t * (t ^ 1)) >> 8));
        // The keys advance with the plain byte, not the enciphered one, so bytes must be
        // deciphered in order with none skipped.
        Update(plain);
        return plain;
    }

private:
    static std::uint32_t Crc(std::uint32_t crc, std::uint8_t c) {
        return static_cast<std::uint32_t>(get_crc_table()[(crc ^ c) & 0xFF]) ^ (crc >> 8);
    }

    void Update(std::uint8_t c) {
        // Each key feeds the next, so the order counts: the second takes the low byte of the new
        // first key, the third the top byte of the new second. The cipher relies on the unsigned
        // arithmetic wrapping at 32 bits.
        m_keys[0] = Crc(m_keys[0], c);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813 + 1;
        m_keys[2] = Crc(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
    }

    std::uint32_t m_keys[3] = {305419896, 591751049, 878082192};
};

std::optional<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> data,
                                                 std::size_t size) {
    std::vector<std::uint8_t> out(size);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) // raw deflate, no zlib header
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // One call has the whole input and room for exactly the expected size. A stream that would
    // give more does not reach Z_STREAM_END, and one that gives less fails the total_out test.
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole ? std::optional(std::move(out)) : std::nullopt;
}

} // namespace

CSkinPackage::~CSkinPackage() {
    Close();
}

bool CSkinPackage::OpenFromMemory(std::span<const std::uint8_t> archive,
                                  std::string_view password) {
    Close();
    // A failed read can leave some entries behind, which the Close below drops. The archive and
    // password are set only after success.
    if (!ReadDirectory(archive)) {
        Close();
        return false;
    }
    m_archive = archive;
    m_open = true;
    m_password = password;
    return true;
}

bool CSkinPackage::OpenFromFile(const std::string& path, std::string_view password) {
    Close();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The bytes are still local here because OpenFromMemory calls Close, which clears m_file.
    if (!OpenFromMemory(bytes, password))
        return false;
    m_file = std::move(bytes); // the span stays valid: the vector's buffer moves with it
    return true;
}

void CSkinPackage::Close() {
    m_entries.clear();
    m_archive = {};
    m_file.clear();
    m_open = false;
    m_password.clear();
}

bool CSkinPackage::ReadDirectory(std::span<const std::uint8_t> bytes) {
    const std::optional<std::size_t> end = FindEnd(bytes);
    if (!end)
        return false;
    // One disk only: this disk, the directory's disk and both entry counts agree.
    const std::uint16_t count = Read16(bytes, *end + 10);
    if (Read16(bytes, *end + 4) != 0 || Read16(bytes, *end + 6) != 0 ||
        Read16(bytes, *end + 8) != count)
        return false;
    std::size_t at = Read32(bytes, *end + 16);
    // The directory must fill the space up to the end record exactly: with that record at 1000 and
    // an offset of 900, the size field must say 100.
    if (at > *end || Read32(bytes, *end + 12) != *end - at)
        return false;
    m_entries.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Here at never exceeds *end, so the subtraction cannot wrap; the checks on the fixed and
        // variable parts keep that true for the next round.
        if (*end - at < kCentralBytes || Read32(bytes, at) != kCentralSignature)
            return false;
        const std::size_t nameBytes = Read16(bytes, at + 28);
        const std::size_t variableBytes =
            nameBytes + Read16(bytes, at + 30) + Read16(bytes, at + 32);
        if (*end - at - kCentralBytes < variableBytes)
            return false;
        Entry entry;
        entry.flags = Read16(bytes, at + 8);
        entry.method = Read16(bytes, at + 10);
        entry.modTime = Read16(bytes, at + 12);
        entry.crc = Read32(bytes, at + 16);
        entry.storedBytes = Read32(bytes, at + 20);
        entry.size = Read32(bytes, at + 24);
        entry.name.assign(reinterpret_cast<const char*>(bytes.data()) + at + kCentralBytes,
                          nameBytes);
        // The local header, its name and extra field, then the data, all before the directory.
        const std::size_t local = Read32(bytes, at + 42);
        // The offset is compared with *end first, as the subtraction after it would otherwise
        // wrap.
        if (local > *end || *end - local < kLocalBytes || Read32(bytes, local) != kLocalSignature)
            return false;
        // The local header's own name and extra lengths are used, since they may differ from the
        // central ones.
        entry.dataOffset =
            local + kLocalBytes + Read16(bytes, local + 26) + Read16(bytes, local + 28);
        // This check is what lets ReadEntry take its subspan without testing the range again.
        if (entry.dataOffset > *end || *end - entry.dataOffset < entry.storedBytes)
            return false;
        m_entries.push_back(std::move(entry));
        at += kCentralBytes + variableBytes;
    }
    return true;
}

std::optional<std::string> CSkinPackage::NormaliseName(std::u16string_view name) {
    // The ANSI code page is UTF-8 here.
    const std::string bytes = Utf16ToUtf8(name);
    std::string normalised;
    normalised.reserve(bytes.size());
    // Works on UTF-8 bytes, so the length limit counts bytes, not characters, and applies after
    // separators are dropped. "\skin\\a.png" becomes "skin/a.png"; a single trailing "/" is kept.
    for (char c : bytes) {
        if (c == '\\')
            c = '/';
        if (c == '/' && (normalised.empty() || normalised.back() == '/'))
            continue;
        normalised.push_back(c);
    }
    if (normalised.size() > kMaxNameBytes)
        return std::nullopt;
    return normalised;
}

const CSkinPackage::Entry* CSkinPackage::FindEntry(std::string_view normalisedName) const {
    // Entries are tried in directory order, so the first of two matching names wins. Their names
    // are compared as stored; only the requested name has been normalised.
    for (const Entry& entry : m_entries) {
        if (EqualsNoCase(entry.name, normalisedName))
            return &entry;
    }
    return nullptr;
}

std::optional<std::vector<std::uint8_t>> CSkinPackage::ReadEntry(std::u16string_view name,
                                                                 std::size_t maxBytes) const {
    if (!m_open)
        return std::nullopt;
    const std::optional<std::string> normalised = NormaliseName(name);
    // A name made only of separators normalises to nothing and is refused.
    if (!normalised || normalised->empty())
        return std::nullopt;
    const Entry* entry = FindEntry(*normalised);
    // The size limit is tested before any output buffer is allocated. It applies to the inflated
    // size the directory states, which the result must later match.
    if (entry == nullptr || entry->size > maxBytes || (entry->flags & kFlagStrongEncryption) ||
        (entry->method != kMethodStored && entry->method != kMethodDeflated))
        return std::nullopt;
    std::span<const std::uint8_t> data = m_archive.subspan(entry->dataOffset, entry->storedBytes);

    // Entries that are not enciphered are read plainly whatever the password.
    std::vector<std::uint8_t> plain;
    if (entry->flags & kFlagEnciphered) {
        if (m_password.empty() || data.size() < kCipherHeaderBytes)
            return std::nullopt;
        Cipher cipher(m_password);
        plain.resize(data.size());
        // The cipher header is deciphered along with the data, since its bytes move the keys to
        // the state the data needs.
        for (std::size_t i = 0; i < data.size(); ++i)
            plain[i] = cipher.Decipher(data[i]);
        // The header's last byte checks the password: the CRC's high byte, or the time's when
        // the CRC follows the data (section 6.1.6).
        const std::uint8_t check = entry->flags & kFlagDataDescriptor
                                       ? static_cast<std::uint8_t>(entry->modTime >> 8)
                                       : static_cast<std::uint8_t>(entry->crc >> 24);
        if (plain[kCipherHeaderBytes - 1] != check)
            return std::nullopt;
        data = std::span(plain).subspan(kCipherHeaderBytes);
    }

    std::optional<std::vector<std::uint8_t>> bytes;
    // By now data excludes any cipher header, so an enciphered stored entry of 100 bytes has 112
    // stored bytes and still matches its size. A stored entry of another length leaves bytes empty
    // and fails below.
    if (entry->method == kMethodDeflated)
        bytes = Inflate(data, entry->size);
    else if (data.size() == entry->size)
        bytes.emplace(data.begin(), data.end());
    // A wrong password that passes the one-byte check is caught here.
    if (!bytes || crc32(0, bytes->data(), static_cast<uInt>(bytes->size())) != entry->crc)
        return std::nullopt;
    return bytes;
}

} // namespace DuiLib
