// Toolkit-wide skin file state: the instance, the resource path, the skin package, and reading
// markup files with their imports.
#include "toolkit/markup/SkinFiles.h"

#include "toolkit/markup/SkinPackage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace DuiLib {
namespace {

// Turns skin names into bytes and expands the imports of markup files. The setters fill one
// process-wide state, and ReadSkinFile consults it on each call: once a package is in use the name
// is looked up there, otherwise it is joined to the resource path and read from disk.
// ReadMarkupFile adds the import pass on top, and every imported name goes back through
// ReadSkinFile, so imports come from the same place as the file that names them. The resource path
// has to be set before a package file is, because the two are joined when the package is opened.
constexpr std::size_t kMaxPasswordBytes = 64;
// An import chain that names itself would never end: these bound the import pass.
constexpr int kMaxImports = 100;
// 4 * 4 MiB = 16 MiB for the expanded text, while each file taken alone stays within
// kMaxMarkupBytes.
constexpr std::size_t kMaxImportedMarkupBytes = 4 * kMaxMarkupBytes;
// Measured from the "<" to the first "/": in <Import file="a.xml"/> that distance is 20.
constexpr std::size_t kMaxImportTagBytes = 254;

struct SkinState {
    win32::HINSTANCE instance = nullptr;
    UiString resourcePath;
    std::string passwordStore;
    CSkinPackage package;
    bool packageInUse = false;    // reads go to the package, even if it failed to open
    bool packageInMemory = false; // the in-memory package has been set up
    UiString packageFile;
};

// Built on the first call, so a setter may run during static initialisation elsewhere.
SkinState& State() {
    static SkinState state;
    return state;
}

// Replacing single bytes is correct in UTF-8, where the byte of "\" never occurs inside a longer
// sequence.
std::string ToFilePath(std::u16string_view path) {
    std::string bytes = Utf16ToUtf8(path);
    std::replace(bytes.begin(), bytes.end(), '\\', '/');
    return bytes;
}

// The size is checked before the buffer is allocated. An empty file gives an empty vector, not a
// failure; ReadMarkupBytes is what turns that into one.
std::optional<FileBytes> ReadDiskFile(const std::string& path, std::size_t maxBytes) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    FileBytes bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken gives a short count and is refused instead of
    // being returned with a tail of zeros.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size())
        return std::nullopt;
    return bytes;
}

void StorePassword(const char* password) {
    SkinState& state = State();
    if (password == nullptr || *password == '\0') {
        state.passwordStore.clear();
        return;
    }
    // Longer passwords are cut to their first 64 bytes, and no terminator is needed within those.
    state.passwordStore.assign(password, strnlen(password, kMaxPasswordBytes));
}

std::optional<FileBytes> ReadMarkupBytes(std::u16string_view name) {
    std::optional<FileBytes> bytes = ReadSkinFile(name, kMaxMarkupBytes);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

FileBytes::iterator Search(FileBytes& bytes, FileBytes::iterator from, std::string_view what) {
    return std::search(from, bytes.end(), what.begin(), what.end());
}

// Replaces each "<Import file="name"/>" by the bytes of the file it names, first occurrence
// first, until none is left. A malformed import fails the whole read.
bool ApplyImports(FileBytes& bytes) {
    constexpr std::string_view kImport = "<Import";
    constexpr std::string_view kFile = "file=\"";
    // Each round searches from the start again, so imports inside the inserted bytes are expanded
    // too. The count includes imports whose file could not be read; 100 are replaced, and a 101st
    // fails the read.
    for (int imports = 0;; ++imports) {
        const auto start = Search(bytes, bytes.begin(), kImport);
        if (start == bytes.end())
            return true;
        if (imports == kMaxImports)
            return false;
        // The first "/" has to be the one that closes the tag. With file="sub/a.xml" it falls
        // inside the name, no closing quote comes before it and the read fails; "sub\a.xml"
        // passes, and its "\" becomes "/" at lookup.
        const auto slash = std::find(start + kImport.size(), bytes.end(), '/');
        if (slash == bytes.end() || static_cast<std::size_t>(slash - start) >= kMaxImportTagBytes)
            return false;
        const auto file = std::search(start, slash, kFile.begin(), kFile.end());
        if (file == slash)
            return false;
        const auto nameStart = file + kFile.size();
        const auto nameEnd = std::find(nameStart, slash, '"');
        // The name lies inside the tag, so it also stays below the 260 bytes of a file name.
        if (nameEnd == slash)
            return false;
        const auto close = Search(bytes, slash, "/>");
        if (close == bytes.end())
            return false;

        // Copied out before the erase below, which invalidates the iterators into the tag.
        const std::string name(nameStart, nameEnd);
        const std::optional<FileBytes> imported = ReadMarkupBytes(Utf8ToUtf16(name));
        // A file that cannot be read is dropped together with its import.
        const auto at = bytes.erase(start, close + 2);
        if (imported)
            bytes.insert(at, imported->begin(), imported->end());
        // Checked after each splice, so the buffer outgrows the limit by less than one imported
        // file before the read fails.
        if (bytes.size() > kMaxImportedMarkupBytes)
            return false;
    }
}

} // namespace

