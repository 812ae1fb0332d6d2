// The kernel lock, blocking waits and the device clock with its real and virtual modes.
#include "platform/kernel/scheduler.h"

#include "platform/kernel/process.h"
#include "platform/kernel/thread_record.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace kernel {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct SchedulerState {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<ThreadRecord*> threads;
    std::atomic<ClockMode> mode{ClockMode::Virtual};
    std::atomic<std::uint64_t> virtualNow{0};
    SteadyClock::time_point realBase = SteadyClock::now();
    std::function<void()> idleObserver;
};

SchedulerState& State() {
    // Never destroyed: detached device threads may still use it while the host process ends.
    static auto* state = new SchedulerState;
    return *state;
}

thread_local ThreadRecord* currentThread = nullptr;

// A registered thread can run now unless it waits, its condition is false and its deadline
// lies ahead. Called with the kernel lock held.
bool IsRunnable(const ThreadRecord* thread, std::uint64_t now) {
    if (!thread->blocked)
        return true;
    if (thread->deadline && *thread->deadline <= now)
        return true;
    return thread->ready && (*thread->ready)();
}

// When every registered thread waits, moves the virtual clock to the nearest deadline and wakes
// the waiters. Returns true when the clock moved.
bool AdvanceIfIdle(SchedulerState& state) {
    if (state.mode.load() != ClockMode::Virtual || state.threads.empty())
        return false;
    const std::uint64_t now = state.virtualNow.load();
    std::optional<std::uint64_t> next;
    for (const ThreadRecord* thread : state.threads) {
        if (IsRunnable(thread, now))
            return false;
        if (thread->deadline && (!next || *thread->deadline < *next))
            next = thread->deadline;
    }
    if (!next)
        return false;
    state.virtualNow.store(*next);
    state.changed.notify_all();
    return true;
}

// Tells the idle observer when no registered thread can run now. A thread waiting for the device
// to go idle is left out, as it would run the moment the others are idle. Called with the
// kernel lock held.
void NotifyIfIdle(SchedulerState& state) {
    if (!state.idleObserver)
        return;
    const std::uint64_t now = Now();
    for (const ThreadRecord* thread : state.threads) {
        if (!thread->idleProbe && IsRunnable(thread, now))
            return;
    }
    state.idleObserver();
}

// A thread whose process has ended stops at its next wait, as if it had ended with the process:
// it never runs the program's code again, so nothing it holds can be used after the program
// freed it. It stays blocked without a deadline, which never holds the virtual clock back.
[[noreturn]] void ParkForever(SchedulerState& state, std::unique_lock<std::mutex>& lock,
                              ThreadRecord& self) {
    static const std::function<bool()> never = [] { return false; };
    // Never destroyed: the host process may end while parked threads still wait on it.
    static auto* parked = new std::condition_variable;
    self.blocked = true;
    self.ready = &never;
    self.deadline.reset();
    self.idleProbe = false;
    state.changed.notify_all();
    NotifyIfIdle(state);
    for (;;)
        parked->wait(lock);
}

} // namespace

std::mutex& KernelLock() {
    return State().lock;
}

void SetClockMode(ClockMode mode) {
    SchedulerState& state = State();
    std::lock_guard guard(state.lock);
    if (mode == state.mode.load())
        return;
    // The clock keeps its reading across a change of mode.
    const std::uint64_t now = Now();
    state.realBase = SteadyClock::now() - std::chrono::milliseconds(now);
    state.virtualNow.store(now);
    state.mode.store(mode);
    state.changed.notify_all();
}

ClockMode GetClockMode() {
    return State().mode.load();
}

