// Simulated processes and their threads: each a real host thread registered with the scheduler.
#include "platform/kernel/process.h"

#include "platform/kernel/host_threads.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/thread_record.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>

namespace kernel {

// Runs simulated programs on host threads that the scheduler counts, and keeps the tables of
// running processes and program images. StartProcess lists a new process, and SpawnThread
// registers its main thread before starting it; RunDeviceThread then runs the program, whose
// return leads to FinishProcess. AttachedProcess and DriverThread register the calling host thread
// instead, so they must be destroyed on that same thread, innermost first. The kernel lock guards
// exit states, while the process table and the exit callbacks have locks of their own.
class ThreadObject : public KernelObject {
public:
    ThreadObject() : KernelObject(ObjectType::Thread) {}
    bool IsWaitable() const override { return true; }
    bool IsSignaled(const ThreadRecord*) const override { return exited; }

    // Guarded by the kernel lock.
    bool exited = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD id = 0;
};

namespace {

// lock guards the list, the images and the resolver. nextPid is atomic because NewProcess draws a
// pid before it takes the lock.
struct ProcessTable {
    std::mutex lock;
    std::vector<std::shared_ptr<Process>> processes; // running ones
    std::deque<ProgramImage> images; // stable addresses: images are handed out by pointer
    ImageResolver resolver;
    std::atomic<DWORD> nextPid{0x40};
};

ProcessTable& Processes() {
    // Never destroyed: detached device threads may still use it while the host process ends.
    static auto* table = new ProcessTable;
    return *table;
}

std::atomic<DWORD> nextThreadId{0x1000};

struct ProcessExitCallbacks {
    std::mutex lock;
    std::vector<std::function<void(const Process&)>> callbacks;
};

ProcessExitCallbacks& ExitCallbacks() {
    // Never destroyed: detached device threads may still end while the host process ends.
    static auto* callbacks = new ProcessExitCallbacks;
    return *callbacks;
}

// Runs fn as a device thread of process, then marks the thread object as ended.
void RunDeviceThread(const std::shared_ptr<ThreadRecord>& record,
                     const std::shared_ptr<ThreadObject>& thread,
                     const std::function<DWORD()>& fn) {
    // Comes before fn, since waits, thread ids and CurrentProcess all go through the current
    // thread's record.
    SetCurrentThread(record.get());
    const DWORD code = fn();
    // Called without the kernel lock, which is not recursive, so that a callback can take it.
    RunThreadExitCallbacks(record->id);
    {
        std::lock_guard guard(KernelLock());
        // Done in the same hold of the lock as the exit below, so that no other thread sees one
        // without the other.
        AbandonMutexes(record.get());
        thread->exitCode = code;
        thread->exited = true;
        // Waiters test their conditions under the kernel lock, so they find exited already set
        // when they wake.
        WakeWaiters();
    }
    SetCurrentThread(nullptr);
    // Takes the kernel lock itself, so the guard above must be gone. Until this call the virtual
    // clock counts the thread as runnable and stands still.
    UnregisterThread(record.get());
}

// Starts a registered device thread; the record is registered before this returns, so the
// virtual clock cannot move before the new thread has had its turn.
HANDLE SpawnThread(const std::shared_ptr<Process>& process, std::function<DWORD()> fn, DWORD* id) {
    auto record = std::make_shared<ThreadRecord>();
    record->id = NewThreadId();
    // May be empty: the thread then belongs to no process and CurrentProcess gives null on it.
    record->process = process;
    auto thread = std::make_shared<ThreadObject>();
    thread->id = record->id;
    RegisterThread(record.get());
    // Stored before the thread starts, so the new thread can already read its id from the caller's
    // variable.
    if (id)
        *id = record->id;
    // The handle and the running thread hold separate references: closing the handle does not stop
    // the thread, and an open handle keeps the exit code readable after the thread has ended.
    HANDLE handle = AddHandle(thread);
    host_threads::Start(
        [record, thread, fn = std::move(fn)] { RunDeviceThread(record, thread, fn); });
    return handle;
}

// Drops only the table's reference; open handles and thread records can keep the object alive.
void ForgetProcess(const Process* process) {
    ProcessTable& table = Processes();
    std::lock_guard guard(table.lock);
    std::erase_if(table.processes, [process](const auto& p) { return p.get() == process; });
}

void FinishProcess(const std::shared_ptr<Process>& process, DWORD code) {
    {
        std::lock_guard guard(KernelLock());
        // Once this is set, other threads of the process park for good at their next BlockUntil,
        // and threads waiting for the process can go on.
        process->MarkExited(code);
        WakeWaiters();
    }
    journal::Write("process.exit", {{"pid", process->Id()}, {"code", code}});
    ForgetProcess(process.get());
    std::vector<std::function<void(const Process&)>> callbacks;
    {
        ProcessExitCallbacks& exits = ExitCallbacks();
        std::lock_guard guard(exits.lock);
        // Copied so that the callbacks run without the lock and may add others; one added during
        // the run is first called at the next exit.
        callbacks = exits.callbacks;
    }
    for (const auto& callback : callbacks)
        callback(*process);
}

// Lists the process before any of its threads run, so a program can be found by pid or module from
// its first statement.
std::shared_ptr<Process> NewProcess(const ProgramImage* image, const WideStr& path,
                                    const WideStr& commandLine) {
    ProcessTable& table = Processes();
    auto process = std::make_shared<Process>(table.nextPid.fetch_add(1), path, commandLine, image);
    {
        std::lock_guard guard(table.lock);
        table.processes.push_back(process);
    }
    journal::Write("process.start",
                   {{"pid", process->Id()}, {"image", path}, {"cmdline", commandLine}});
    return process;
}

} // namespace

// Callbacks run in the order they were added and stay in the list, so what they capture must
// remain usable for later exits.
void AddProcessExitCallback(std::function<void(const Process& process)> callback) {
    ProcessExitCallbacks& exits = ExitCallbacks();
    std::lock_guard guard(exits.lock);
    exits.callbacks.push_back(std::move(callback));
}

// One sequence serves spawned, attached and driver threads of all processes: 0x1000, 0x1004,
// 0x1008 and so on.
DWORD NewThreadId() {
    return nextThreadId.fetch_add(4);
}

// The first pid, 0x40, gives the module handle 0x00010000 + 0x40 * 0x10000 = 0x00410000, and the
// next gives 0x00420000.
Process::Process(DWORD pid, WideStr imagePath, WideStr commandLine, const ProgramImage* image)
    : KernelObject(ObjectType::Process), pid_(pid),
      // Module handles are distinct, page-aligned looking values, one per process.
      module_(reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x00010000u + pid * 0x10000u))),
      imagePath_(std::move(imagePath)), commandLine_(std::move(commandLine)), image_(image) {}

