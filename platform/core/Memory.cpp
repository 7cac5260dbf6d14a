// Gives the allocator's free pages back to the system when the thread is about to sleep.
#include "platform/core/Memory.h"

#include <algorithm>
#include <cstddef>
#include <malloc.h>

namespace win32::core {
namespace {

// A picture's build frees a few megabytes at once; small changes are not worth a trim.
constexpr std::size_t kWorthReturning = 1 << 20;

std::size_t freeAtLastTrim = 0;

// Large blocks come from the heap and freeing keeps them, so that a build reuses the memory of
// the one before it instead of faulting in fresh pages; the wait for input gives it back.
const bool kHeapKeepsLargeBlocks = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

} // namespace

void ReturnFreedMemory() {
    const std::size_t free = mallinfo2().fordblks;
    if (free < freeAtLastTrim + kWorthReturning) {
        freeAtLastTrim = std::min(freeAtLastTrim, free);
        return;
    }
    malloc_trim(0);
    freeAtLastTrim = mallinfo2().fordblks;
}

} // namespace win32::core
