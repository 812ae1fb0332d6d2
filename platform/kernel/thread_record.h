// The scheduler's record of one device thread (kernel-internal).
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kernel {

class Process;
class MutexObject;

struct ThreadRecord {
    DWORD id = 0;
    std::shared_ptr<Process> process;
    // Wait state, guarded by the kernel lock.
    bool blocked = false;
    const std::function<bool()>* ready = nullptr;
    std::optional<std::uint64_t> deadline;
    // Set while the thread waits for the device to go idle: such a wait never counts as work
    // for another idle waiter.
    bool idleProbe = false;
    // Mutexes this thread owns, abandoned when it ends.
    std::vector<std::weak_ptr<MutexObject>> ownedMutexes;
};

void RegisterThread(ThreadRecord* thread);
void UnregisterThread(ThreadRecord* thread);
void SetCurrentThread(ThreadRecord* thread);

// Releases what a finishing thread still holds. Called with the kernel lock held.
void AbandonMutexes(ThreadRecord* thread);

DWORD NewThreadId();

} // namespace kernel
