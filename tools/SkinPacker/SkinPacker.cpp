// Packs a skin folder into the enciphered skin package of the program.
//
//   SkinPacker <skin folder> <password> <package.zip>
//
// Exactly the package's entries, in the order of its central directory, each with
// traditional PKWARE encryption (ZIP application note 6.1). PNG images are stored,
// since deflating them again gains nothing; everything else is deflated.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEntries[] = {
    "com/",
    "com/sbtn/",
    "com/sbtn/combobox.png",
    "com/sbtn/combobox_40.png",
    "com/sbtn/option.png",
    "com/sbtn/scrollbar.png",
    "com/sbtn/scrollbar.psd",
    "com/sbtn/slider_bg.png",
    "com/sbtn/slider_fg.bmp",
    "com/sbtn/slider_thumb.bmp",
    "com/sbtn/switch.png",
    "com/sbtn/switch.psd",
    "com/sbtn/tbtn.png",
    "com/shadow.png",
    "com/trans_black_bg.png",
    "QrcodeWnd.xml",
    "styles.xml",
};

// 2020-01-01 00:00:00 UTC for every entry, so that the package does not depend on when it
// was built. (The 12-byte encryption headers still differ between runs: libzip fills
// them from a secure random source, as the application note asks.)
constexpr std::time_t kEntryTime = 1577836800;

// An entry's bytes with the fixed time. The encryption header's check byte is taken from
// the time the source reports (with a data descriptor the application note makes it the
// high byte of the DOS time), so the source must report the same time as the entry.
struct EntryData {
    std::vector<std::uint8_t> bytes;
    std::size_t offset = 0;
    zip_error_t error;
};

zip_int64_t EntryDataCallback(void* userdata, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    auto* entry = static_cast<EntryData*>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        entry->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const std::size_t count =
            std::min<std::size_t>(length, entry->bytes.size() - entry->offset);
        if (count > 0) {
            std::memcpy(data, entry->bytes.data() + entry->offset, count);
        }
        entry->offset += count;
        return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = entry->bytes.size();
        stat->mtime = kEntryTime;
        stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&entry->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&entry->error);
        delete entry;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        zip_error_set(&entry->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// A source that owns the bytes; libzip frees it (and them) once it has taken it.
zip_source_t* NewEntrySource(zip_t* archive, std::vector<std::uint8_t> bytes) {
    auto entry = std::make_unique<EntryData>();
    entry->bytes = std::move(bytes);
    zip_error_init(&entry->error);
    zip_source_t* source = zip_source_function(archive, EntryDataCallback, entry.get());
    if (source != nullptr) {
        static_cast<void>(entry.release()); // the source frees it
    } else {
        zip_error_fini(&entry->error);
    }
    return source;
}

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return file.good() || file.eof();
}

struct ArchiveCloser {
    zip_t* archive;
    ~ArchiveCloser() {
        if (archive != nullptr) {
            zip_discard(archive);
        }
    }
};

bool Fail(const char* what, std::string_view name, const char* detail) {
    std::fprintf(stderr, "SkinPacker: %s %.*s: %s\n", what, static_cast<int>(name.size()),
                 name.data(), detail);
    return false;
}

bool AddEntry(zip_t* archive, const fs::path& folder, std::string_view name, const char* password) {
    const std::string entryName(name);
    const fs::path path = folder / entryName;
    std::error_code error;
    zip_int64_t index = -1;
    if (name.ends_with('/')) {
        if (!fs::is_directory(path, error)) {
            return Fail("missing folder", name, path.c_str());
        }
        index = zip_dir_add(archive, entryName.c_str(), ZIP_FL_ENC_GUESS);
        // Its empty data again, but reporting the entry's time.
        zip_source_t* source = index < 0 ? nullptr : NewEntrySource(archive, {});
        if (source != nullptr && zip_file_replace(archive, index, source, 0) != 0) {
            zip_source_free(source);
            index = -1;
        }
    } else {
        std::vector<std::uint8_t> bytes;
        if (!fs::is_regular_file(path, error)) {
            return Fail("missing file", name, path.c_str());
        }
        if (!ReadFile(path, bytes)) {
            return Fail("cannot read", name, path.c_str());
        }
        zip_source_t* source = NewEntrySource(archive, std::move(bytes));
        index = source == nullptr
                    ? -1
                    : zip_file_add(archive, entryName.c_str(), source, ZIP_FL_ENC_GUESS);
        if (source != nullptr && index < 0) {
            zip_source_free(source);
        }
    }
    if (index < 0) {
        return Fail("cannot add", name, zip_strerror(archive));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    const bool stored = name.ends_with('/') || name.ends_with(".png");
    const zip_uint32_t mode = name.ends_with('/') ? 040755 : 0100644;
    // Level 6, the normal one: libzip marks fast and maximum levels in flag bits 1 and 2,
    // and the entries carry bits 0 and 3 only.
    if (zip_set_file_compression(archive, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 6) != 0 ||
        zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, mode << 16) != 0 ||
        zip_file_set_encryption(archive, entry, ZIP_EM_TRAD_PKWARE, password) != 0 ||
        zip_file_set_mtime(archive, entry, kEntryTime, 0) != 0) {
        return Fail("cannot set up", name, zip_strerror(archive));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: SkinPacker <skin folder> <password> <package.zip>\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const char* password = argv[2];
    const fs::path output = argv[3];
    if (*password == '\0') {
        std::fprintf(stderr, "SkinPacker: the password is empty\n");
        return 2;
    }
    // ZIP times are local DOS times; fix the zone so the stored time does not depend on it.
    setenv("TZ", "UTC", 1);
    tzset();

    // Build beside the target and rename at the end, so a failed run leaves no half package.
    const fs::path partial = fs::path(output).concat(".partial");
    std::error_code error;
    fs::create_directories(output.parent_path(), error);
    fs::remove(partial, error);
    int openError = 0;
    ArchiveCloser closer{zip_open(partial.c_str(), ZIP_CREATE | ZIP_EXCL, &openError)};
    if (closer.archive == nullptr) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, openError);
        std::fprintf(stderr, "SkinPacker: cannot create %s: %s\n", partial.c_str(),
                     zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return 1;
    }
    for (std::string_view name : kEntries) {
        if (!AddEntry(closer.archive, folder, name, password)) {
            return 1;
        }
    }
    if (zip_close(closer.archive) != 0) {
        std::fprintf(stderr, "SkinPacker: cannot write %s: %s\n", partial.c_str(),
                     zip_strerror(closer.archive));
        fs::remove(partial, error);
        return 1;
    }
    closer.archive = nullptr;
    fs::rename(partial, output, error);
    if (error) {
        std::fprintf(stderr, "SkinPacker: cannot write %s: %s\n", output.c_str(),
                     error.message().c_str());
        fs::remove(partial, error);
        return 1;
    }
    return 0;
}