// Runs on whichever thread drops the last reference. Slots go in the order of their key addresses,
// not of creation, so one value's destructor must not rely on another value.
Process::~Process() {
    for (auto& [key, slot] : locals_)
        slot.destroy(slot.value);
}

// The first exit code stays; later calls change nothing.
void Process::MarkExited(DWORD code) {
    if (exited_)
        return;
    exitCode_ = code;
    exited_ = true;
}

// The slow path of ProcessLocal::Get. The first thread to arrive creates the value under the lock,
// and the others find it in the map.
void* Process::LocalSlot(const void* key, std::uint32_t index, void* (*create)(),
                         void (*destroy)(void*)) {
    std::lock_guard guard(localsLock_);
    auto found = locals_.find(key);
    if (found != locals_.end())
        return found->second.value;
    // Runs with localsLock_ held, so the value's constructor must not come back to LocalSlot of
    // the same process.
    void* value = create();
    locals_.emplace(key, Slot{value, destroy});
    // The release store pairs with the acquire load in IndexedSlot: a thread that sees the pointer
    // also sees the finished value. Keys numbered 64 and up are found through the map alone.
    if (index < kIndexedSlots)
        indexed_[index].store(value, std::memory_order_release);
    return value;
}

// number holds the index plus one. If two threads draw 1 and 2 and the first stores its 1, it
// returns 0; the second's exchange fails and loads 1 into expected, so it returns 0 as well.
std::uint32_t AssignProcessLocalIndex(std::atomic<std::uint32_t>& number) {
    static std::atomic<std::uint32_t> assigned{0};
    std::uint32_t expected = 0;
    const std::uint32_t mine = assigned.fetch_add(1) + 1;
    // A thread that lost the race leaves its number unused; there are few of them.
    if (number.compare_exchange_strong(expected, mine))
        return mine - 1;
    return expected - 1;
}

