// The lock that keeps a device folder to one talvo-device process at a time.
#pragma once

#include <filesystem>
#include <string>

namespace device {

// An advisory lock (flock) on the file "device.lock" in a device folder, held while the object
// lives. The kernel drops it when the process ends in any way, a kill included, so a folder is
// never left locked by a process that is gone.
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Creates the folder when it is missing and takes its lock. Returns an empty string, or why
    // the folder cannot be used: another process holds it, or the lock file cannot be opened.
    std::string Acquire(const std::filesystem::path& folder);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The name of the lock file inside a device folder.
inline constexpr const char* kFolderLockName = "device.lock";

} // namespace device
