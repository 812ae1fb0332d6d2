// Whole-file operations on device paths: attributes, copy, move, delete, folders, atomic writes.
#include "platform/kernel/host_io.h"
#include "platform/kernel/host_threads.h"
#include "platform/kernel/journal.h"
#include "platform/storage/host_fs.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using storage::detail::Entry;
using storage::detail::ErrorFromErrno;
using storage::detail::UniqueFd;

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Renames without replacing an entry that appears meanwhile. Host file systems without the
// atomic form get a check followed by a plain rename.
bool RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    // When this returns false, errno holds the reason: EEXIST means the target name is taken.
    // Commit and MoveFileExW turn it into a device error, so nothing may overwrite errno in
    // between.
    if (kernel::host_io::RenameAt2(fromFolder, from.c_str(), toFolder, to.c_str(),
                                   RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL is also the answer to moving a folder beneath itself. The plain rename below then
    // fails with the same errno, so falling through is harmless in that case.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat info;
    // Links are not followed, so even a link that points nowhere counts as an existing entry and
    // blocks the rename.
    if (::fstatat(toFolder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return kernel::host_io::RenameAt(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

// Inode numbers are unique only within one device, so both fields must match.
bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Each Entry holds its own open descriptor of its folder, so descriptor numbers say nothing about
// sameness. A folder that cannot be examined counts as different.
bool SameFolder(const Entry& a, const Entry& b) {
    struct stat first, second;
    return ::fstat(a.folder.Get(), &first) == 0 && ::fstat(b.folder.Get(), &second) == 0 &&
           SameInode(first, second);
}

bool CopyContents(int from, int to) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // ErrorFromErrno turns EIO into ERROR_WRITE_FAULT, which would blame the wrong side of
            // the copy, so a failed read picks its own code.
            SetLastError(errno == EIO ? ERROR_READ_FAULT : ErrorFromErrno(errno));
            return false;
        }
        if (n == 0)
            return true;
        if (!storage::detail::WriteAll(to, buffer.data(), static_cast<std::size_t>(n)))
            return false;
    }
}

// Where a new file's bytes go before they replace target: a temporary in the temporary folder
// (or, where that cannot be, beside target under a name the device cannot spell), removed again
// unless Commit moved it into place.
class PendingFile {
public:
    static std::optional<PendingFile> Create(const Entry& target) {
        auto temp = storage::detail::CreateTemporary(target);
        if (!temp)
            return std::nullopt;
        return PendingFile(target, std::move(temp->first), std::move(temp->second));
    }
    PendingFile(PendingFile&& other) noexcept
        : target_(other.target_), fd_(std::move(other.fd_)), place_(std::move(other.place_)),
          committed_(other.committed_) {
        other.committed_ = true;
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile& operator=(PendingFile&&) = delete;
    ~PendingFile() {
        if (!committed_)
            ::unlinkat(place_.folder.Get(), place_.name.c_str(), 0);
    }

    int Fd() const { return fd_.Get(); }
    const storage::detail::TemporaryPlace& Place() const { return place_; }

    // The bytes reach the disk before the name does, so that a crash after the rename cannot
    // leave an empty or partial file under the target's name.
    bool Flush() {
        if (kernel::host_io::Flush(fd_.Get()) == 0)
            return true;
        SetLastError(ErrorFromErrno(errno));
        return false;
    }

    // Renames the file to its target's name: over the target when replace is set, else only
    // when no entry has that name. The folder is flushed after, unless flushFolder is off for a
    // caller that renames several files and flushes their folders once all are in place.
    bool Commit(bool replace, bool flushFolder = true) {
        const int folder = target_->folder.Get();
        const int from = place_.folder.Get();
        const bool moved = replace ? kernel::host_io::RenameAt(from, place_.name.c_str(), folder,
                                                               target_->name.c_str()) == 0
                                   : RenameNoReplace(from, place_.name, folder, target_->name);
        if (!moved) {
            SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno));
            return false;
        }
        committed_ = true;
        // The rename itself lasts only once the folder is on disk too. The file is already in
        // place either way, so a folder that cannot be flushed fails nothing.
        if (flushFolder)
            ::fsync(folder);
        return true;
    }

private:
    PendingFile(const Entry& target, UniqueFd fd, storage::detail::TemporaryPlace place)
        : target_(&target), fd_(std::move(fd)), place_(std::move(place)) {}

    const Entry* target_;
    UniqueFd fd_;
    storage::detail::TemporaryPlace place_;
    bool committed_ = false;
};

// The entry a file may be written to: not the root, a folder or a read-only file.
bool CheckWritableTarget(const Entry& target) {
    if (target.IsRoot() || (target.Exists() && !target.IsFile()))
        return Fail(ERROR_ACCESS_DENIED);
    // A rename needs write permission on the folder, not on the file it replaces, so the host
    // would not protect a read-only file here.
    if (target.Exists() && storage::detail::IsReadOnly(*target.info))
        return Fail(ERROR_ACCESS_DENIED);
    return true;
}

// A replacement set's intent: once every new file is written and flushed, and before the first
// rename, a record in the temporary folder names each temporary and the device path it replaces,
// so that a boot after a crash between two renames finishes the set instead of leaving its files
// half old, half new. The record ends with a line of its own, so that one cut short by a crash
// (written before any rename, so nothing is changed yet) is told apart and ignored.
constexpr std::string_view kIntentHeader = "replacement set\n";
constexpr std::string_view kIntentEnd = "end\n";
constexpr std::string_view kIntentSuffix = ".set";

// Writes and flushes the record in the temporary folder; its name, or nothing with the last
// error set.
std::optional<std::string> WriteIntent(int temporaryFolder,
                                       const std::vector<std::pair<std::string, WideStr>>& moves) {
    std::string text(kIntentHeader);
    for (const auto& [temporary, devicePath] : moves)
        text += temporary + "\t" + WideToUtf8(devicePath) + "\n";
    text += kIntentEnd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = kernel::host_io::TemporaryName() + std::string(kIntentSuffix);
        UniqueFd fd(::openat(temporaryFolder, name.c_str(),
                             O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.IsOpen()) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (!storage::detail::WriteAll(fd.Get(), text.data(), text.size()) ||
            kernel::host_io::Flush(fd.Get()) != 0 || ::fsync(temporaryFolder) != 0) {
            const DWORD error = GetLastError() ? GetLastError() : ErrorFromErrno(errno);
            ::unlinkat(temporaryFolder, name.c_str(), 0);
            SetLastError(error);
            return std::nullopt;
        }
        return name;
    }
    SetLastError(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
    return std::nullopt;
}

} // namespace

namespace storage::detail {

// The calls made here may disturb the last error, so callers that must return it set it again
// afterwards.
void ReportWriteFailure(WideView devicePath, DWORD error) {
    const std::string path = WideToUtf8(devicePath);
    std::fprintf(stderr, "talvo-device: cannot write %s: %s (error %u); the old file is kept\n",
                 path.c_str(), DescribeError(error), static_cast<unsigned>(error));
    journal::Write("storage.write_failed", {{"path", devicePath}, {"error", error}});
}

const char* DescribeError(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
        return "the store is full";
    case ERROR_WRITE_FAULT:
        return "the store could not be written";
    case ERROR_ACCESS_DENIED:
        return "access is denied";
    case ERROR_PATH_NOT_FOUND:
        return "the folder is missing";
    case ERROR_NOT_ENOUGH_MEMORY:
        return "not enough memory";
    default:
        return "the write failed";
    }
}

} // namespace storage::detail

