// Small kernel services: the last error, COM apartments, local time, global memory, path helpers.
#include "platform/core/Overrides.h"
#include "platform/win32.h"

#include <ctime>
#include <map>
#include <string>
#include <sys/time.h>
#include <vector>

namespace win32 {
namespace {

// Keeps the state behind a handful of Win32 calls: a last error and a COM count for each thread,
// and one table of global memory blocks for the whole process. A global memory handle is a key
// into that table, not an address, so the calls that take one go through FindBlock, which reports
// an unknown handle through the last error. The overrides replace the clock and the COM answer
// until they are set to an empty optional.
thread_local DWORD lastError = ERROR_SUCCESS;
thread_local int comInitCount = 0;
std::optional<SYSTEMTIME> fixedLocalTime;
std::optional<HRESULT> fixedCoInitializeResult;

struct GlobalBlock {
    std::vector<std::uint8_t> bytes;
    int locks = 0;
};

// Global memory handles are never reused, so a stale handle finds nothing.
std::map<std::uintptr_t, GlobalBlock>& GlobalBlocks() {
    static std::map<std::uintptr_t, GlobalBlock> blocks;
    return blocks;
}
constexpr std::uintptr_t kGlobalTag = 0x47; // low byte of every global memory handle
std::uintptr_t nextGlobalId = 1;

GlobalBlock* FindBlock(HGLOBAL memory) {
    auto it = GlobalBlocks().find(reinterpret_cast<std::uintptr_t>(memory));
    if (it == GlobalBlocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

bool IsSeparator(WCHAR c) {
    return c == u'/' || c == u'\\';
}

} // namespace

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD error) {
    lastError = error;
}

HRESULT CoInitialize(LPVOID) {
    if (fixedCoInitializeResult)
        return *fixedCoInitializeResult;
    // The first call on a thread gives S_OK and later ones S_FALSE, but each adds to the count
    // that CoUninitialize takes down.
    return comInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (comInitCount > 0)
        --comInitCount;
}

void GetLocalTime(SYSTEMTIME* time) {
    if (time == nullptr)
        return;
    if (fixedLocalTime) {
        *time = *fixedLocalTime;
        return;
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    const std::time_t seconds = now.tv_sec; // a long, not a time_t, on Windows
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(now.tv_usec / 1000);
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // The id sits above the tag byte: id 1 gives 0x147, so no handle is null.
    const std::uintptr_t handle = (nextGlobalId++ << 8) | kGlobalTag;
    GlobalBlock block;
    block.bytes.assign(bytes, 0); // zeroed whether or not GMEM_ZEROINIT asks
    (void)flags;
    GlobalBlocks().emplace(handle, std::move(block));
    return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID GlobalLock(HGLOBAL memory) {
    GlobalBlock* block = FindBlock(memory);
    if (block == nullptr)
        return nullptr;
    // The bytes are not resized after GlobalAlloc, so nested locks return the same address until
    // GlobalFree.
    ++block->locks;
    // A zero-byte block still has an address to lock.
    if (block->bytes.empty())
        block->bytes.reserve(1);
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
    GlobalBlock* block = FindBlock(memory);
    if (block == nullptr || block->locks == 0)
        return FALSE;
    --block->locks;
    // FALSE also means that the last lock is gone, so the error is cleared to mark that as
    // success.
    SetLastError(ERROR_SUCCESS);
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    // Success is the null return; a failure hands the same handle back.
    if (FindBlock(memory) == nullptr)
        return memory;
    GlobalBlocks().erase(reinterpret_cast<std::uintptr_t>(memory));
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    const GlobalBlock* block = FindBlock(memory);
    return block == nullptr ? 0 : block->bytes.size();
}

BOOL PathRemoveFileSpecW(LPWSTR path) {
    if (path == nullptr || path[0] == u'\0')
        return FALSE;
    std::size_t length = std::char_traits<char16_t>::length(path);
    // The length stands for "no separator found", as no index reaches it. "/usr/bin" is cut at 4
    // to "/usr", and "/usr", whose only separator is at 0, becomes "/".
    std::size_t lastSeparator = length;
    for (std::size_t i = 0; i < length; ++i)
        if (IsSeparator(path[i]))
            lastSeparator = i;
    if (lastSeparator == length) {
        // A bare file name leaves nothing.
        path[0] = u'\0';
        return TRUE;
    }
    if (lastSeparator == 0) {
        // The root keeps its separator.
        if (length == 1)
            return FALSE;
        path[1] = u'\0';
        return TRUE;
    }
    path[lastSeparator] = u'\0';
    return TRUE;
}

namespace overrides {

void SetLocalTime(std::optional<SYSTEMTIME> time) {
    fixedLocalTime = time;
}
void SetCoInitializeResult(std::optional<HRESULT> result) {
    fixedCoInitializeResult = result;
}

} // namespace overrides

} // namespace win32
