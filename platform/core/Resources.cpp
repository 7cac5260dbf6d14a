// Embedded resources: a registry of byte ranges found by type and name, as FindResourceW finds
// them.
#include "platform/core/Resources.h"

#include <algorithm>
#include <deque>
#include <string>
#include <variant>

namespace win32 {
namespace {

// An integer id, or a name compared without case (the system stores names in capitals).
using ResourceKey = std::variant<WORD, std::u16string>;

ResourceKey MakeKey(LPCWSTR name) {
    if (IS_INTRESOURCE(name))
        return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    std::u16string upper(name);
    for (auto& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}

struct Entry {
    ResourceKey type;
    ResourceKey name;
    std::span<const std::uint8_t> bytes;
};

// A deque keeps entries in place, so HRSRC values (index + 1) stay valid until ClearAll.
std::deque<Entry>& Registry() {
    static std::deque<Entry> entries;
    return entries;
}

const Entry* EntryOf(HRSRC resource) {
    const auto index = reinterpret_cast<std::uintptr_t>(resource);
    if (index == 0 || index > Registry().size())
        return nullptr;
    return &Registry()[index - 1];
}

} // namespace

namespace resources {

void Register(LPCWSTR type, LPCWSTR name, std::span<const std::uint8_t> bytes) {
    Entry entry{MakeKey(type), MakeKey(name), bytes};
    for (auto& existing : Registry()) {
        if (existing.type == entry.type && existing.name == entry.name) {
            existing.bytes = bytes;
            return;
        }
    }
    Registry().push_back(std::move(entry));
}

void ClearAll() {
    Registry().clear();
}

} // namespace resources

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
    if (name == nullptr || type == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const ResourceKey typeKey = MakeKey(type);
    const ResourceKey nameKey = MakeKey(name);
    const auto& entries = Registry();
    bool typeSeen = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type != typeKey)
            continue;
        typeSeen = true;
        if (entries[i].name == nameKey)
            return reinterpret_cast<HRSRC>(i + 1);
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    const Entry* entry = EntryOf(resource);
    if (entry == nullptr || entry->bytes.data() == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Like the system's, a loaded resource is its data's address.
    return const_cast<std::uint8_t*>(entry->bytes.data());
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    const Entry* entry = EntryOf(resource);
    if (entry == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(entry->bytes.size());
}

LPVOID LockResource(HGLOBAL resourceData) {
    return resourceData;
}

} // namespace win32