// The pointer is borrowed from the thread's record, which holds the reference; use it only while
// the thread belongs to the process.
Process* CurrentProcess() {
    return ProcessOfThread(CurrentThread());
}

// Finds listed processes only: after FinishProcess the result is null, even if a handle is still
// open.
std::shared_ptr<Process> FindProcess(DWORD pid) {
    ProcessTable& table = Processes();
    std::lock_guard guard(table.lock);
    for (const auto& process : table.processes)
        if (process->Id() == pid)
            return process;
    return nullptr;
}

std::shared_ptr<Process> FindProcessByModule(HINSTANCE module) {
    ProcessTable& table = Processes();
    std::lock_guard guard(table.lock);
    for (const auto& process : table.processes)
        if (process->Module() == module)
            return process;
    return nullptr;
}

// Returns a copy that can be walked without the lock. Its processes stay alive, but may end in the
// meantime.
std::vector<std::shared_ptr<Process>> AllProcesses() {
    ProcessTable& table = Processes();
    std::lock_guard guard(table.lock);
    return table.processes;
}

// A known name is overwritten in place, so pointers already handed out show the new image.
void RegisterProgramImage(const ProgramImage& image) {
    ProcessTable& table = Processes();
    std::lock_guard guard(table.lock);
    for (auto& existing : table.images) {
        if (existing.name == image.name) {
            existing = image;
            return;
        }
    }
    table.images.push_back(image);
}

// Names are compared exactly, case included.
const ProgramImage* FindProgramImage(std::string_view name) {
    ProcessTable& table = Processes();
    std::lock_guard guard(table.lock);
    for (const auto& image : table.images)
        if (image.name == name)
            return &image;
    return nullptr;
}

void SetImageResolver(ImageResolver resolver) {
    ProcessTable& table = Processes();
    std::lock_guard guard(table.lock);
    table.resolver = std::move(resolver);
}

std::string ResolveImage(const WideStr& devicePath) {
    ImageResolver resolver;
    {
        ProcessTable& table = Processes();
        std::lock_guard guard(table.lock);
        // The copy lets the resolver run unlocked, so it can call functions here that take the
        // table lock.
        resolver = table.resolver;
    }
    if (!resolver) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    return resolver(devicePath);
}

std::shared_ptr<Process> StartProcess(const ProgramImage* image, const WideStr& imagePath,
                                      const WideStr& commandLine) {
    // An image without an entry function is turned down like a null one, before anything is
    // listed.
    if (!image || !image->entry)
        return nullptr;
    auto process = NewProcess(image, imagePath, commandLine);
    // The main thread's handle is not handed out; the process handle stands for it.
    RemoveHandle(SpawnThread(
        process,
        [process] {
            const int code =
                process->Image()->entry(process->Module(), process->CommandLine().c_str());
            // Runs inside the thread's function, so the process has ended before the thread's own
            // exit callbacks run. A negative result wraps: -1 becomes 0xFFFFFFFF.
            FinishProcess(process, static_cast<DWORD>(code));
            return static_cast<DWORD>(code);
        },
        nullptr));
    return process;
}

AttachedProcess::AttachedProcess(const WideStr& imagePath, const WideStr& commandLine,
                                 const ProgramImage* image) {
    // image may be null; resource lookups in this process then find no table.
    process_ = NewProcess(image, imagePath, commandLine);
    // A thread attached to another process leaves it for the duration, so that the host
    // thread never counts twice for the clock.
    previous_ = CurrentThread();
    if (previous_)
        UnregisterThread(previous_);
    auto record = std::make_shared<ThreadRecord>();
    record->id = NewThreadId();
    record->process = process_;
    RegisterThread(record.get());
    SetCurrentThread(record.get());
    // The scheduler and the current-thread pointer hold bare pointers, so record_ must keep the
    // record alive until the destructor has withdrawn both.
    record_ = std::move(record);
}

DriverThread::DriverThread() {
    if (CurrentThread())
        return; // already counted by the device
    // The record gets no process, so ProcessLocal values on this thread are the host's own.
    auto record = std::make_shared<ThreadRecord>();
    record->id = NewThreadId();
    RegisterThread(record.get());
    SetCurrentThread(record.get());
    record_ = std::move(record);
}

