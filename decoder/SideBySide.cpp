// Work shared out to threads: the caller and helpers take the next piece not yet taken.
#include "decoder/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Shared by the caller and its helpers; a helper that comes to it late keeps it alive, and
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

// Helper threads made once and kept for the life of the process, each taking the next share
// offered. A thread per call, detached, is not safe with mingw-w64's winpthreads: a thread that
// ended before it was detached could wipe the record of a newer thread that reused it, which then
// spun for ever at its first thread-local value.
class Helpers {
public:
    // Asks `helpers` threads to take pieces of the share, starting threads while too few wait.
    void Offer(const std::shared_ptr<Share>& share, std::size_t helpers) {
        const std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < helpers; ++i)
            m_offers.push_back(share);
        for (; m_waiting < m_offers.size() && m_threads < kMostThreads; ++m_threads, ++m_waiting)
            std::thread([this] { Serve(); }).detach();
        m_offered.notify_all();
    }

private:
    static constexpr std::size_t kMostThreads = 64;

    [[noreturn]] void Serve() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_offered.wait(lock, [this] { return !m_offers.empty(); });
            const std::shared_ptr<Share> share = std::move(m_offers.front());
            m_offers.pop_front();
            --m_waiting;
            lock.unlock();
            TakePieces(share);
            lock.lock();
            ++m_waiting;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_offered;
    std::deque<std::shared_ptr<Share>> m_offers;
    std::size_t m_threads = 0;
    std::size_t m_waiting = 0; // threads not taking pieces, counting those still starting
};

// Never destroyed: its threads wait on it until the process ends.
Helpers& SharedHelpers() {
    static Helpers* const helpers = new Helpers;
    return *helpers;
}

} // namespace

void RunSideBySide(std::size_t count, std::size_t helpers,
                   const std::function<void(std::size_t)>& work) {
    auto share = std::make_shared<Share>();
    share->work = work;
    share->count = count;
    const std::size_t wanted = std::min(helpers, count > 0 ? count - 1 : 0);
    if (wanted > 0)
        SharedHelpers().Offer(share, wanted);
    TakePieces(share);
    std::unique_lock lock(share->mutex);
    share->finished.wait(lock, [&] { return share->done == share->count; });
}

std::size_t Processors() {
    return std::max(2u, std::thread::hardware_concurrency());
}
