// The skin package over libzip: entries matched by name with ASCII case folding, deciphered with
// traditional PKWARE encryption and inflated whole into memory.
#include "toolkit/markup/SkinPackage.h"

#include "toolkit/core/UIString.h"

#include <zip.h>

#include <memory>

namespace DuiLib {
namespace {

char ToLowerAsciiByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCaseBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAsciiByte(a[i]) != ToLowerAsciiByte(b[i]))
            return false;
    }
    return true;
}

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

CSkinPackage::~CSkinPackage() {
    Close();
}

bool CSkinPackage::OpenFromMemory(std::span<const std::uint8_t> archive,
                                  std::string_view password) {
    Close();
    if (archive.empty())
        return false;
    zip_error_t error;
    zip_error_init(&error);
    // freep 0: the caller's buffer is read in place and never freed by libzip.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return false;
    }
    m_archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (m_archive == nullptr)
        zip_source_free(source); // still ours when the open failed
    zip_error_fini(&error);
    if (m_archive == nullptr)
        return false;
    m_password = password;
    return true;
}

bool CSkinPackage::OpenFromFile(const std::string& path, std::string_view password) {
    Close();
    int error = 0;
    m_archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (m_archive == nullptr)
        return false;
    m_password = password;
    return true;
}

void CSkinPackage::Close() {
    if (m_archive != nullptr) {
        zip_discard(m_archive); // read only: nothing to write back
        m_archive = nullptr;
    }
    m_password.clear();
}

std::optional<std::string> CSkinPackage::NormaliseName(std::u16string_view name) {
    // The ANSI code page is UTF-8 here.
    const std::string bytes = Utf16ToUtf8(name);
    std::string normalised;
    normalised.reserve(bytes.size());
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

std::optional<std::uint64_t> CSkinPackage::FindEntry(std::string_view normalisedName) const {
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entryName =
            zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (entryName != nullptr && EqualsNoCaseBytes(entryName, normalisedName))
            return static_cast<std::uint64_t>(i);
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> CSkinPackage::ReadEntry(std::u16string_view name,
                                                                 std::size_t maxBytes) const {
    if (m_archive == nullptr)
        return std::nullopt;
    const std::optional<std::string> normalised = NormaliseName(name);
    if (!normalised || normalised->empty())
        return std::nullopt;
    const std::optional<std::uint64_t> index = FindEntry(*normalised);
    if (!index)
        return std::nullopt;

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, *index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > maxBytes)
        return std::nullopt;
    // Only the two methods of the package; libzip 1.7 leaks when asked to open others.
    if (!(stat.valid & ZIP_STAT_ENCRYPTION_METHOD) ||
        (stat.encryption_method != ZIP_EM_NONE && stat.encryption_method != ZIP_EM_TRAD_PKWARE))
        return std::nullopt;
    if (!(stat.valid & ZIP_STAT_COMP_METHOD) ||
        (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE))
        return std::nullopt;

    // Entries that are not enciphered are read plainly whatever the password.
    const char* password = m_password.empty() ? nullptr : m_password.c_str();
    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index_encrypted(m_archive, *index, 0, password));
    if (!file)
        return std::nullopt;

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const zip_int64_t got = zip_fread(file.get(), bytes.data() + done, bytes.size() - done);
        if (got <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    // Read once more so that libzip reaches the end of the entry and checks its CRC: a wrong
    // password that passes the one-byte header check is caught here.
    std::uint8_t extra = 0;
    if (zip_fread(file.get(), &extra, 1) != 0)
        return std::nullopt;
    return bytes;
}

} // namespace DuiLib
