// Toolkit-wide state for finding skin files: the instance, the resource path and the skin
// package, and reading markup and image files through them.
#pragma once

#include "toolkit/core/UIString.h"

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace DuiLib {

using FileBytes = std::vector<std::uint8_t>;

// Markup files must be 1 to 4 MiB long.
constexpr std::size_t kMaxMarkupBytes = 4 * 1024 * 1024;
// Other skin files have no size rule; this bound keeps a corrupt size field in a package from
// asking for gigabytes.
constexpr std::size_t kMaxSkinFileBytes = 64 * 1024 * 1024;

void SetInstance(win32::HINSTANCE instance);
win32::HINSTANCE GetInstance();
// The folder of the instance's module file, up to and including the last "/".
UiString GetInstancePath();

// "/" is appended unless the path ends with "/" or "\"; an empty path stays empty.
void SetResourcePath(std::u16string_view path);
const UiString& GetResourcePath();

// Puts an in-memory package in use. The password (at most 64 bytes) goes to the process-wide
// store, or the store is cleared when it is empty or null. When an in-memory package is
// already in use nothing else changes: the first stays, with the password it was opened with.
// The buffer is not copied and must live as long as the process.
void SetResourceZip(const void* data, std::size_t size, const char* password);
// Puts the package file `fileName` of the resource path in use, unless an in-memory package
// is in use or this file is already open.
void SetResourceZip(std::u16string_view fileName, const char* password);
// Whether skin files are read from a package: one was set up, even if it failed to open (then
// every read fails).
bool IsResourceZipInUse();

// The whole file: the package entry when a package is in use, else the file under the
// resource path. Files larger than maxBytes count as missing.
std::optional<FileBytes> ReadSkinFile(std::u16string_view name,
                                      std::size_t maxBytes = kMaxSkinFileBytes);
// As ReadSkinFile, and when that fails the name once more as a plain path relative to the
// current directory.
std::optional<FileBytes> ReadImageFile(std::u16string_view name);
// The bytes of a resource of the instance's module; nothing when it is missing or empty.
std::optional<FileBytes> ReadResourceBytes(win32::LPCWSTR name, std::u16string_view type);
// A markup file: 1 to kMaxMarkupBytes bytes, with its Import elements replaced by the files
// they name. The bytes are still UTF-8; CMarkup::LoadFromBytes decodes them.
std::optional<FileBytes> ReadMarkupFile(std::u16string_view name);

// Drops the instance, the resource path, the package and the password store.
void ResetForTests();

} // namespace DuiLib
