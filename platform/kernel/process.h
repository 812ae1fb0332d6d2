// Simulated processes, program images, process-local storage and device libraries.
#pragma once

#include "platform/kernel/kernel.h"
#include "platform/kernel/object.h"
#include "platform/text/wide.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kernel {

// The texts a program image carries in its string table.
struct StringResource {
    UINT id;
    const WCHAR* text;
};
// Every other resource a program image carries, found by type and id. Each floor that reads a
// type knows its data: a dialog is a DialogTemplate, a menu a MenuTemplate, a menu bar a
// MenuBarTemplate, an icon or bitmap a PixelArt.
enum class ResourceType { Dialog, Menu, MenuBar, Icon, Bitmap };
struct Resource {
    ResourceType type;
    UINT id;
    const void* data;
};
struct ResourceTable {
    const StringResource* strings = nullptr;
    std::size_t stringCount = 0;
    const Resource* resources = nullptr;
    std::size_t resourceCount = 0;
};

// A program the device can run. A device .exe file names its image (see ResolveImage).
using ProgramEntry = int (*)(HINSTANCE instance, LPCWSTR commandLine);
struct ProgramImage {
    std::string name;
    ProgramEntry entry = nullptr;
    const ResourceTable* resources = nullptr;
};

void RegisterProgramImage(const ProgramImage& image);
const ProgramImage* FindProgramImage(std::string_view name);

// Maps a device program file to the name of the image it runs. The default resolver reads the
// file through the storage layer (see storage/program_file.h); tests may install their own.
using ImageResolver = std::function<std::string(const WideStr& devicePath)>;
void SetImageResolver(ImageResolver resolver);
// The name of the image a device program file runs, through the installed resolver; empty, with
// the last error set, when the file cannot be read or no resolver is installed.
std::string ResolveImage(const WideStr& devicePath);
// The name used when a file names no known image (the generic program window).
inline constexpr const char* kGenericImage = "generic";

class Process : public KernelObject {
public:
    Process(DWORD pid, WideStr imagePath, WideStr commandLine, const ProgramImage* image);
    ~Process() override;

    DWORD Id() const { return pid_; }
    HINSTANCE Module() const { return module_; }
    const WideStr& ImagePath() const { return imagePath_; }
    const WideStr& CommandLine() const { return commandLine_; }
    const ProgramImage* Image() const { return image_; }

    // Exit code: STILL_ACTIVE until the main thread returns. Called with the kernel lock.
    DWORD ExitCode() const { return exitCode_; }
    bool HasExited() const { return exited_; }
    void MarkExited(DWORD code);

    bool IsWaitable() const override { return true; }
    bool IsSignaled(const ThreadRecord*) const override { return exited_; }

    // One slot per key for ProcessLocal; created on first use and destroyed with the process.
    // index is the key's number (see AssignProcessLocalIndex): the slots of the first
    // kIndexedSlots numbers are also kept where IndexedSlot finds them without the lock.
    void* LocalSlot(const void* key, std::uint32_t index, void* (*create)(),
                    void (*destroy)(void*));
    static constexpr std::uint32_t kIndexedSlots = 64;
    // The slot of the key numbered index once it has been created, else null. Any thread may
    // call it.
    void* IndexedSlot(std::uint32_t index) const {
        return index < kIndexedSlots ? indexed_[index].load(std::memory_order_acquire) : nullptr;
    }

private:
    DWORD pid_;
    HINSTANCE module_;
    WideStr imagePath_;
    WideStr commandLine_;
    const ProgramImage* image_;
    DWORD exitCode_ = STILL_ACTIVE;
    bool exited_ = false;
    std::mutex localsLock_;
    struct Slot {
        void* value;
        void (*destroy)(void*);
    };
    std::map<const void*, Slot> locals_;
    // Written under localsLock_ once the slot's value is made; read without it.
    std::array<std::atomic<void*>, kIndexedSlots> indexed_{};
};

// The process of the calling thread, or null for a host thread the device does not know.
Process* CurrentProcess();
std::shared_ptr<Process> FindProcess(DWORD pid);
std::shared_ptr<Process> FindProcessByModule(HINSTANCE module);
std::vector<std::shared_ptr<Process>> AllProcesses();

// Called on a process's main thread once the process has ended and left the process table, so
// that higher layers can drop what they keep for it (its window classes, say); without that, each
// program start would leave a little behind for good.
void AddProcessExitCallback(std::function<void(const Process& process)> callback);

// Starts a process running image with the given program path and arguments on a new device
// thread. Returns it, or null when image is null.
std::shared_ptr<Process> StartProcess(const ProgramImage* image, const WideStr& imagePath,
                                      const WideStr& commandLine);

// Makes the calling host thread a device thread of a new process (for hosts and tests that
// drive the device from their own thread); the thread leaves the process when the scope ends.
class AttachedProcess {
public:
    explicit AttachedProcess(const WideStr& imagePath, const WideStr& commandLine = {},
                             const ProgramImage* image = nullptr);
    ~AttachedProcess();
    AttachedProcess(const AttachedProcess&) = delete;
    AttachedProcess& operator=(const AttachedProcess&) = delete;
    Process& Get() const { return *process_; }

private:
    std::shared_ptr<Process> process_;
    std::shared_ptr<ThreadRecord> record_;
    ThreadRecord* previous_ = nullptr;
};

// Registers the calling host thread with the device, outside every process, for the object's
// life: the device clock then waits for it as for any device thread. A driver of the device,
// such as the script runner, holds time still this way between its commands, so that time
// moves only while it waits.
class DriverThread {
public:
    DriverThread();
    ~DriverThread();
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

private:
    std::shared_ptr<ThreadRecord> record_;
};

// Gives the ProcessLocal whose number is held in number the next free one, unless another
// thread got in first; returns the number it holds then, counted from 0.
std::uint32_t AssignProcessLocalIndex(std::atomic<std::uint32_t>& number);

// A value every simulated process has its own instance of: the program's process-wide state.
// T must be default-constructible.
template <class T> class ProcessLocal {
public:
    T& Get() const {
        Process* process = CurrentProcess();
        if (!process)
            return hostValue_;
        const std::uint32_t index = Index();
        if (void* value = process->IndexedSlot(index))
            return *static_cast<T*>(value);
        return *static_cast<T*>(process->LocalSlot(
            this, index, [] { return static_cast<void*>(new T()); },
            [](void* value) { delete static_cast<T*>(value); }));
    }
    T& operator*() const { return Get(); }
    T* operator->() const { return &Get(); }
    ProcessLocal& operator=(const T& value) {
        Get() = value;
        return *this;
    }
    operator T&() const { return Get(); }

private:
    std::uint32_t Index() const {
        const std::uint32_t number = number_.load(std::memory_order_relaxed);
        return number ? number - 1 : AssignProcessLocalIndex(number_);
    }

    // Used by threads outside every process, such as a test's main thread before it attaches.
    mutable T hostValue_{};
    // This value's number plus one, given on first use; 0 until then.
    mutable std::atomic<std::uint32_t> number_{0};
};

// Device libraries for LoadLibraryW: a name ("coredll.dll", compared without case) and exports.
void RegisterLibraryExport(const WideStr& library, const std::string& name, FARPROC function);

// The OS version GetVersionExW reports: 5 by default, 4 for the older systems.
void SetOSMajorVersion(DWORD major);
DWORD OSMajorVersion();

} // namespace kernel
