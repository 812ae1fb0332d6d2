// Start-up of every platform floor on one device folder.
#include "platform/boot.h"

#include "platform/controls/controls.h"
#include "platform/gdi/text_faces_cache.h"
#include "platform/kernel/host_io.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"
#include "platform/menus/menus.h"
#include "platform/registry/registry.h"
#include "platform/storage/storage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

// The fallback faces the last stop found, beside registry.reg.
constexpr const char* kFontsCacheName = "fonts.cache";

// The folder StartPlatform opened, for FinishImageInstall.
std::filesystem::path& StartedFolder() {
    static std::filesystem::path folder;
    return folder;
}

// Makes a file's creation or removal in folder durable, so that a power loss cannot undo it.
void FlushFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the mark that fs/ is not completely installed, durably, before fs/ is made.
std::string MarkImageIncomplete(const std::filesystem::path& folder) {
    const auto mark = folder / kImageIncompleteName;
    const int fd =
        ::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return "cannot write " + mark.string() + ": " + std::strerror(errno);
    constexpr std::string_view kText = "The default image of fs/ is being installed.\n";
    const bool written =
        ::write(fd, kText.data(), kText.size()) == static_cast<ssize_t>(kText.size()) &&
        ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(mark.c_str());
        return "cannot write " + mark.string() + ": " + std::strerror(error);
    }
    FlushFolder(folder);
    return {};
}

// The folder beside fs/ that holds the temporary files of replacements of files in fs/.
constexpr const char* kTemporaryFolderName = "tmp";

// A whole-file replacement first writes a temporary and then renames it over its file; a process
// that ends in between leaves the temporary behind. Those of files in fs/ are in the temporary
// folder, where nothing else is, so it is cleared whole, and fs/ itself is never read: a file a
// program named as it liked stays, and the cost does not grow with the user's files. Those of
// the registry and of the fonts cache are beside them, named as only a replacement names them.
// Everything is removed before a program could look.
void RemoveLeftoverTemporaries(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::pair<std::filesystem::path, std::string>> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && !entry.is_symlink(error) &&
            kernel::host_io::IsTemporaryName(name))
            found.emplace_back(entry.path(), name);
    }
    const auto temporaries = folder / kTemporaryFolderName;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(temporaries, error))) {
        for (const auto& entry : std::filesystem::directory_iterator(temporaries, error)) {
            // Only files are made there; a folder someone put in it is left alone.
            if (!entry.is_directory(error) || entry.is_symlink(error))
                found.emplace_back(entry.path(), std::string(kTemporaryFolderName) + "/" +
                                                     entry.path().filename().string());
        }
    }
    for (const auto& [file, name] : found) {
        if (std::filesystem::remove(file, error))
            journal::Write("file.leftover", {{"path", Utf8ToWide(name)}});
    }
}

// Programs started while a boot is not over, counted by process id: ids grow by one with each
// start, and the newest starter is alive while it starts the next.
struct BootWatch {
    std::mutex lock;
    bool booting = false;
    DWORD firstPid = 0; // the boot's first live process; 0 until one is seen
    bool refused = false;
    WideStr refusedPath;
};

BootWatch& Watch() {
    static BootWatch& watch = *new BootWatch;
    return watch;
}

void BeginBootWatch() {
    BootWatch& watch = Watch();
    std::lock_guard guard(watch.lock);
    watch.booting = true;
    watch.firstPid = 0;
    watch.refused = false;
    watch.refusedPath.clear();
}

// True when the boot has started as many programs as it may.
bool BootStartsUsedUp(const WideStr& devicePath) {
    BootWatch& watch = Watch();
    std::lock_guard guard(watch.lock);
    if (!watch.booting)
        return false;
    if (watch.refused)
        return true;
    DWORD lowest = 0;
    DWORD highest = 0;
    {
        const auto processes = kernel::AllProcesses();
        std::lock_guard kernelGuard(kernel::KernelLock());
        for (const auto& process : processes) {
            if (process->HasExited())
                continue;
            lowest = lowest == 0 ? process->Id() : std::min(lowest, process->Id());
            highest = std::max(highest, process->Id());
        }
    }
    if (watch.firstPid == 0)
        watch.firstPid = lowest;
    if (watch.firstPid == 0 || highest < watch.firstPid ||
        highest - watch.firstPid + 1 < static_cast<DWORD>(kBootStartLimit))
        return false;
    watch.refused = true;
    watch.refusedPath = devicePath;
    return true;
}

// The resolver CreateProcessW asks: while a boot is over its limit, no program starts.
std::string ResolveForStart(const WideStr& devicePath) {
    if (BootStartsUsedUp(devicePath)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return {};
    }
    return ResolveProgramImage(devicePath);
}

