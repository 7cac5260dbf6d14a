// Work shared out to threads: the caller and helpers take the next piece not yet taken.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) to work(count - 1) on the calling thread and on up to `helpers` threads more,
// each taking the next piece not yet taken, and returns once every piece is done. A helper that
// starts late, as on a busy machine, finds nothing left to take: no one waits for it. The helper
// threads are kept for later calls, started as more are wanted at once than there are.
void RunSideBySide(std::size_t count, std::size_t helpers,
                   const std::function<void(std::size_t)>& work);

// The processors there are, at least two.
std::size_t Processors();
