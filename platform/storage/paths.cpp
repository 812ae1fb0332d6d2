// Device paths onto the host folder fs/: splitting, case-insensitive matching, confinement.
#include "platform/storage/host_fs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace storage {
namespace {

std::filesystem::path rootFolder;
std::filesystem::path temporaryFolder;

// The components of a device path, checked: "." and empty ones dropped, ".." and forbidden
// characters refused, and the whole path shorter than MAX_PATH units.
std::optional<std::vector<WideView>> SplitDevicePath(WideView path) {
    if (path.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    std::vector<WideView> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !detail::IsSeparator(path[i]))
            continue;
        WideView part = path.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == u".")
            continue;
        if (part == u"..") {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        if (std::any_of(part.begin(), part.end(), detail::IsForbiddenInName)) {
            SetLastError(ERROR_INVALID_NAME);
            return std::nullopt;
        }
        parts.push_back(part);
    }
    return parts;
}

struct Match {
    std::string name;
    struct stat info;
};

// Finds the entry of folder named like component: the exact spelling when it exists, else
// the first name in byte order that equals it without regard to case.
std::optional<Match> FindInFolder(int folder, WideView component) {
    Match match;
    match.name = WideToUtf8(component);
    if (::fstatat(folder, match.name.c_str(), &match.info, AT_SYMLINK_NOFOLLOW) == 0)
        return match;

    const int listing = ::dup(folder);
    if (listing < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return std::nullopt;
    }
    // The duplicate shares the folder's read position, which an earlier listing moved.
    ::rewinddir(dir);
    std::optional<std::string> best;
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..")
            continue;
        if (best && name >= *best)
            continue;
        if (WideEqualNoCase(Utf8ToWide(name), component))
            best = std::string(name);
    }
    ::closedir(dir);
    if (!best)
        return std::nullopt;
    match.name = std::move(*best);
    if (::fstatat(folder, match.name.c_str(), &match.info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return match;
}

detail::UniqueFd OpenRoot() {
    return detail::UniqueFd(::open(rootFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Cleared when the host refuses openat2, so that it is not asked again.
std::atomic<bool> exactOpenWorks{true};

// Opens parts[0, count) as spelled with flags, in one call that stays beneath root and refuses
// every link on the way, as the walk name by name does. An empty result says nothing about why:
// a name spelled in another case, a link or a missing name is left to the walk, which matches
// names without regard to case and sets the error.
detail::UniqueFd OpenExactly(int root, const std::vector<WideView>& parts, std::size_t count,
                             int flags, std::string& relative) {
    if (count == 0 || !exactOpenWorks.load(std::memory_order_relaxed))
        return {};
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            relative += '/';
        relative += WideToUtf8(parts[i]);
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM))
        exactOpenWorks.store(false, std::memory_order_relaxed);
    return detail::UniqueFd(fd < 0 ? -1 : static_cast<int>(fd));
}

// Walks the folders of parts[0, count) from the root. Sets the last error on failure.
std::optional<detail::UniqueFd> WalkFolders(const std::vector<WideView>& parts, std::size_t count,
                                            std::filesystem::path* hostPath) {
    detail::UniqueFd folder = OpenRoot();
    if (!folder.IsOpen()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    if (hostPath)
        *hostPath = rootFolder;
    std::string relative;
    if (detail::UniqueFd exact =
            OpenExactly(folder.Get(), parts, count, O_RDONLY | O_DIRECTORY, relative);
        exact.IsOpen()) {
        if (hostPath)
            *hostPath /= relative;
        return exact;
    }
    for (std::size_t i = 0; i < count; ++i) {
        auto match = FindInFolder(folder.Get(), parts[i]);
        if (match && S_ISLNK(match->info.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return std::nullopt;
        }
        if (!match || !S_ISDIR(match->info.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        // O_NOFOLLOW catches a folder swapped for a link after it was looked at.
        detail::UniqueFd next(::openat(folder.Get(), match->name.c_str(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen()) {
            SetLastError(errno == ELOOP ? ERROR_ACCESS_DENIED
                                        : detail::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
            return std::nullopt;
        }
        folder = std::move(next);
        if (hostPath)
            *hostPath /= match->name;
    }
    return folder;
}

} // namespace

void SetRoot(const std::filesystem::path& hostFolder) {
    std::error_code ignored;
    rootFolder = std::filesystem::absolute(hostFolder, ignored);
    if (rootFolder.empty())
        rootFolder = hostFolder;
    temporaryFolder.clear();
}

const std::filesystem::path& Root() {
    return rootFolder;
}

void SetTemporaryFolder(const std::filesystem::path& hostFolder) {
    std::error_code ignored;
    temporaryFolder = std::filesystem::absolute(hostFolder, ignored);
    if (temporaryFolder.empty())
        temporaryFolder = hostFolder;
}

const std::filesystem::path& TemporaryFolder() {
    return temporaryFolder;
}

std::optional<std::filesystem::path> ResolvePath(WideView devicePath) {
    auto entry = detail::ResolveEntry(devicePath);
    if (!entry)
        return std::nullopt;
    return std::move(entry->hostPath);
}

std::optional<FileIdentity> IdentityOf(WideView devicePath) {
    auto entry = detail::ResolveEntry(devicePath);
    if (!entry)
        return std::nullopt;
    if (!entry->Exists()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(entry->info->st_dev),
                        static_cast<std::uint64_t>(entry->info->st_ino)};
}

namespace detail {

void UniqueFd::Reset() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::optional<Entry> ResolveEntry(WideView devicePath) {
    auto parts = SplitDevicePath(devicePath);
    if (!parts)
        return std::nullopt;
    Entry entry;
    const std::size_t folders = parts->empty() ? 0 : parts->size() - 1;
    auto folder = WalkFolders(*parts, folders, &entry.hostPath);
    if (!folder)
        return std::nullopt;
    entry.folder = std::move(*folder);
    if (parts->empty()) {
        struct stat info;
        if (::fstat(entry.folder.Get(), &info) != 0) {
            SetLastError(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
            return std::nullopt;
        }
        entry.info = info;
        return entry;
    }
    entry.requestedName = WideToUtf8(parts->back());
    auto match = FindInFolder(entry.folder.Get(), parts->back());
    if (match && S_ISLNK(match->info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    if (match) {
        entry.name = std::move(match->name);
        entry.info = match->info;
    } else {
        entry.name = entry.requestedName;
    }
    entry.hostPath /= entry.name;
    return entry;
}

UniqueFd OpenExactPath(WideView devicePath, int flags) {
    auto parts = SplitDevicePath(devicePath);
    if (!parts)
        return {};
    UniqueFd root = OpenRoot();
    if (!root.IsOpen())
        return {};
    std::string relative;
    return OpenExactly(root.Get(), *parts, parts->size(), flags, relative);
}

std::optional<UniqueFd> OpenFolder(WideView devicePath) {
    auto parts = SplitDevicePath(devicePath);
    if (!parts)
        return std::nullopt;
    return WalkFolders(*parts, parts->size(), nullptr);
}

bool IsDeviceName(std::string_view hostName) {
    return DeviceNameOf(hostName).has_value();
}

std::optional<WideStr> DeviceNameOf(std::string_view hostName) {
    // Plain ASCII, which nearly every name is, converts unit for unit and back unchanged.
    const bool ascii = std::all_of(hostName.begin(), hostName.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    WideStr wide = ascii ? WideStr(hostName.begin(), hostName.end()) : Utf8ToWide(hostName);
    if (std::any_of(wide.begin(), wide.end(), IsForbiddenInName))
        return std::nullopt;
    if (!ascii && WideToUtf8(wide) != hostName)
        return std::nullopt;
    return wide;
}

DWORD AttributesOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return IsReadOnly(info) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_ARCHIVE;
}

DWORD ErrorFromErrno(int error, DWORD notFound) {
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return notFound;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

} // namespace detail
} // namespace storage