// The device's programs free and take back the same large blocks over and over: a menu's
// records, its file image, its subtree copies. The host allocator would hand each large block
// back to the system when it is freed (unmapped, or the heap trimmed) and fault its pages in
// afresh at the next use, which costs more than the work done in them. The device keeps what it
// frees instead, and takes room from the system in large steps.
void KeepFreedMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
        ::mallopt(M_TOP_PAD, 16 << 20);
    });
}

} // namespace

std::string ProgramFileContents(std::string_view imageName) {
    return std::string(kProgramImageTag) + std::string(imageName) + "\n";
}

std::string ResolveProgramImage(const WideStr& devicePath) {
    constexpr std::size_t kProgramFileLimit = 64 * 1024;
    auto bytes = storage::ReadWholeFile(devicePath, kProgramFileLimit);
    if (!bytes)
        return {};
    std::string_view text(*bytes);
    if (!text.starts_with(kProgramImageTag))
        return kernel::kGenericImage;
    text.remove_prefix(kProgramImageTag.size());
    const auto end = text.find_first_of("\r\n");
    std::string name(text.substr(0, end));
    return name.empty() ? std::string(kernel::kGenericImage) : name;
}

PlatformStatus StartPlatform(const PlatformConfig& config) {
    KeepFreedMemory();
    PlatformStatus status;
    std::error_code error;
    const auto fs = config.deviceFolder / "fs";
    std::filesystem::create_directories(config.deviceFolder, error);
    if (!error && !std::filesystem::exists(fs, error) && !error) {
        // The mark goes first: once fs/ exists, only the mark says its image is unfinished.
        status.report = MarkImageIncomplete(config.deviceFolder);
        if (!status.report.empty())
            return status;
    }
    status.imageMissing =
        std::filesystem::exists(config.deviceFolder / kImageIncompleteName, error);
    std::filesystem::create_directories(fs, error);
    if (error) {
        status.report = "cannot create " + fs.string() + ": " + error.message();
        return status;
    }
    StartedFolder() = config.deviceFolder;
    // Finding the fallback faces costs milliseconds; it runs beside the boot, before the first
    // caption that needs one, and reads what the last stop kept when that still holds.
    gdi::text::LoadFallbackFacesInBackground(config.deviceFolder / kFontsCacheName);
    kernel::SetClockMode(config.clock);
    kernel::ResetClock();
    kernel::SetOSMajorVersion(config.osMajorVersion);
    storage::SetRoot(fs);
    // Beside fs/, on the same file system as a rule, so that a replacement's rename from there
    // stays atomic; the storage layer copes when it is not.
    std::filesystem::create_directory(config.deviceFolder / kTemporaryFolderName, error);
    storage::SetTemporaryFolder(config.deviceFolder / kTemporaryFolderName);
    BeginBootWatch();
    kernel::SetImageResolver(&ResolveForStart);
    std::string journalReport;
    if (!journal::Open(config.deviceFolder / "journal.jsonl", &journalReport))
        status.report = journalReport + "; the device runs without a journal";
    // A replacement set that a crash cut between two renames is finished first: its temporaries
    // are in the folder that is cleared next.
    if (const int finished = storage::FinishInterruptedReplacements())
        journal::Write("storage.set_finished", {{"files", finished}});
    RemoveLeftoverTemporaries(config.deviceFolder);

    std::string registryReport;
    if (!registry::Open(config.deviceFolder / "registry.reg", &registryReport)) {
        if (!status.report.empty())
            status.report += "\n";
        status.report += registryReport;
    }
    controls::RegisterControlClasses();
    menus::RegisterMenuClasses();
    status.ok = true;
    return status;
}

void StopPlatform() {
    // A cache that a boot found missing or out of date is written again; it costs the stop,
    // never the start.
    if (!StartedFolder().empty())
        gdi::text::KeepFallbackFaces(StartedFolder() / kFontsCacheName);
    registry::Flush();
    registry::Close();
    journal::Close();
}

bool FinishImageInstall() {
    const std::filesystem::path& folder = StartedFolder();
    if (folder.empty())
        return false;
    std::error_code error;
    std::filesystem::remove(folder / kImageIncompleteName, error);
    if (error)
        return false;
    FlushFolder(folder);
    return true;
}

bool FinishBoot(std::string* report) {
    kernel::WaitForIdle();
    BootWatch& watch = Watch();
    WideStr refusedPath;
    {
        std::lock_guard guard(watch.lock);
        watch.booting = false;
        if (!watch.refused)
            return true;
        refusedPath = watch.refusedPath;
    }
    const std::string why =
        "the boot cannot finish: its programs kept starting programs (" +
        std::to_string(kBootStartLimit) +
        " started before the device was ever idle; the last one asked for was " +
        WideToUtf8(refusedPath) + ")";
    journal::Write("boot.failed", {{"why", why}, {"program", refusedPath}});
    if (report)
        *report = why;
    return false;
}

} // namespace platform
