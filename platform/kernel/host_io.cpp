// Counted host file calls and temporary names.
#include "platform/kernel/host_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <unistd.h>

namespace kernel::host_io {
namespace {

std::atomic<std::uint64_t> stepsTaken{0};
// The step number that fails, or 0 when none is armed.
std::atomic<std::uint64_t> failingStep{0};
std::atomic<std::uint64_t> failuresInjected{0};
// The step number at which the process ends, or 0.
std::atomic<std::uint64_t> exitingStep{0};

// Counts one step; false (errno ENOSPC) when it is the one armed to fail.
bool TakeStep() {
    // fetch_add returns the count before this step, so steps are numbered from 1 and 0 stays free
    // to mean that nothing is armed.
    const std::uint64_t step = stepsTaken.fetch_add(1) + 1;
    if (step == exitingStep.load())
        ::_exit(kExitedAtStep);
    std::uint64_t armed = step;
    // Testing and disarming are one atomic operation, so two threads can't both fail on one
    // arming. With 5 steps taken, FailStep(2) stores 7: step 6 passes, step 7 fails and puts back
    // 0.
    if (!failingStep.compare_exchange_strong(armed, 0))
        return true;
    failuresInjected.fetch_add(1);
    errno = ENOSPC;
    return false;
}

std::uint32_t RandomNumber() {
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == sizeof value)
        return value;
    // Without the host's random source the address of a local and the clock still differ
    // between processes; the counter keeps names apart within one.
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&value) ^
                                      static_cast<std::uintptr_t>(::clock()));
}

// Each pass is a counted step, a retry after EINTR included. Empty bytes succeed without taking a
// step.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = Write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that returns 0 leaves errno unset, so it gets a value here for the caller to
            // report.
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        // After a short write only the rest is sent: 4 of 10 bytes taken leaves 6 for the next
        // pass.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

ssize_t Write(int fd, const void* data, std::size_t size) {
    if (!TakeStep())
        return -1;
    return ::write(fd, data, size);
}

int Flush(int fd) {
    if (!TakeStep())
        return -1;
    return ::fsync(fd);
}

int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
    if (!TakeStep())
        return -1;
    return ::renameat(fromFolder, from, toFolder, to);
}

int RenameAt2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (!TakeStep())
        return -1;
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

std::string TemporaryName() {
    static std::atomic<std::uint64_t> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, "~tmp%ld-%llu-%08x.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(counter.fetch_add(1)), RandomNumber());
    return name;
}

bool IsTemporaryName(std::string_view name) {
    // More than 8 characters means something stands between the prefix and the suffix: "~tmp.tmp"
    // is refused. What stands there is not checked.
    return name.size() > 8 && name.starts_with("~tmp") && name.ends_with(".tmp");
}

void FailStep(std::uint64_t nth) {
    failingStep.store(nth == 0 ? 0 : stepsTaken.load() + nth);
}

void ExitAtStep(std::uint64_t nth) {
    exitingStep.store(nth == 0 ? 0 : stepsTaken.load() + nth);
}

std::uint64_t StepsTaken() {
    return stepsTaken.load();
}

std::uint64_t FailuresInjected() {
    return failuresInjected.load();
}

// With non-empty bytes taken in one write this counts three steps: write, flush, rename. Empty
// bytes count two.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path folder = path.parent_path();
    // A bare file name has an empty parent path, which open would reject.
    if (folder.empty())
        folder = ".";
    // Creation, rename and removal all go through this descriptor, so they act on the same folder
    // even if its path changes meanwhile.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    const std::string name = path.filename().string();
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name already present; only that case is tried again, under a new name.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = TemporaryName();
        fd = ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    bool ok = fd >= 0;
    int failure = ok ? 0 : errno;
    if (ok) {
        // The data must be flushed before the rename, or a crash could leave the new name on
        // incomplete contents.
        if (!WriteAll(fd, bytes) || Flush(fd) != 0) {
            failure = errno;
            ok = false;
        }
        // The descriptor is closed even after a failure, but the first error is the one kept.
        if (::close(fd) != 0 && ok) {
            failure = errno;
            ok = false;
        }
        if (ok && RenameAt(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) {
            failure = errno;
            ok = false;
        }
        if (!ok)
            ::unlinkat(dirFd, temp.c_str(), 0);
    }
    // The rename lasts only once the folder is on disk too.
    if (ok)
        ::fsync(dirFd);
    ::close(dirFd);
    // The cleanup calls above may overwrite errno, so the saved value is put back; it is 0 on
    // success.
    errno = failure;
    return ok;
}

} // namespace kernel::host_io