namespace storage {

// An atomic write in its steps: Begin writes the bytes beside the file, Place flushes them and
// renames them over it (on any thread), End removes a temporary left over and reports a
// failure, on the caller's thread.
struct FileReplacement::State {
    // A copy, because End may report the path long after the caller's view of it has gone.
    WideStr devicePath;
    std::optional<detail::Entry> target;
    // Points into target, so it is declared after it and is destroyed first.
    std::optional<PendingFile> pending;
    // Valid only between a successful start and the first Finish. After a failed Begin it stays
    // invalid, and Finish goes straight to End.
    std::future<void> placing; // Place on a host thread, while it runs
    bool placed = false;
    // The last error lives with each thread, so the steps keep theirs here.
    DWORD error = ERROR_SUCCESS;
    // A path that names no writable file fails without a report; a failure from the temporary
    // on is reported.
    bool reported = false;
    bool ended = false;

    bool Begin(WideView path, const void* data, std::size_t size) {
        devicePath = WideStr(path);
        // Null data with size 0 is accepted and writes an empty file.
        if (!data && size > 0)
            return Failed(ERROR_INVALID_PARAMETER);
        target = detail::ResolveEntry(path);
        if (!target || !CheckWritableTarget(*target))
            return Failed(GetLastError());
        reported = true;
        if (auto created = PendingFile::Create(*target))
            pending.emplace(std::move(*created));
        if (!pending || !detail::WriteAll(pending->Fd(), data, size))
            return Failed(GetLastError());
        // The rename puts a new inode under the name, so the old file's permission bits are
        // carried over by hand. A file that did not exist keeps the temporary's mode.
        if (target->Exists())
            ::fchmod(pending->Fd(), target->info->st_mode & 07777);
        return true;
    }
    // Requires a Begin that returned true, because pending is used unchecked. The error is fetched
    // here since it belongs to the thread that ran the flush and rename.
    void Place() {
        placed = pending->Flush() && pending->Commit(true);
        if (!placed)
            error = GetLastError();
    }
    // May be called repeatedly: cleanup and the report happen once, while the result and the last
    // error are given again on each call. Must not run while Place is still working on another
    // thread.
    bool End() {
        if (!ended) {
            ended = true;
            // Destroying the PendingFile unlinks the temporary unless Commit succeeded, so the
            // folder is tidy before the failure is reported.
            pending.reset();
            if (!placed && reported)
                detail::ReportWriteFailure(devicePath, error);
        }
        if (!placed)
            SetLastError(error);
        return placed;
    }
    bool Failed(DWORD code) {
        error = code;
        return false;
    }
};

bool WriteFileAtomically(WideView devicePath, const void* data, std::size_t size) {
    FileReplacement::State state;
    if (state.Begin(devicePath, data, size))
        state.Place();
    // End runs even after a failed Begin, since it removes the temporary, reports the failure and
    // sets the last error.
    return state.End();
}

FileReplacement::FileReplacement(WideView devicePath, const void* data, std::size_t size)
    : state_(std::make_unique<State>()) {
    if (!state_->Begin(devicePath, data, size))
        return;
    // Shared with the thread, not kept in State: the waiter may wake and destroy State while
    // set_value is still returning, and the thread's copy keeps the promise alive until then.
    auto placed = std::make_shared<std::promise<void>>();
    state_->placing = placed->get_future();
    // The raw State pointer stays valid because the destructor calls Finish, which waits for the
    // promise before state_ is freed. Place must therefore be done before set_value.
    kernel::host_threads::Start([state = state_.get(), placed] {
        state->Place();
        placed->set_value();
    });
}

FileReplacement::~FileReplacement() {
    Finish();
}

bool FileReplacement::Finish() {
    // get also makes the future invalid, so a second Finish skips the wait and only repeats the
    // result. It orders the thread's writes to placed and error before End reads them.
    if (state_->placing.valid())
        state_->placing.get();
    return state_->End();
}

FileReplacementSet::FileReplacementSet() = default;

FileReplacementSet::~FileReplacementSet() = default;

bool FileReplacementSet::Add(WideView devicePath, const void* data, std::size_t size) {
    if (failed_) {
        SetLastError(error_);
        return false;
    }
    auto member = std::make_unique<FileReplacement::State>();
    if (member->Begin(devicePath, data, size)) {
        if (member->pending->Flush()) {
            members_.push_back(std::move(member));
            return true;
        }
        member->error = GetLastError();
    }
    // End removes the temporary and tells of the failure; the files written before this one are
    // dropped too, since none of them may be put in place now.
    member->End();
    Fail(member->error);
    return false;
}

bool FileReplacementSet::Commit() {
    if (failed_) {
        SetLastError(error_);
        return false;
    }
    // Until the last rename is done, each file replaced before it keeps its old contents under a
    // second name, so that a rename that fails can put them back.
    std::vector<std::optional<detail::TemporaryPlace>> kept(members_.size());
    const auto dropKept = [&] {
        for (auto& place : kept)
            if (place)
                ::unlinkat(place->folder.Get(), place->name.c_str(), 0);
    };
    // With every temporary in the temporary folder, a crash between the renames is finished at
    // the next boot from the intent record (FinishInterruptedReplacements). Temporaries beside
    // their files (another mount) go without one, as a single replacement there does.
    UniqueFd temporaryFolder;
    std::optional<std::string> intent;
    if (members_.size() > 1) {
        temporaryFolder = detail::OpenTemporaryFolder();
        bool allThere = temporaryFolder.IsOpen();
        std::vector<std::pair<std::string, WideStr>> moves;
        for (const auto& member : members_) {
            const detail::TemporaryPlace& place = member->pending->Place();
            allThere = allThere && detail::SameFolder(place.folder.Get(), temporaryFolder.Get());
            moves.emplace_back(place.name, member->devicePath);
        }
        if (allThere) {
            intent = WriteIntent(temporaryFolder.Get(), moves);
            if (!intent)
                return FailMember(0, GetLastError());
        }
    }
    const auto dropIntent = [&] {
        if (intent)
            ::unlinkat(temporaryFolder.Get(), intent->c_str(), 0);
    };
    for (std::size_t i = 0; i + 1 < members_.size(); ++i) {
        const detail::Entry& target = *members_[i]->target;
        if (!target.Exists())
            continue;
        auto place = detail::TemporaryPlaceFor(target);
        if (!place || ::linkat(target.folder.Get(), target.name.c_str(), place->folder.Get(),
                               place->name.c_str(), 0) != 0) {
            const DWORD error = place ? ErrorFromErrno(errno) : GetLastError();
            dropKept();
            return FailMember(i, error);
        }
        kept[i] = std::move(place);
    }
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (members_[i]->pending->Commit(true, false))
            continue;
        const DWORD error = GetLastError();
        // The set is given up, not finished: no boot may put the rest in place.
        dropIntent();
        for (std::size_t j = 0; j < i; ++j) {
            const detail::Entry& target = *members_[j]->target;
            if (!kept[j])
                ::unlinkat(target.folder.Get(), target.name.c_str(), 0);
            else if (kernel::host_io::RenameAt(kept[j]->folder.Get(), kept[j]->name.c_str(),
                                               target.folder.Get(), target.name.c_str()) == 0)
                kept[j].reset();
        }
        dropKept();
        return FailMember(i, error);
    }
    dropKept();
    for (const auto& member : members_) {
        ::fsync(member->target->folder.Get());
        member->placed = true;
        member->End();
    }
    // Every file is in place and on disk: the intent is done.
    dropIntent();
    members_.clear();
    return true;
}

