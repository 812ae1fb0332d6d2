#include "platform/kernel/host_threads.h"

#include "platform/types.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace kernel::host_threads {
namespace {

// More waiting threads than this end when their work ends: a burst of threads leaves no more
// behind than a few program starts use.
constexpr int kMostWaiting = 8;

struct Pool {
    std::mutex lock;
    std::condition_variable arrived;
    std::condition_variable settled;        // a thread began to wait
    std::deque<std::function<void()>> work; // handed to waiting threads, not yet taken
    int waiting = 0;                        // threads waiting, the ones with work to take included
};

Pool& ThePool() {
    // Never destroyed: waiting threads hold its lock and condition while the host process ends.
    static auto* pool = new Pool;
    return *pool;
}

void Serve(std::function<void()> first) {
    Pool& pool = ThePool();
    std::function<void()> next = std::move(first);
    for (;;) {
        if (next) {
            SetLastError(ERROR_SUCCESS);
            next();
            next = nullptr;
        }
        std::unique_lock lock(pool.lock);
        if (pool.waiting >= kMostWaiting)
            return;
        ++pool.waiting;
        pool.settled.notify_all();
        pool.arrived.wait(lock, [&pool] { return !pool.work.empty(); });
        --pool.waiting;
        next = std::move(pool.work.front());
        pool.work.pop_front();
    }
}

} // namespace

void Start(std::function<void()> work) {
    Pool& pool = ThePool();
    {
        std::lock_guard guard(pool.lock);
        if (pool.waiting > static_cast<int>(pool.work.size())) {
            pool.work.push_back(std::move(work));
            pool.arrived.notify_one();
            return;
        }
    }
    std::thread(Serve, std::move(work)).detach();
}

void Reserve(int count) {
    Pool& pool = ThePool();
    std::unique_lock lock(pool.lock);
    const int wanted = std::min(count, kMostWaiting);
    const auto ready = [&pool] { return pool.waiting - static_cast<int>(pool.work.size()); };
    for (int missing = wanted - ready(); missing > 0; --missing)
        std::thread(Serve, std::function<void()>()).detach();
    // Back when they all wait, so that work started next is sure to find them.
    pool.settled.wait(lock, [&] { return ready() >= wanted; });
}

int Waiting() {
    Pool& pool = ThePool();
    std::lock_guard guard(pool.lock);
    return pool.waiting - static_cast<int>(pool.work.size());
}

} // namespace kernel::host_threads
