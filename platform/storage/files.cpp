// File handles: CreateFileW and the calls on an open file, over host descriptors.
#include "platform/storage/host_fs.h"

#include "platform/kernel/host_io.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace storage::detail {

// Gives an open descriptor on a regular file, or nothing with the last error set. After the quick
// read-only attempt, the name is resolved to a folder and an entry, the refusals are checked in a
// fixed order, and only then does the host open run, so a refused call neither creates nor
// truncates a file.
std::optional<UniqueFd> OpenFile(WideView devicePath, bool read, bool write, DWORD disposition,
                                 bool append) {
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    // Reading a file the caller spells as the host does is the common case, and takes one host
    // call; anything else (another case, a link, a folder, a missing name) goes the long way
    // below, which tells why it fails.
    if (read && !write && disposition == OPEN_EXISTING && !append) {
        UniqueFd fd = OpenExactPath(devicePath, O_RDONLY | O_NONBLOCK);
        struct stat info;
        // Anything but a regular file falls through, and the descriptor closes at the end of this
        // block. A success here leaves the last error as it was.
        if (fd.IsOpen() && ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode)) {
            ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
    }
    auto entry = ResolveEntry(devicePath);
    if (!entry)
        return std::nullopt;
    // This comes before the disposition checks, so CREATE_NEW on the name of an existing folder
    // gives ERROR_ACCESS_DENIED, not ERROR_FILE_EXISTS.
    if (entry->IsRoot() || (entry->Exists() && !entry->IsFile())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    const bool existed = entry->Exists();
    if (existed && disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return std::nullopt;
    }
    // Truncating changes the file even when no write access was asked for, so CREATE_ALWAYS with
    // GENERIC_READ alone is refused on a read-only file too.
    if (existed && (write || truncates) && IsReadOnly(*entry->info)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    if (!existed && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }

    // Non-blocking until the type is known, so that a fifo in the folder cannot hang the open.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // Truncating needs a descriptor open for writing. CREATE_ALWAYS with read access alone
    // therefore opens O_RDWR, and FileObject's canWrite_ still keeps WriteFile out.
    if (read && write)
        flags |= O_RDWR;
    else if (write || truncates)
        flags |= write ? O_WRONLY : O_RDWR;
    else
        flags |= O_RDONLY;
    // The entry may have changed since it was resolved. O_EXCL lets the host decide in one step,
    // and its EEXIST is turned into ERROR_FILE_EXISTS below.
    if (disposition == CREATE_NEW)
        flags |= O_CREAT | O_EXCL;
    else if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
        flags |= O_CREAT;
    if (truncates)
        flags |= O_TRUNC;
    // With O_APPEND the host puts each write at the end of the file, wherever the file position
    // stands.
    if (append)
        flags |= O_APPEND;

    // Opening relative to the folder descriptor keeps to the folder that was resolved, even if its
    // path has since been renamed.
    UniqueFd fd(::openat(entry->folder.Get(), entry->name.c_str(), flags, 0666));
    if (!fd.IsOpen()) {
        // A copy is taken at once, since later calls may change errno. ELOOP is what O_NOFOLLOW
        // gives for a symbolic link in the last place.
        const int error = errno;
        if (error == EEXIST && disposition == CREATE_NEW)
            SetLastError(ERROR_FILE_EXISTS);
        else
            SetLastError(error == ELOOP ? ERROR_ACCESS_DENIED : ErrorFromErrno(error));
        return std::nullopt;
    }
    struct stat info;
    // The type is checked again on the descriptor itself, because the name may lead to something
    // else than it did when it was resolved.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    // These two dispositions succeed either way, so the last error tells the caller which
    // happened: OPEN_ALWAYS gives ERROR_ALREADY_EXISTS for a file that was there and ERROR_SUCCESS
    // for a new one.
    if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return fd;
}

// Opens the folder for temporary files, making it (for its owner only) when it is missing. Only
// the last folder of the path is made. A closed descriptor means there is none to use; no last
// error is set, as TemporaryPlaceFor then falls back to the target's own folder.
UniqueFd OpenTemporaryFolder() {
    const std::filesystem::path& path = TemporaryFolder();
    if (path.empty())
        return {};
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd folder(::open(path.c_str(), kFlags));
    if (!folder.IsOpen() && errno == ENOENT && ::mkdir(path.c_str(), 0700) == 0)
        folder = UniqueFd(::open(path.c_str(), kFlags));
    return folder;
}

// Device and inode together identify a folder, however its path is spelled. A failed fstat counts
// as different.
bool SameFolder(int first, int second) {
    struct stat a {};
    struct stat b {};
    return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

namespace {

// Whether a rename can move a file between the two folders: they are on the same mount. A host
// that cannot tell mounts apart is asked for the file system instead.
bool OnOneMount(int first, int second) {
    struct statx a {};
    struct statx b {};
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself. A failure answers false,
    // which only costs the use of the shared temporary folder.
    if (::statx(first, "", AT_EMPTY_PATH, STATX_MNT_ID, &a) != 0 ||
        ::statx(second, "", AT_EMPTY_PATH, STATX_MNT_ID, &b) != 0)
        return false;
    // The mask says which fields the host really filled in. Mount numbers are the better test,
    // since a rename between two mounts of one file system fails as well.
    if ((a.stx_mask & b.stx_mask & STATX_MNT_ID) != 0)
        return a.stx_mnt_id == b.stx_mnt_id;
    return a.stx_dev_major == b.stx_dev_major && a.stx_dev_minor == b.stx_dev_minor;
}

} // namespace

// Chooses where a file that will replace target is first written: the temporary folder when a
// rename from there can reach the target, else the target's own folder. The result owns its folder
// descriptor.
std::optional<TemporaryPlace> TemporaryPlaceFor(const Entry& target) {
    if (UniqueFd folder = OpenTemporaryFolder();
        folder.IsOpen() && OnOneMount(folder.Get(), target.folder.Get()))
        return TemporaryPlace{std::move(folder), kernel::host_io::TemporaryName()};
    // The colon is a character no device name holds, so that no listing or path of the device
    // ever reaches the file.
    UniqueFd beside(::fcntl(target.folder.Get(), F_DUPFD_CLOEXEC, 0));
    // The folder descriptor is duplicated because both target and the returned place own one.
    if (!beside.IsOpen()) {
        SetLastError(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
        return std::nullopt;
    }
    // The first four characters of the generated name give way to "~tmp:", so that name must have
    // at least four.
    return TemporaryPlace{std::move(beside), "~tmp:" + kernel::host_io::TemporaryName().substr(4)};
}

// Creates a new, empty file for target's future content and returns it with its place, which the
// caller needs to rename or remove it. O_EXCL ensures that an existing file is never taken over.
std::optional<std::pair<UniqueFd, TemporaryPlace>> CreateTemporary(const Entry& target) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto place = TemporaryPlaceFor(target);
        if (!place)
            return std::nullopt;
        UniqueFd fd(::openat(place->folder.Get(), place->name.c_str(),
                             O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (fd.IsOpen())
            return std::make_pair(std::move(fd), std::move(*place));
        // Only a name clash is worth another try, with a newly generated name; 16 clashes in a row
        // end in failure.
        if (errno != EEXIST)
            break;
    }
    SetLastError(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
    return std::nullopt;
}

namespace {

// Writes as much as the host takes; the count written, and errno of the failure if any.
std::size_t WriteSome(int fd, const void* data, std::size_t size, int* error) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    *error = 0;
    // The host may take less than was offered, so the rest is offered again. If it takes 4 of 10
    // bytes and then reports ENOSPC, the result is 4 with that error. A size of 0 makes no host
    // call.
    while (done < size) {
        const ssize_t n = kernel::host_io::Write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a full disk; otherwise the loop would never end.
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

// True only when every byte was written. After a failure, the bytes already taken stay in the
// file.
bool WriteAll(int fd, const void* data, std::size_t size) {
    int error = 0;
    WriteSome(fd, data, size, &error);
    if (error == 0)
        return true;
    SetLastError(error == EIO ? ERROR_WRITE_FAULT : ErrorFromErrno(error));
    return false;
}

} // namespace storage::detail

namespace {

using storage::detail::UniqueFd;

// What a file handle stands for. The file position is kept by the host descriptor, not here.
class FileObject final : public kernel::KernelObject {
public:
    FileObject(UniqueFd fd, bool canRead, bool canWrite)
        : KernelObject(kernel::ObjectType::File), fd_(std::move(fd)), canRead_(canRead),
          canWrite_(canWrite) {}

    int Fd() const { return fd_.Get(); }
    bool CanRead() const { return canRead_; }
    bool CanWrite() const { return canWrite_; }

private:
    UniqueFd fd_;
    // The access the caller asked for, which can be narrower than what the descriptor allows, so
    // the calls below must test these flags.
    bool canRead_;
    bool canWrite_;
};

// The shared pointer keeps the file open for the length of a call, even if another thread closes
// the handle meanwhile.
std::shared_ptr<FileObject> LookUpFile(HANDLE handle) {
    auto file = kernel::LookUpHandleAs<FileObject>(handle, kernel::ObjectType::File);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

} // namespace

// Failure is INVALID_HANDLE_VALUE, not null. Share mode, attributes, flags and template are
// ignored. Access with neither GENERIC_READ nor GENERIC_WRITE still opens the file, but the handle
// can then neither read nor write.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*attributes*/, DWORD disposition, DWORD /*flags*/,
                   HANDLE /*templateFile*/) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = (access & GENERIC_READ) != 0;
    const bool write = (access & GENERIC_WRITE) != 0;
    // The open's own last error (ERROR_ALREADY_EXISTS) must survive AddHandle.
    auto fd = storage::detail::OpenFile(path, read, write, disposition, false);
    if (!fd)
        return INVALID_HANDLE_VALUE;
    const DWORD error = GetLastError();
    HANDLE handle = kernel::AddHandle(std::make_shared<FileObject>(std::move(*fd), read, write));
    SetLastError(error);
    return handle;
}

// Reads until the count is met or the file ends. Reaching the end is a success: with 30 bytes
// left, a request for 100 gives TRUE and 30, and the next one TRUE and 0.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID /*overlapped*/) {
    if (read)
        *read = 0;
    auto file = LookUpFile(handle);
    if (!file)
        return FALSE;
    if (!file->CanRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (toRead > 0 && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < toRead) {
        const ssize_t n = ::read(file->Fd(), bytes + done, toRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Bytes read before the error are in the buffer and the position has moved past them,
            // so they are reported.
            if (read)
                *read = done;
            SetLastError(errno == EIO ? ERROR_READ_FAULT : storage::detail::ErrorFromErrno(errno));
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (read)
        *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, DWORD* written,
               LPVOID /*overlapped*/) {
    if (written)
        *written = 0;
    auto file = LookUpFile(handle);
    if (!file)
        return FALSE;
    if (!file->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (toWrite > 0 && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int error = 0;
    const std::size_t done = storage::detail::WriteSome(file->Fd(), buffer, toWrite, &error);
    // Set on failure too, so the caller learns how much of the data reached the file.
    if (written)
        *written = static_cast<DWORD>(done);
    if (error != 0) {
        SetLastError(error == EIO ? ERROR_WRITE_FAULT : storage::detail::ErrorFromErrno(error));
        return FALSE;
    }
    return TRUE;
}

// Moves the file position and returns its low 32 bits. The target is worked out and checked first,
// so a refused move leaves the position alone. A position past the end is allowed and does not by
// itself lengthen the file.
DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    auto file = LookUpFile(handle);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    std::int64_t offset = distance;
    if (distanceHigh) {
        // With a high part, distance is the unsigned low half of a 64-bit number. High 0 with
        // distance -1 means 4294967295, while high -1 with distance -10 means -10.
        const std::uint64_t bits =
            (static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
            static_cast<DWORD>(distance);
        offset = static_cast<std::int64_t>(bits);
    }
    std::int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(file->Fd(), 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat info;
        base = ::fstat(file->Fd(), &info) == 0 ? info.st_size : -1;
    } else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) {
        SetLastError(storage::detail::ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the position must fit the 32-bit result.
    const std::int64_t target = base + offset;
    // The 32-bit limit stops one short of 0xFFFFFFFF, because that value is
    // INVALID_SET_FILE_POINTER.
    const std::int64_t limit = distanceHigh ? INT64_MAX / 2 : std::int64_t{0xFFFFFFFE};
    if (offset > limit || target < 0 || target > limit) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(file->Fd(), target, SEEK_SET) < 0) {
        SetLastError(storage::detail::ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
    // With a high part, a valid low half can equal INVALID_SET_FILE_POINTER, as for position
    // 0x1FFFFFFFF. The cleared last error is how a caller tells that from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    auto file = LookUpFile(handle);
    struct stat info;
    if (!file)
        return INVALID_FILE_SIZE;
    if (::fstat(file->Fd(), &info) != 0) {
        SetLastError(storage::detail::ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // A file of 5368709120 bytes gives high 1 and low 0x40000000. Without sizeHigh the caller sees
    // the low half alone.
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

// Makes the file end at the current position, which stays where it is. In a 40-byte file
// positioned at 100, the file grows to 100 bytes and the added 60 read as zeros.
BOOL SetEndOfFile(HANDLE handle) {
    auto file = LookUpFile(handle);
    if (!file)
        return FALSE;
    if (!file->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const off_t position = ::lseek(file->Fd(), 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->Fd(), position) != 0) {
        SetLastError(storage::detail::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = LookUpFile(handle);
    if (!file)
        return FALSE;
    // Flushing needs write access, so a handle opened for reading alone is refused.
    if (!file->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (kernel::host_io::Flush(file->Fd()) != 0) {
        SetLastError(storage::detail::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
