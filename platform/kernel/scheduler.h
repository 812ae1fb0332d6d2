// The device scheduler: the kernel lock, blocking waits and the device clock.
#pragma once

#include "platform/types.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace kernel {

class Process;

enum class ClockMode {
    Real,    // follows the host's steady clock
    Virtual, // moves only when every device thread is blocked, to the next deadline
};

// One lock guards every kernel object's waitable state, message queues included, so a wait can
// test any condition and the scheduler can tell whether all device threads are blocked.
std::mutex& KernelLock();

void SetClockMode(ClockMode mode);
ClockMode GetClockMode();
// Device milliseconds since boot. Safe with or without the kernel lock held.
std::uint64_t Now();
// Sets the clock back to 0 (a new boot). Only while no device thread runs.
void ResetClock();

// Device threads. Registration makes a host thread count for the virtual clock: time moves only
// when every registered thread waits in BlockUntil.
struct ThreadRecord;
ThreadRecord* CurrentThread();
Process* ProcessOfThread(const ThreadRecord* thread);
DWORD ThreadId(const ThreadRecord* thread);

// Blocks the calling thread, with the kernel lock held in `lock`, until ready() holds or the
// device clock reaches deadline. ready is called with the lock held, also by other threads
// deciding whether to move the clock, so it must only read state the kernel lock guards.
// Returns true when ready() held, false on the deadline.
bool BlockUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                std::optional<std::uint64_t> deadline);

// Wakes blocked threads to test their conditions again; call with the kernel lock held after
// changing state a wait may depend on.
void WakeWaiters();

// True when no registered thread can run now: each is blocked and its condition is false and
// its deadline is later than now. Call with the kernel lock held.
bool AllThreadsBlocked();

// Called on a device thread that is about to end (after its work, before it leaves the
// scheduler), so that higher layers can release what the thread owned (windows, queues).
void AddThreadExitCallback(std::function<void(DWORD threadId)> callback);
void RunThreadExitCallbacks(DWORD threadId);

// Blocks the calling thread until every other registered thread is blocked (the device is idle)
// and no deadline has come due. For drivers such as the script runner. Lock not held.
void WaitForIdle();

// Called each time the device goes idle: a thread starts to wait or ends, and no registered
// thread can run any more. A front end composes its frame then, so that it shows what the device
// drew as soon as it is drawn, and needs no poll. The observer runs on the device thread that
// went to wait, with the kernel lock held: it must not block, nor call into the device; it only
// wakes whoever composes. An empty function removes it.
void SetIdleObserver(std::function<void()> observer);

} // namespace kernel
