// Inside the storage layer: device paths resolved to open host folders, so that every call
// acts on names inside the root through descriptors and never follows a symbolic link.
#pragma once

#include "platform/storage/storage.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace storage::detail {

// An owned host file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset();

private:
    int fd_ = -1;
};

// What a device path names: an entry of an open host folder. The entry itself may be missing
// (info is then empty); a path naming the root has an empty name and the root as its folder.
struct Entry {
    UniqueFd folder;
    std::string name;          // the host name found, or requestedName when missing
    std::string requestedName; // the last component as the caller spelled it, in UTF-8
    std::filesystem::path hostPath;
    std::optional<struct stat> info;

    bool IsRoot() const { return name.empty(); }
    bool Exists() const { return info.has_value(); }
    bool IsFolder() const { return info && S_ISDIR(info->st_mode); }
    bool IsFile() const { return info && S_ISREG(info->st_mode); }
};

// Resolves a device path (see storage::ResolvePath). Sets the last error on failure.
std::optional<Entry> ResolveEntry(WideView devicePath);

// Opens the file or folder a device path names, spelled exactly as the host spells every name
// on the way, with flags (O_NOFOLLOW and O_CLOEXEC added), in one host call that refuses links
// and stays inside the root. Closed, without a last error, when that does not work for any
// reason; the caller then resolves the path with ResolveEntry, which sets the error.
UniqueFd OpenExactPath(WideView devicePath, int flags);

// Opens the folder a device path names; every component must exist and be a folder (a
// missing one gives ERROR_PATH_NOT_FOUND). Sets the last error on failure.
std::optional<UniqueFd> OpenFolder(WideView devicePath);

// Characters the device never allows in a name; wildcards only in a search pattern.
inline bool IsWildcard(WCHAR c) {
    return c == u'*' || c == u'?';
}
inline bool IsForbiddenInName(WCHAR c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'/' ||
           c == u'\\' || IsWildcard(c);
}
inline bool IsSeparator(WCHAR c) {
    return c == u'\\' || c == u'/';
}

// True for a name the device can spell: it converts to UTF-16 and back unchanged and holds
// no character the device forbids in names.
bool IsDeviceName(std::string_view hostName);
// The device's spelling of a host name, or nothing when IsDeviceName is false for it.
std::optional<WideStr> DeviceNameOf(std::string_view hostName);

// Whether the host file counts as read-only on the device: its owner may not write it. The
// permission bit is read rather than asking the host, so that a privileged host user sees the
// same attributes as anyone else.
inline bool IsReadOnly(const struct stat& info) {
    return (info.st_mode & S_IWUSR) == 0;
}
DWORD AttributesOf(const struct stat& info);

// The device error for a failed host call's errno; notFound is what ENOENT means there.
DWORD ErrorFromErrno(int error, DWORD notFound = ERROR_FILE_NOT_FOUND);

// Opens a device file for CreateFileW and the streams: the disposition's checks and last
// errors (ERROR_ALREADY_EXISTS when OPEN_ALWAYS or CREATE_ALWAYS found the file). The
// descriptor is blocking, close-on-exec, and names a regular file.
std::optional<UniqueFd> OpenFile(WideView devicePath, bool read, bool write, DWORD disposition,
                                 bool append);

// The temporary folder, made when missing (a user may have removed it while the device ran);
// closed when there is none or it is no real folder.
UniqueFd OpenTemporaryFolder();
// Whether two open folders are the same folder.
bool SameFolder(int first, int second);

// Where a temporary file for target is made and renamed from: a folder and a new name in it.
// The temporary folder (see storage::SetTemporaryFolder) when it is on the same host mount as
// target's folder; else target's own folder, under a name the device cannot spell. Every writer
// that puts a file in place by a rename (or keeps one aside by a link) takes its temporary's
// place from here. Sets the last error on failure.
struct TemporaryPlace {
    UniqueFd folder;
    std::string name;
};
std::optional<TemporaryPlace> TemporaryPlaceFor(const Entry& target);

// A new, empty temporary file for target, at the place TemporaryPlaceFor gives. Sets the last
// error on failure.
std::optional<std::pair<UniqueFd, TemporaryPlace>> CreateTemporary(const Entry& target);

// Writes all of size bytes; false with the last error set (ERROR_DISK_FULL for a full disk).
bool WriteAll(int fd, const void* data, std::size_t size);

// Tells the user and the journal ("storage.write_failed" with path and error) that a file could
// not be replaced and kept its old contents.
void ReportWriteFailure(WideView devicePath, DWORD error);
// A few words for a write's error, for people.
const char* DescribeError(DWORD error);

} // namespace storage::detail