int FinishInterruptedReplacements() {
    UniqueFd folder = detail::OpenTemporaryFolder();
    if (!folder.IsOpen())
        return 0;
    std::vector<std::string> records;
    {
        UniqueFd listing(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        DIR* entries = listing.IsOpen() ? ::fdopendir(listing.Release()) : nullptr;
        if (!entries)
            return 0;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            if (name.size() > kIntentSuffix.size() && name.ends_with(kIntentSuffix))
                records.emplace_back(name);
        }
        ::closedir(entries);
    }
    int finished = 0;
    for (const std::string& record : records) {
        std::string text;
        {
            UniqueFd fd(::openat(folder.Get(), record.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
            char buffer[4096];
            for (ssize_t n; fd.IsOpen() && (n = ::read(fd.Get(), buffer, sizeof buffer)) > 0;) {
                text.append(buffer, static_cast<std::size_t>(n));
                if (text.size() > (1 << 20))
                    break;
            }
        }
        // A record cut short was written before any rename: there is nothing to finish.
        if (text.starts_with(kIntentHeader) && text.ends_with(kIntentEnd)) {
            std::string_view lines(text);
            lines.remove_prefix(kIntentHeader.size());
            lines.remove_suffix(kIntentEnd.size());
            while (!lines.empty()) {
                const std::size_t end = lines.find('\n');
                const std::string_view line = lines.substr(0, end);
                lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
                const std::size_t tab = line.find('\t');
                if (tab == std::string_view::npos)
                    continue;
                const std::string temporary(line.substr(0, tab));
                // A temporary that is gone was renamed before the crash.
                struct stat info;
                if (::fstatat(folder.Get(), temporary.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                    !S_ISREG(info.st_mode))
                    continue;
                const auto target = detail::ResolveEntry(Utf8ToWide(line.substr(tab + 1)));
                if (!target || target->IsFolder())
                    continue;
                if (kernel::host_io::RenameAt(folder.Get(), temporary.c_str(), target->folder.Get(),
                                              target->name.c_str()) == 0) {
                    ::fsync(target->folder.Get());
                    ++finished;
                }
            }
        }
        ::unlinkat(folder.Get(), record.c_str(), 0);
    }
    return finished;
}

bool FileReplacementSet::FailMember(std::size_t index, DWORD error) {
    members_[index]->error = error;
    members_[index]->End();
    return Fail(error);
}

bool FileReplacementSet::Fail(DWORD error) {
    members_.clear();
    failed_ = true;
    error_ = error;
    SetLastError(error);
    return false;
}

std::optional<std::string> ReadWholeFile(WideView devicePath, std::size_t limit) {
    auto fd = detail::OpenFile(devicePath, true, false, OPEN_EXISTING, false);
    if (!fd)
        return std::nullopt;
    struct stat info;
    if (::fstat(fd->Get(), &info) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return std::nullopt;
    }
    // The file may grow while it is read, so the limit is checked on what arrives too.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        // A full buffer does not prove the end of the file; only a read of 0 does. A 10-byte file
        // fills its 10 bytes, the buffer grows to 4106, the next read returns 0, and the result is
        // cut back to 10.
        if (done == bytes.size()) {
            if (bytes.size() > limit) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return std::nullopt;
            }
            bytes.resize(bytes.size() + 4096);
        }
        const ssize_t n = ::read(fd->Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetLastError(errno == EIO ? ERROR_READ_FAULT : ErrorFromErrno(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // The last growth can overshoot the limit without filling the buffer. With a limit of 10, a
    // file that grew from 10 to 12 bytes ends with done at 12 and is refused here.
    if (done > limit) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return std::nullopt;
    }
    bytes.resize(done);
    return bytes;
}

} // namespace storage

DWORD GetFileAttributesW(LPCWSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    auto entry = storage::detail::ResolveEntry(path);
    if (!entry)
        return INVALID_FILE_ATTRIBUTES;
    // ResolveEntry succeeds when only the last name is missing, so existence needs its own test.
    if (!entry->Exists()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return storage::detail::AttributesOf(*entry->info);
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
    if (!from || !to)
        return Fail(ERROR_INVALID_PARAMETER);
    auto source = storage::detail::ResolveEntry(from);
    if (!source)
        return FALSE;
    if (!source->Exists())
        return Fail(ERROR_FILE_NOT_FOUND);
    if (!source->IsFile())
        return Fail(ERROR_ACCESS_DENIED);
    auto target = storage::detail::ResolveEntry(to);
    if (!target)
        return FALSE;
    // Tested before CheckWritableTarget, so that an existing read-only target gives
    // ERROR_FILE_EXISTS when the caller asked not to overwrite.
    if (target->IsFile() && failIfExists)
        return Fail(ERROR_FILE_EXISTS);
    if (!CheckWritableTarget(*target))
        return FALSE;

    // The entry may have changed since it was resolved. O_NOFOLLOW refuses a link put in its
    // place, and O_NONBLOCK keeps the open from hanging on a pipe until the type check below
    // rejects it.
    UniqueFd in(::openat(source->folder.Get(), source->name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (!in.IsOpen())
        return Fail(errno == ELOOP ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
    if (::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    ::fcntl(in.Get(), F_SETFL, ::fcntl(in.Get(), F_GETFL) & ~O_NONBLOCK);

    auto pending = PendingFile::Create(*target);
    // Setting the mode before the bytes works even for a read-only source, because permissions are
    // checked at open and this descriptor is already open. The mask drops the set-id and sticky
    // bits.
    if (pending)
        ::fchmod(pending->Fd(), info.st_mode & 0777);
    // The chain stops at the first failure, whose last error is read below. With failIfExists,
    // Commit refuses to replace, which covers a target that appeared after the earlier check.
    const bool copied = pending && CopyContents(in.Get(), pending->Fd()) && pending->Flush() &&
                        pending->Commit(!failIfExists);
    if (!copied) {
        // A copy refused because the target appeared meanwhile is the caller's answer, not a
        // failure of the store.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS)
            storage::detail::ReportWriteFailure(to, error);
        SetLastError(error);
        return FALSE;
    }
    journal::Write("file.copy", {{"from", from}, {"to", to}});
    return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
    return MoveFileExW(from, to, 0);
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (!from || !to)
        return Fail(ERROR_INVALID_PARAMETER);
    auto source = storage::detail::ResolveEntry(from);
    if (!source)
        return FALSE;
    if (!source->Exists())
        return Fail(ERROR_FILE_NOT_FOUND);
    if (source->IsRoot())
        return Fail(ERROR_ACCESS_DENIED);
    auto target = storage::detail::ResolveEntry(to);
    if (!target)
        return FALSE;
    if (target->IsRoot())
        return Fail(ERROR_ACCESS_DENIED);

    const int fromFolder = source->folder.Get();
    const int toFolder = target->folder.Get();
    bool moved = false;
    if (!target->Exists()) {
        moved = RenameNoReplace(fromFolder, source->name, toFolder, target->name);
    } else if (target->name == source->name && SameInode(*target->info, *source->info) &&
               SameFolder(*source, *target)) {
        // The target is the source spelled in another case: the move renames it to that case.
        if (target->requestedName == source->name)
            return TRUE;
        // For a move of a.txt to A.TXT, both paths resolve to a.txt, and only requestedName still
        // holds A.TXT. Renaming to target->name would change nothing.
        moved = RenameNoReplace(fromFolder, source->name, toFolder, target->requestedName);
    } else {
        if (!(flags & MOVEFILE_REPLACE_EXISTING))
            return Fail(ERROR_ALREADY_EXISTS);
        // Only a file may replace a file, and the read-only test is needed because the host's
        // rename ignores the replaced file's own mode.
        if (!target->IsFile() || source->IsFolder() || storage::detail::IsReadOnly(*target->info))
            return Fail(ERROR_ACCESS_DENIED);
        moved = kernel::host_io::RenameAt(fromFolder, source->name.c_str(), toFolder,
                                          target->name.c_str()) == 0;
    }
    if (!moved)
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    auto entry = storage::detail::ResolveEntry(path);
    if (!entry)
        return FALSE;
    if (!entry->Exists())
        return Fail(ERROR_FILE_NOT_FOUND);
    // Unlinking depends on the folder's permissions, so a read-only file has to be refused here.
    if (!entry->IsFile() || storage::detail::IsReadOnly(*entry->info))
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlinkat(entry->folder.Get(), entry->name.c_str(), 0) != 0)
        return Fail(ErrorFromErrno(errno));
    journal::Write("file.delete", {{"path", path}});
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES /*attributes*/) {
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    auto entry = storage::detail::ResolveEntry(path);
    if (!entry)
        return FALSE;
    // Matching ignores case, so a folder differing only in case is refused as well, and so is the
    // root. Missing parents are not created: ResolveEntry has already failed for them.
    if (entry->Exists())
        return Fail(ERROR_ALREADY_EXISTS);
    if (::mkdirat(entry->folder.Get(), entry->name.c_str(), 0777) != 0)
        return Fail(ErrorFromErrno(errno, ERROR_PATH_NOT_FOUND));
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    if (!path)
        return Fail(ERROR_INVALID_PARAMETER);
    auto entry = storage::detail::ResolveEntry(path);
    if (!entry)
        return FALSE;
    if (!entry->Exists())
        return Fail(ERROR_FILE_NOT_FOUND);
    if (entry->IsRoot() || !entry->IsFolder())
        return Fail(ERROR_ACCESS_DENIED);
    // POSIX allows either EEXIST or ENOTEMPTY for a folder with contents. ErrorFromErrno handles
    // ENOTEMPTY but would turn EEXIST into ERROR_ALREADY_EXISTS.
    if (::unlinkat(entry->folder.Get(), entry->name.c_str(), AT_REMOVEDIR) != 0)
        return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
    return TRUE;
}
