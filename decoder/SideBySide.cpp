// Work shared out to threads: the caller and helpers take the next piece not yet taken.
#include "decoder/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Shared by the caller and its helpers; a helper that outlives the call keeps it alive, and
// touches nothing else once every piece is taken.
struct Share {
    std::function<void(std::size_t)> work;
    std::size_t count = 0;
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;
};

void TakePieces(const std::shared_ptr<Share>& share) {
    for (std::size_t i = share->next++; i < share->count; i = share->next++) {
        share->work(i);
        const std::lock_guard lock(share->mutex);
        if (++share->done == share->count)
            share->finished.notify_all();
    }
}

} // namespace

void RunSideBySide(std::size_t count, std::size_t helpers,
                   const std::function<void(std::size_t)>& work) {
    auto share = std::make_shared<Share>();
    share->work = work;
    share->count = count;
    for (std::size_t i = 0; i < std::min(helpers, count > 0 ? count - 1 : 0); ++i)
        std::thread(TakePieces, share).detach();
    TakePieces(share);
    std::unique_lock lock(share->mutex);
    share->finished.wait(lock, [&] { return share->done == share->count; });
}

std::size_t Processors() {
    return std::max(2u, std::thread::hardware_concurrency());
}
