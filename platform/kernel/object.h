// Kernel objects and the handle table: every HANDLE the platform gives out names one of these.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <memory>

namespace kernel {

class Process;
struct ThreadRecord;

enum class ObjectType { Mutex, Event, Thread, Process, File, Find, Other };

// Base of everything a HANDLE can refer to. Waitable objects override the signal hooks; they
// are only called with the kernel lock held (see scheduler.h).
class KernelObject {
public:
    explicit KernelObject(ObjectType type) : type_(type) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    ObjectType Type() const { return type_; }

    // Waiting: IsSignaled says whether a wait by the waiter thread would succeed now, and
    // Acquire takes what a successful wait takes (a mutex's ownership, an auto-reset event).
    // The waiter is passed explicitly because other threads evaluate these too, when they
    // decide whether the device clock may move.
    virtual bool IsWaitable() const { return false; }
    virtual bool IsSignaled(const ThreadRecord* /*waiter*/) const { return false; }
    virtual void Acquire(ThreadRecord* /*waiter*/) {}

private:
    ObjectType type_;
};

// Adds an object to the handle table and returns its new handle (never null or
// INVALID_HANDLE_VALUE). Each handle holds one reference.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null when the handle is not open. With a type, a handle of
// another type also gives null. Neither sets the last error.
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle);
template <class T> std::shared_ptr<T> LookUpHandleAs(HANDLE handle, ObjectType type) {
    auto object = LookUpHandle(handle);
    if (!object || object->Type() != type)
        return nullptr;
    return std::static_pointer_cast<T>(object);
}

// Removes a handle; false when it was not open.
bool RemoveHandle(HANDLE handle);

// How many handles are open (for tests that check that ended programs leave none behind).
std::size_t HandleCount();

} // namespace kernel

// Closes any handle: false with ERROR_INVALID_HANDLE when it is not open.
BOOL CloseHandle(HANDLE handle);