DriverThread::~DriverThread() {
    // Without a record of its own the constructor changed nothing, and the existing registration
    // must stay.
    if (!record_)
        return;
    UnregisterThread(record_.get());
    SetCurrentThread(nullptr);
}

AttachedProcess::~AttachedProcess() {
    RunThreadExitCallbacks(record_->id);
    {
        std::lock_guard guard(KernelLock());
        AbandonMutexes(record_.get());
    }
    UnregisterThread(record_.get());
    SetCurrentThread(previous_);
    if (previous_)
        RegisterThread(previous_);
    // The thread has its earlier identity back by now, so exit callbacks see that one as current,
    // not the process that is ending.
    FinishProcess(process_, 0);
}

} // namespace kernel

using namespace kernel;

// Only start, parameter and threadId have an effect; the other arguments are ignored.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES, std::size_t, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD, DWORD* threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Process* current = CurrentProcess();
    // Turns the borrowed pointer into a shared reference for the new thread's record.
    std::shared_ptr<Process> owner = current ? FindProcess(current->Id()) : nullptr;
    return SpawnThread(
        owner, [start, parameter] { return start(parameter); }, threadId);
}

// A closed handle, one of another type and a null exitCode all give ERROR_INVALID_HANDLE. A
// running thread reports STILL_ACTIVE.
BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
    auto thread = LookUpHandleAs<ThreadObject>(handle, ObjectType::Thread);
    if (!thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(KernelLock());
    *exitCode = thread->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    return ThreadId(CurrentThread());
}

// Gives 0 on a thread outside every process, such as one held by DriverThread.
DWORD GetCurrentProcessId() {
    Process* process = CurrentProcess();
    return process ? process->Id() : 0;
}

// Table handles are multiples of four, so this value is never among them and LookUpHandle gives
// null for it.
HANDLE GetCurrentProcess() {
    // The device's pseudo handle for "this process".
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-2));
}

BOOL CreateProcessW(LPCWSTR imagePath, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR, void*,
                    PROCESS_INFORMATION* info) {
    if (!imagePath || !*imagePath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ImageResolver resolver;
    {
        ProcessTable& table = Processes();
        std::lock_guard guard(table.lock);
        resolver = table.resolver;
    }
    const WideStr path(imagePath);
    std::string name = resolver ? resolver(path) : std::string();
    if (name.empty()) {
        // The resolver sets the last error (a missing file, a file that is no program).
        if (GetLastError() == ERROR_SUCCESS)
            SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const ProgramImage* image = FindProgramImage(name);
    // A name without an image of its own falls back to the generic one; the call fails here only
    // if that is not registered either.
    if (!image)
        image = FindProgramImage(kGenericImage);
    if (!image) {
        SetLastError(ERROR_BAD_FORMAT);
        return FALSE;
    }
    // A null command line becomes an empty string, so the program always gets a valid pointer.
    auto process = StartProcess(image, path, commandLine ? WideStr(commandLine) : WideStr());
    // The caller must close hProcess. The main thread's handle is already gone, hence the null
    // hThread and the zero id.
    if (info) {
        info->dwProcessId = process->Id();
        info->hProcess = AddHandle(process);
        info->hThread = nullptr;
        info->dwThreadId = 0;
    }
    return TRUE;
}

// The handle keeps the process object alive, so the code stays readable after the process has left
// the table.
BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode) {
    auto process = LookUpHandleAs<Process>(handle, ObjectType::Process);
    if (!process || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(KernelLock());
    *exitCode = process->ExitCode();
    return TRUE;
}

DWORD GetTickCount() {
    // Keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7 days.
    return static_cast<DWORD>(Now());
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        // Offers the host processor to other threads, but the device thread still counts as
        // runnable and virtual time does not move.
        std::this_thread::yield();
        return;
    }
    std::unique_lock lock(KernelLock());
    std::optional<std::uint64_t> deadline;
    // At time 1000, Sleep(50) waits for 1050; the virtual clock jumps there once no thread can run
    // and no deadline is nearer. INFINITE leaves the deadline empty, so time never ends the wait.
    if (milliseconds != INFINITE)
        deadline = Now() + milliseconds;
    static const std::function<bool()> never = [] { return false; };
    BlockUntil(lock, never, deadline);
}