std::uint64_t Now() {
    SchedulerState& state = State();
    if (state.mode.load() == ClockMode::Virtual)
        return state.virtualNow.load();
    auto elapsed = SteadyClock::now() - state.realBase;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void ResetClock() {
    SchedulerState& state = State();
    std::lock_guard guard(state.lock);
    state.virtualNow.store(0);
    state.realBase = SteadyClock::now();
}

ThreadRecord* CurrentThread() {
    return currentThread;
}
Process* ProcessOfThread(const ThreadRecord* thread) {
    return thread ? thread->process.get() : nullptr;
}
DWORD ThreadId(const ThreadRecord* thread) {
    return thread ? thread->id : 0;
}

void RegisterThread(ThreadRecord* thread) {
    SchedulerState& state = State();
    std::lock_guard guard(state.lock);
    state.threads.push_back(thread);
}

void UnregisterThread(ThreadRecord* thread) {
    SchedulerState& state = State();
    std::lock_guard guard(state.lock);
    std::erase(state.threads, thread);
    // The threads that remain may all be waiting now; let them decide about the clock.
    state.changed.notify_all();
    NotifyIfIdle(state);
}

void SetCurrentThread(ThreadRecord* thread) {
    currentThread = thread;
}

namespace {

bool BlockUntilImpl(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                    std::optional<std::uint64_t> deadline, bool idleProbe) {
    assert(lock.owns_lock() && lock.mutex() == &KernelLock() && "BlockUntil needs the kernel lock");
    SchedulerState& state = State();

    // A host thread the device does not know waits as a registered thread for the duration
    // of this wait only, so that its deadline can move the virtual clock.
    ThreadRecord temporary;
    ThreadRecord* self = currentThread;
    if (!self) {
        self = &temporary;
        state.threads.push_back(self);
    }

    self->blocked = true;
    self->ready = &ready;
    self->deadline = deadline;
    self->idleProbe = idleProbe;
    // Another thread may be waiting for the device to go idle.
    state.changed.notify_all();
    NotifyIfIdle(state);

    bool result = false;
    for (;;) {
        if (self->process && self->process->HasExited())
            ParkForever(state, lock, *self);
        if (ready()) {
            result = true;
            break;
        }
        if (deadline && Now() >= *deadline)
            break;
        if (state.mode.load() == ClockMode::Virtual) {
            if (AdvanceIfIdle(state))
                continue;
            state.changed.wait(lock);
        } else if (deadline) {
            state.changed.wait_until(lock, state.realBase + std::chrono::milliseconds(*deadline));
        } else {
            state.changed.wait(lock);
        }
    }

    self->blocked = false;
    self->ready = nullptr;
    self->deadline.reset();
    self->idleProbe = false;
    if (self == &temporary)
        std::erase(state.threads, self);
    return result;
}

} // namespace

bool BlockUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                std::optional<std::uint64_t> deadline) {
    return BlockUntilImpl(lock, ready, deadline, false);
}

namespace {
std::mutex exitCallbacksLock;
std::vector<std::function<void(DWORD)>>& ExitCallbacks() {
    static auto* callbacks = new std::vector<std::function<void(DWORD)>>;
    return *callbacks;
}
} // namespace

void AddThreadExitCallback(std::function<void(DWORD threadId)> callback) {
    std::lock_guard guard(exitCallbacksLock);
    ExitCallbacks().push_back(std::move(callback));
}

void RunThreadExitCallbacks(DWORD threadId) {
    std::vector<std::function<void(DWORD)>> callbacks;
    {
        std::lock_guard guard(exitCallbacksLock);
        callbacks = ExitCallbacks();
    }
    for (const auto& callback : callbacks)
        callback(threadId);
}

void WakeWaiters() {
    State().changed.notify_all();
}

bool AllThreadsBlocked() {
    SchedulerState& state = State();
    const std::uint64_t now = Now();
    return std::none_of(state.threads.begin(), state.threads.end(),
                        [now](const ThreadRecord* thread) { return IsRunnable(thread, now); });
}

void SetIdleObserver(std::function<void()> observer) {
    SchedulerState& state = State();
    std::lock_guard guard(state.lock);
    state.idleObserver = std::move(observer);
}

void WaitForIdle() {
    SchedulerState& state = State();
    std::unique_lock lock(state.lock);
    auto othersIdle = [&state] {
        const std::uint64_t now = Now();
        return std::none_of(state.threads.begin(), state.threads.end(),
                            [now](const ThreadRecord* thread) {
                                return !thread->idleProbe && IsRunnable(thread, now);
                            });
    };
    BlockUntilImpl(lock, othersIdle, std::nullopt, true);
}

} // namespace kernel
