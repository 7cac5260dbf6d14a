// Returning memory that the program has freed to the system.
#pragma once

namespace win32::core {

// Called when the thread is about to wait for input: trims the allocator's free memory when
// a good deal of it was freed since the last time.
void ReturnFreedMemory();

} // namespace win32::core
