// Mutexes, events, named objects and waiting on a handle.
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/thread_record.h"

#include "platform/text/wide.h"

#include <map>

namespace kernel {

// Kernel objects that threads wait on: IsSignaled tests the state without changing it, and Acquire
// takes it. WaitForSingleObject calls both under one hold of the kernel lock, so no other thread
// can take the object between the test and the taking. The two Create functions hand out handles
// and share an object by name when it already exists. ReleaseMutex, SetEvent and AbandonMutexes
// change the state under the same lock and then wake the waiters, which test their conditions
// again.
class MutexObject : public KernelObject {
public:
    MutexObject() : KernelObject(ObjectType::Mutex) {}
    bool IsWaitable() const override { return true; }
    bool IsSignaled(const ThreadRecord* waiter) const override { return !owner || owner == waiter; }
    void Acquire(ThreadRecord* waiter) override {
        // Only the first acquisition is recorded; a nested one by the owner just raises count.
        // self must be set by now, or the thread's list would get an empty pointer and
        // AbandonMutexes could not find the mutex.
        if (!owner && waiter)
            waiter->ownedMutexes.push_back(self);
        owner = waiter;
        ++count;
    }

    // Guarded by the kernel lock.
    ThreadRecord* owner = nullptr;
    int count = 0;
    // Set when the owner ends without releasing; the next successful wait reports it once and
    // clears it.
    bool abandoned = false;
    // Weak, so that the object does not keep itself alive.
    std::weak_ptr<MutexObject> self;
};

class EventObject : public KernelObject {
public:
    EventObject(bool manual, bool initial)
        : KernelObject(ObjectType::Event), manualReset(manual), signaled(initial) {}
    bool IsWaitable() const override { return true; }
    bool IsSignaled(const ThreadRecord*) const override { return signaled; }
    void Acquire(ThreadRecord*) override {
        // An auto-reset event lets one wait through per signal: the first waiter to get here
        // clears it, and the others find it unsignaled and go on waiting.
        if (!manualReset)
            signaled = false;
    }

    const bool manualReset;
    bool signaled; // guarded by the kernel lock
};

void AbandonMutexes(ThreadRecord* thread) {
    for (auto& weak : thread->ownedMutexes) {
        // ReleaseMutex leaves its entry in the list, so a listed mutex may by now be free, owned
        // by another thread or listed twice. The owner test skips all of these.
        if (auto mutex = weak.lock(); mutex && mutex->owner == thread) {
            mutex->owner = nullptr;
            mutex->count = 0;
            mutex->abandoned = true;
        }
    }
    thread->ownedMutexes.clear();
    WakeWaiters();
}

namespace {

// Named mutexes and events share one name space across every simulated process. Guarded by
// the kernel lock; an entry lives as long as some handle refers to the object.
std::map<WideStr, std::weak_ptr<KernelObject>>& NamedObjects() {
    static std::map<WideStr, std::weak_ptr<KernelObject>> objects;
    return objects;
}

// Looks a name up; returns the existing object (type checked by the caller) or null.
std::shared_ptr<KernelObject> FindNamed(const WideStr& name) {
    auto& objects = NamedObjects();
    auto found = objects.find(name);
    if (found == objects.end())
        return nullptr;
    auto object = found->second.lock();
    // The last handle is gone but the name remained; dropping the entry lets the caller create a
    // new object under it.
    if (!object)
        objects.erase(found);
    return object;
}

bool ValidName(LPCWSTR name) {
    return !name || WideLength(name) < MAX_PATH;
}

} // namespace
} // namespace kernel

using namespace kernel;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    if (!ValidName(name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    std::shared_ptr<MutexObject> mutex;
    {
        std::lock_guard guard(KernelLock());
        if (name && *name) {
            if (auto existing = FindNamed(name)) {
                // Mutexes and events share the names, so the name may belong to an event, which
                // must not be handed out as a mutex.
                if (existing->Type() != ObjectType::Mutex) {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return nullptr;
                }
                HANDLE handle = AddHandle(existing);
                SetLastError(ERROR_ALREADY_EXISTS);
                return handle;
            }
        }
        mutex = std::make_shared<MutexObject>();
        mutex->self = mutex;
        // Taken before the name is published and the lock released, so no other thread can own the
        // mutex first.
        if (initialOwner)
            mutex->Acquire(CurrentThread());
        if (name && *name)
            NamedObjects()[name] = mutex;
    }
    HANDLE handle = AddHandle(mutex);
    // Cleared on success, so that the caller can tell a new mutex from ERROR_ALREADY_EXISTS.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = LookUpHandleAs<MutexObject>(handle, ObjectType::Mutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(KernelLock());
    // A thread without a record compares equal to the null owner of a free mutex; the count test
    // refuses that release.
    if (mutex->owner != CurrentThread() || mutex->count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    // After two waits by the owner count is 2: the first release leaves 1 and the ownership, the
    // second reaches 0 and frees the mutex.
    if (--mutex->count == 0) {
        mutex->owner = nullptr;
        WakeWaiters();
    }
    return TRUE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (!ValidName(name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    std::shared_ptr<EventObject> event;
    {
        std::lock_guard guard(KernelLock());
        if (name && *name) {
            if (auto existing = FindNamed(name)) {
                if (existing->Type() != ObjectType::Event) {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return nullptr;
                }
                // The existing event keeps its reset mode and state; manualReset and initialState
                // are ignored here.
                HANDLE handle = AddHandle(existing);
                SetLastError(ERROR_ALREADY_EXISTS);
                return handle;
            }
        }
        event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
        if (name && *name)
            NamedObjects()[name] = event;
    }
    HANDLE handle = AddHandle(event);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

static BOOL SetEventState(HANDLE handle, bool state) {
    auto event = LookUpHandleAs<EventObject>(handle, ObjectType::Event);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(KernelLock());
    event->signaled = state;
    // Clearing an event cannot make a wait succeed, so only setting it wakes anyone.
    if (state)
        WakeWaiters();
    return TRUE;
}

BOOL SetEvent(HANDLE event) {
    return SetEventState(event, true);
}
BOOL ResetEvent(HANDLE event) {
    return SetEventState(event, false);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // This reference keeps the object alive through the wait, even if another thread closes the
    // handle.
    auto object = LookUpHandle(handle);
    if (!object || !object->IsWaitable()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    ThreadRecord* self = CurrentThread();
    std::unique_lock lock(KernelLock());
    std::optional<std::uint64_t> deadline;
    // INFINITE leaves the deadline empty. With 0 the deadline is the present, so the call only
    // polls.
    if (milliseconds != INFINITE)
        deadline = Now() + milliseconds;
    std::function<bool()> ready = [&object, self] { return object->IsSignaled(self); };
    if (!BlockUntil(lock, ready, deadline))
        return WAIT_TIMEOUT;
    bool abandoned = false;
    if (object->Type() == ObjectType::Mutex) {
        auto* mutex = static_cast<MutexObject*>(object.get());
        abandoned = mutex->abandoned;
        mutex->abandoned = false;
    }
    object->Acquire(self);
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}
