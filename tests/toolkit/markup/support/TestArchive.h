// Builds small ZIP archives and temporary folders for the skin package tests (libzip writer).
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace DuiLib::test {

// Writes the given entries with libzip to a file in a folder of its own, closes it and reads the
// file back, so that callers get the whole archive as bytes. The folders are numbered under one
// root for the process, which is removed when the process ends. Problems are reported as gtest
// failures in the calling test; when the archive cannot be created, the result is also an empty
// vector.
struct TestEntry {
    std::string name; // ending in "/" for a directory
    std::string data;
    bool encrypted = true;
    bool deflated = true;
};

// The process's own folder under the test temporary directory, removed when the process ends.
class TempRoot {
public:
    // The process id in the name keeps test programs that run at the same time out of each other's
    // folders.
    TempRoot()
        : m_path(std::filesystem::path(testing::TempDir()) /
                 ("vellora-skin-" + std::to_string(getpid()))) {}
    ~TempRoot() {
        // The overload with an error code does not throw; an exception leaving this destructor
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A fresh empty folder under the test temporary directory.
inline std::string MakeTempFolder() {
    // Made on the first call and destroyed at normal exit. As the function is inline, all source
    // files that include it share this root and this counter.
    static TempRoot root;
    static std::atomic<int> counter{0};
    const std::filesystem::path folder = root.Path() / std::to_string(counter++);
    // An earlier process with the same id may have left a folder of this number behind.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The archive's bytes; every encrypted entry uses traditional PKWARE encryption with `password`.
inline std::vector<std::uint8_t> BuildArchive(const std::vector<TestEntry>& entries,
                                              const std::string& password) {
    const std::string path = MakeTempFolder() + "/archive.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    if (archive == nullptr)
        return {};
    for (const TestEntry& entry : entries) {
        zip_int64_t index = -1;
        if (!entry.name.empty() && entry.name.back() == '/') {
            // A directory has no source, so its data and deflated values are not used; encryption
            // is still set below.
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // With 0 as the last argument libzip neither copies nor frees the buffer. It reads it
            // in zip_close, so the entries must live until then.
            zip_source_t* source =
                zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            // On success the archive owns the source; only after a failure must it be freed here.
            if (index < 0)
                zip_source_free(source);
            else
                zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                         entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        EXPECT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
        if (index >= 0 && entry.encrypted) {
            EXPECT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                              ZIP_EM_TRAD_PKWARE, password.c_str()),
                      0)
                << zip_strerror(archive);
        }
    }
    // libzip compresses, enciphers and writes the file when it closes the archive, so the file can
    // be read back only after this.
    EXPECT_EQ(zip_close(archive), 0);
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace DuiLib::test
