// Builds skin packages for the program-start tests: ZIP archives with traditional PKWARE
// encryption, written with libzip.
#include "SkinArchive.h"

#include <zip.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace vellora::test {

// Lets libzip write the archive into a memory buffer, which holds the finished bytes only after
// zip_close, and then copies them from there into the returned vector.
std::vector<std::uint8_t> BuildSkinArchive(const std::vector<ArchiveEntry>& entries,
                                           const std::string& password) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Opening the archive takes over one reference to the source and closing it gives that one up.
    // This second reference keeps the buffer readable afterwards, until zip_source_free.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const ArchiveEntry& entry : entries) {
        // libzip does not copy the data here but reads it during zip_close, so the entries must
        // live until then; the final 0 leaves the memory with the caller.
        zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
        zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE,
                                password.c_str());
    }
    EXPECT_EQ(zip_close(archive), 0);
    std::vector<std::uint8_t> bytes;
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    bytes.resize(static_cast<std::size_t>(size));
    zip_source_read(target, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

} // namespace vellora::test
