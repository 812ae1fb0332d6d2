// The device folder's lock file, taken with flock.
#include "device/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device {
namespace {

std::string Describe(const std::filesystem::path& path, std::string_view what, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// The process id the holder wrote into the lock file, or an empty string.
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return {};
    std::string pid(text, static_cast<std::size_t>(got));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return pid;
}

} // namespace

FolderLock::~FolderLock() {
    Release();
}

std::string FolderLock::Acquire(const std::filesystem::path& folder) {
    Release();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return "cannot create the device folder " + folder.string() + ": " + error.message();
    const std::filesystem::path file = folder / kFolderLockName;
    // Non-blocking and without following a link, so that a FIFO or a link put in its place
    // neither holds the start up nor leads the lock elsewhere.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return Describe(file, "cannot open the lock file", errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return "the lock file " + file.string() + " is not a regular file";
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        const std::string holder = HolderOf(fd);
        ::close(fd);
        if (why == EWOULDBLOCK)
            return "the device folder " + folder.string() + " is in use by another talvo-device" +
                   (holder.empty() ? std::string() : " (process " + holder + ")");
        return Describe(file, "cannot lock", why);
    }
    // Who holds the folder, for the message a second process gives. Only informative: the lock
    // is the flock, not these bytes.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        // A lock file that cannot hold the id still locks.
        const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        static_cast<void>(written);
    }
    fd_ = fd;
    return {};
}

void FolderLock::Release() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
}

} // namespace device
