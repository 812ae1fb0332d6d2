// Folder searches: FindFirstFileW and FindNextFileW over one listing taken when the search starts.
#include "platform/storage/host_fs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

struct Found {
    WideStr name;
    WideStr folded; // the name in lower case, the sort key
    struct stat info;
};

void FillData(const WideStr& name, const struct stat& info, WIN32_FIND_DATAW* data);

class FindObject final : public kernel::KernelObject {
public:
    explicit FindObject(std::vector<Found> results)
        : KernelObject(kernel::ObjectType::Find), results_(std::move(results)) {}

    // The next result, or false at the end.
    bool Next(WIN32_FIND_DATAW* data) {
        std::lock_guard guard(lock_);
        if (next_ >= results_.size())
            return false;
        const Found& found = results_[next_++];
        FillData(found.name, found.info, data);
        return true;
    }

private:
    std::mutex lock_;
    // The results in order; each becomes a WIN32_FIND_DATAW only when it is asked for, since a
    // folder of thousands of files would otherwise take megabytes at once.
    std::vector<Found> results_;
    std::size_t next_ = 0;
};

WideStr Folded(WideView text) {
    WideStr folded(text);
    for (WCHAR& c : folded)
        c = WideToLower(c);
    return folded;
}

// Matches "*" (any run) and "?" (any one unit) against a name, both already folded. Only the
// latest star is ever backtracked to, so a match takes at most pattern x name steps.
bool MatchesPattern(WideView pattern, WideView name) {
    std::size_t p = 0, n = 0;
    std::size_t star = WideView::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != WideView::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// FILETIME counts 100-nanosecond steps since 1601; the host's clock counts from 1970.
FILETIME ToFileTime(const struct timespec& time) {
    constexpr std::int64_t kEpochDifference = 11644473600LL;
    const std::int64_t ticks =
        (static_cast<std::int64_t>(time.tv_sec) + kEpochDifference) * 10000000LL +
        time.tv_nsec / 100;
    const auto bits = static_cast<std::uint64_t>(std::max<std::int64_t>(ticks, 0));
    return FILETIME{static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

void FillData(const WideStr& name, const struct stat& info, WIN32_FIND_DATAW* data) {
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = storage::detail::AttributesOf(info);
    data->ftCreationTime = ToFileTime(info.st_mtim);
    data->ftLastAccessTime = ToFileTime(info.st_atim);
    data->ftLastWriteTime = ToFileTime(info.st_mtim);
    if (S_ISREG(info.st_mode)) {
        const auto size = static_cast<std::uint64_t>(info.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
    }
    WideCopy(data->cFileName, MAX_PATH, name);
}

// The entries of folder whose names match the folded pattern, in the order of their folded
// names. Links, special files and names the device cannot spell are left out.
std::vector<Found> ListMatches(int folder, WideView pattern) {
    std::vector<Found> found;
    const int listing = ::dup(folder);
    if (listing < 0)
        return {};
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return {};
    }
    // "*" matches every name; a folder of thousands of files need not be matched name by name.
    const bool everything = pattern == u"*";
    // The duplicate shares the folder's read position, which an earlier listing may have moved.
    ::rewinddir(dir);
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view hostName = item->d_name;
        if (hostName == "." || hostName == "..")
            continue;
        std::optional<WideStr> name = storage::detail::DeviceNameOf(hostName);
        if (!name)
            continue;
        WideStr folded = Folded(*name);
        if (!everything && !MatchesPattern(pattern, folded))
            continue;
        struct stat info;
        if (::fstatat(folder, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            continue;
        found.push_back(Found{std::move(*name), std::move(folded), info});
    }
    ::closedir(dir);
    // The order is settled on small keys, so that no entry is moved while sorting.
    struct Key {
        WideView folded;
        std::uint32_t index;
    };
    std::vector<Key> order;
    order.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        order.push_back(Key{found[i].folded, static_cast<std::uint32_t>(i)});
    std::sort(order.begin(), order.end(), [&found](const Key& a, const Key& b) {
        if (const int difference = a.folded.compare(b.folded); difference != 0)
            return difference < 0;
        return found[a.index].name < found[b.index].name;
    });
    std::vector<Found> sorted;
    sorted.reserve(found.size());
    for (const Key& key : order)
        sorted.push_back(Found{std::move(found[key.index].name), WideStr(), found[key.index].info});
    return sorted;
}

} // namespace

namespace storage {

std::optional<std::vector<FolderFile>>
ReadFolderFiles(WideView folderPath, std::size_t limit,
                const std::function<bool(WideView name)>& wanted) {
    auto folder = detail::OpenFolder(folderPath);
    if (!folder)
        return std::nullopt;
    const int listing = ::dup(folder->Get());
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        SetLastError(detail::ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
        return std::nullopt;
    }
    // The duplicate shares the folder's read position, which an earlier listing may have moved.
    ::rewinddir(dir);
    std::vector<FolderFile> entries;
    std::string buffer(limit + 1, '\0');
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view hostName = item->d_name;
        if (hostName == "." || hostName == "..")
            continue;
        std::optional<WideStr> name = detail::DeviceNameOf(hostName);
        if (!name)
            continue;
        // The listing's type spares a look at each entry; a host file system that gives none
        // has the entry looked at, without following a link.
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(folder->Get(), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_LNK;
        }
        if (type != DT_DIR && type != DT_REG)
            continue;
        FolderFile entry{std::move(*name), type == DT_DIR, std::nullopt};
        if (!entry.isFolder && wanted && wanted(entry.name)) {
            // O_NOFOLLOW refuses a link put in the file's place since the listing, and
            // O_NONBLOCK keeps a special file put there from holding the open; a folder put
            // there fails the read. None of them gives bytes.
            const detail::UniqueFd file(::openat(folder->Get(), item->d_name,
                                                 O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
            if (file.IsOpen()) {
                const ssize_t read = ::read(file.Get(), buffer.data(), buffer.size());
                if (read >= 0 && static_cast<std::size_t>(read) <= limit)
                    entry.bytes.emplace(buffer.data(), static_cast<std::size_t>(read));
            }
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

} // namespace storage

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const WideView full(pattern);
    if (full.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    const std::size_t cut = full.find_last_of(u"\\/");
    const WideView folderPart = cut == WideView::npos ? WideView() : full.substr(0, cut);
    WideView namePart = cut == WideView::npos ? full : full.substr(cut + 1);
    const bool forbidden = std::any_of(namePart.begin(), namePart.end(), [](WCHAR c) {
        return storage::detail::IsForbiddenInName(c) && !storage::detail::IsWildcard(c);
    });
    if (forbidden) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    auto folder = storage::detail::OpenFolder(folderPart);
    if (!folder)
        return INVALID_HANDLE_VALUE;
    // "*.*" stands for every name, those without a dot included.
    if (namePart == u"*.*")
        namePart = u"*";
    std::vector<Found> results =
        namePart.empty() ? std::vector<Found>() : ListMatches(folder->Get(), Folded(namePart));
    if (results.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<FindObject>(std::move(results));
    search->Next(data);
    return kernel::AddHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    auto search = kernel::LookUpHandleAs<FindObject>(find, kernel::ObjectType::Find);
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!search->Next(data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!kernel::LookUpHandleAs<FindObject>(find, kernel::ObjectType::Find) ||
        !kernel::RemoveHandle(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