void SetInstance(win32::HINSTANCE instance) {
    State().instance = instance;
}

win32::HINSTANCE GetInstance() {
    return State().instance;
}

UiString GetInstancePath() {
    std::u16string buffer(4096, u'\0');
    const win32::DWORD length = win32::GetModuleFileNameW(State().instance, buffer.data(),
                                                          static_cast<win32::DWORD>(buffer.size()));
    // A length that fills the buffer means the path was cut off, so it counts as a failure just
    // like 0.
    if (length == 0 || length >= buffer.size())
        return {};
    buffer.resize(length);
    const std::size_t slash = buffer.find_last_of(u"/\\");
    if (slash == UiString::npos)
        return {};
    buffer.resize(slash + 1);
    return buffer;
}

void SetResourcePath(std::u16string_view path) {
    UiString& resourcePath = State().resourcePath;
    resourcePath = path;
    // An empty path means the current directory, not the file system's root.
    if (!resourcePath.empty() && resourcePath.back() != u'/' && resourcePath.back() != u'\\')
        resourcePath.push_back(u'/');
}

const UiString& GetResourcePath() {
    return State().resourcePath;
}

void SetResourceZip(const void* data, std::size_t size, const char* password) {
    SkinState& state = State();
    StorePassword(password);
    if (state.packageInMemory)
        return;
    state.package.Close();
    state.packageInUse = true;
    // Set for null data or a failed open as well, so later calls of either overload change only
    // the stored password until ResetForTests.
    state.packageInMemory = true;
    state.packageFile.clear();
    if (data != nullptr)
        state.package.OpenFromMemory(
            std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size),
            state.passwordStore);
}

void SetResourceZip(std::u16string_view fileName, const char* password) {
    SkinState& state = State();
    StorePassword(password);
    if (state.packageInMemory)
        return;
    // A package that failed to open is tried again under the same name. Only the name is compared,
    // so a changed resource path alone does not reopen it.
    if (state.packageInUse && state.package.IsOpen() && state.packageFile == fileName)
        return;
    state.package.Close();
    state.packageInUse = true;
    state.packageFile = fileName;
    state.package.OpenFromFile(ToFilePath(state.resourcePath + UiString(fileName)),
                               state.passwordStore);
}

bool IsResourceZipInUse() {
    return State().packageInUse;
}

std::optional<FileBytes> ReadSkinFile(std::u16string_view name, std::size_t maxBytes) {
    SkinState& state = State();
    if (state.packageInUse)
        return state.package.ReadEntry(name, maxBytes);
    return ReadDiskFile(ToFilePath(state.resourcePath + UiString(name)), maxBytes);
}

std::optional<FileBytes> ReadImageFile(std::u16string_view name) {
    if (std::optional<FileBytes> bytes = ReadSkinFile(name, kMaxSkinFileBytes))
        return bytes;
    // Goes to the disk even when a package is in use, and leaves out the resource path.
    return ReadDiskFile(ToFilePath(name), kMaxSkinFileBytes);
}

std::optional<FileBytes> ReadMarkupFile(std::u16string_view name) {
    std::optional<FileBytes> bytes = ReadMarkupBytes(name);
    if (!bytes || !ApplyImports(*bytes))
        return std::nullopt;
    return bytes;
}

void ResetForTests() {
    SkinState& state = State();
    state.package.Close();
    state.instance = nullptr;
    state.resourcePath.clear();
    state.passwordStore.clear();
    state.packageInUse = false;
    state.packageInMemory = false;
    state.packageFile.clear();
}

std::optional<FileBytes> ReadResourceBytes(win32::LPCWSTR name, std::u16string_view type) {
    using namespace win32;
    // A string of its own, because a view need not end in the terminator that c_str() supplies.
    const UiString typeName(type);
    const HMODULE module = GetInstance();
    const HRSRC resource = FindResourceW(module, name, typeName.c_str());
    if (resource == nullptr)
        return std::nullopt;
    const HGLOBAL data = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(data));
    if (bytes == nullptr || size == 0)
        return std::nullopt;
    // The resource memory belongs to the module, so the caller gets a copy and nothing is freed
    // here.
    return FileBytes(bytes, bytes + size);
}

} // namespace DuiLib
