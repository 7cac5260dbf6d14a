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
