// The Win32-style registry calls over the tree in memory, and keeping the registry file current.
#include "platform/registry/registry.h"

#include "platform/kernel/host_io.h"
#include "platform/kernel/journal.h"
#include "platform/registry/registry_data.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace {

using registry::RegistryData;
using registry::RegistryKey;
using registry::RegistryValue;
using registry::Root;
using KeyPtr = std::shared_ptr<RegistryKey>;

// Handles are numbered upwards from here, so the first key opened gets 0x10000 and the next
// 0x10001. The two root keys have fixed handles of their own and take no number from this range.
constexpr std::uintptr_t kFirstHandle = 0x10000;
// Bigger than any registry file we write; ParseRegText turns away anything larger.
constexpr std::size_t kMaxFileBytes = 32 * 1024 * 1024;
// Bounds the search for a free name when Open sets a damaged file aside. Once this many names are
// taken, Open gives up and blocks saving instead.
constexpr int kMaxDamagedCopies = 10000;

// The one registry of the process. Every registry call takes the mutex for its whole run, and the
// helpers ending in Locked, like Resolve and NewHandle, expect it to be held already. The mutex is
// not recursive, so none of these helpers may lock it again.
struct Store {
    std::mutex mutex;
    RegistryData data;
    std::filesystem::path file; // empty while the registry lives in memory only
    // Set when the file on disk could not be read or moved aside: it is never overwritten then.
    bool saveBlocked = false;
    // True while the tree holds changes that the file does not. A failed save leaves it set, which
    // is what makes the next change or flush try again.
    bool dirty = false;
    // Set while saves fail, so that a failure is reported once and not with every change.
    bool failureReported = false;
    // How many SaveBatch objects are alive, on all threads together. While it is above zero,
    // changes only mark the store dirty.
    int batchDepth = 0;
    // Each entry shares ownership of its key, so a key deleted from the tree stays in memory until
    // its last handle is closed, and Resolve can still tell that it was deleted.
    std::unordered_map<std::uintptr_t, KeyPtr> handles;
    // Handle values are never reused, so a handle closed twice or kept past Open stays invalid.
    std::uintptr_t nextHandle = kFirstHandle;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Leaves nextHandle and batchDepth alone on purpose. Restarting the numbering would make handles
// from before the reset match new keys, and clearing the depth would unbalance the destructor of a
// SaveBatch still alive. Unsaved changes are dropped, so a caller that wants them kept saves
// first.
void ResetLocked(Store& store) {
    store.data = RegistryData();
    store.handles.clear();
    store.file.clear();
    store.saveBlocked = false;
    store.dirty = false;
    store.failureReported = false;
}

// The device's error for a save that failed with errno.
DWORD SaveError(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    default:
        return ERROR_WRITE_FAULT;
    }
}

// Saves what is unsaved: ERROR_SUCCESS, or the device's error for the save that failed.
DWORD SaveLocked(Store& store) {
    // A registry whose damaged file could not be moved aside lives in memory only.
    if (store.saveBlocked)
        return ERROR_ACCESS_DENIED;
    // With no file there is nothing to write, so the changes count as saved and a flush succeeds.
    if (store.file.empty()) {
        store.dirty = false;
        return ERROR_SUCCESS;
    }
    if (!store.dirty)
        return ERROR_SUCCESS;
    if (!kernel::host_io::ReplaceFile(store.file, registry::FormatRegText(store.data))) {
        // Said once for each run of failed saves: the changes stay in memory and every later
        // change tries again, so a full store would otherwise be reported on every change.
        const int error = errno;
        // errno is copied before this point because the output calls below may change it, and both
        // the report and the returned code need the value left by the failed save.
        if (!store.failureReported) {
            store.failureReported = true;
            std::fprintf(stderr,
                         "talvo-device: cannot save the registry to %s: %s; the changes are "
                         "kept in memory and saved again with the next one\n",
                         store.file.c_str(), std::strerror(error));
            journal::Write("storage.write_failed",
                           {{"path", store.file.string()}, {"error", SaveError(error)}});
        }
        return SaveError(error);
    }
    // A successful save ends the run of failures, so the next failure is reported afresh.
    store.failureReported = false;
    store.dirty = false;
    return ERROR_SUCCESS;
}

// Called after every change to the tree. The result of the save is not passed on: the change has
// taken effect in memory, and the calls that make changes return success for it. RegFlushKey and
// Flush are the ways to learn whether it reached the file.
void ChangedLocked(Store& store) {
    store.dirty = true;
    if (store.batchDepth == 0)
        SaveLocked(store);
}

// Turns a handle into its key. The roots are recognised by value and need no table entry. error is
// written only on failure, together with a null result, so callers start it at ERROR_SUCCESS and
// return it when they get null.
KeyPtr Resolve(Store& store, HKEY key, LONG& error) {
    if (key == HKEY_CURRENT_USER)
        return store.data.RootKey(Root::CurrentUser);
    if (key == HKEY_LOCAL_MACHINE)
        return store.data.RootKey(Root::LocalMachine);
    const auto found = store.handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (found == store.handles.end()) {
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    if (found->second->Deleted()) {
        error = ERROR_KEY_DELETED;
        return nullptr;
    }
    return found->second;
}

// Each call makes a new handle, even for a key that is already open, and each one is closed
// separately. The loop steps over the two root values, since Resolve would take such a number for
// the root itself.
HKEY NewHandle(Store& store, KeyPtr key) {
    std::uintptr_t id = store.nextHandle++;
    while (reinterpret_cast<HKEY>(id) == HKEY_CURRENT_USER ||
           reinterpret_cast<HKEY>(id) == HKEY_LOCAL_MACHINE)
        id = store.nextHandle++;
    store.handles.emplace(id, std::move(key));
    return reinterpret_cast<HKEY>(id);
}

// Lets callers pass null for a name, which is then treated like an empty one. A view cannot be
// built from a null pointer.
WideView NameOrDefault(LPCWSTR name) {
    return name ? WideView(name) : WideView();
}

// Copies value data the way the query calls do: size only, too small, or the bytes.
LONG CopyData(const RegistryValue& value, LPDWORD type, BYTE* data, LPDWORD size) {
    if (type)
        *type = value.type;
    const auto length = static_cast<DWORD>(value.data.size());
    if (!data) {
        if (size)
            *size = length;
        return ERROR_SUCCESS;
    }
    // Callers make sure that size is given whenever data is. For a value of 10 bytes and a buffer
    // of 4, nothing is copied, size becomes 10 and the caller can retry with enough room. The type
    // has been stored by then in any case.
    if (*size < length) {
        *size = length;
        return ERROR_MORE_DATA;
    }
    std::copy(value.data.begin(), value.data.end(), data);
    *size = length;
    return ERROR_SUCCESS;
}

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted(1, '"');
    quoted += path.string();
    quoted += '"';
    return quoted;
}

// Reads at most limit + 1 bytes, enough to tell that a file is too big. Sets errno on failure.
bool ReadHostFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    constexpr std::size_t kChunk = 64 * 1024;
    bytes.clear();
    while (bytes.size() <= limit) {
        const std::size_t used = bytes.size();
        // The string grows by a full chunk before each read and is cut back to what arrived. A
        // file of 100000 bytes typically takes reads of 65536 and 34464 bytes, then one of 0 that
        // marks the end.
        bytes.resize(used + kChunk);
        const ssize_t got = ::read(fd, bytes.data() + used, kChunk);
        // A signal interrupted the read before any data came. The unused chunk is taken off again
        // and the read repeated.
        if (got < 0 && errno == EINTR) {
            bytes.resize(used);
            continue;
        }
        if (got < 0) {
            // close may overwrite errno, and Open builds its message from the error of the read.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        bytes.resize(used + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    ::close(fd);
    return true;
}

// Gives up on the file for as long as this registry is open. The file's path stays set, but
// SaveLocked looks at saveBlocked first and so never reaches it. Returns false so that Open can
// return the result directly.
bool Refuse(Store& store, std::string* report, const std::string& why) {
    store.saveBlocked = true;
    if (report)
        *report = why + "; registry changes are kept in memory only";
    return false;
}

} // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LONG error = ERROR_SUCCESS;
    KeyPtr node = Resolve(store, key, error);
    if (!node)
        return error;
    std::vector<WideView> names;
    if (registry::SplitKeyPath(NameOrDefault(subKey), node->PathChars(), names))
        return ERROR_INVALID_PARAMETER;
    // Every part of the path must exist already. If the path splits into no names, the loop does
    // nothing and the caller gets a second handle to the same key.
    for (WideView name : names) {
        node = node->FindChild(name);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(store, std::move(node));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPVOID, PHKEY result,
                     LPDWORD disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LONG error = ERROR_SUCCESS;
    KeyPtr node = Resolve(store, key, error);
    if (!node)
        return error;
    std::vector<WideView> names;
    if (registry::SplitKeyPath(NameOrDefault(subKey), node->PathChars(), names))
        return ERROR_INVALID_PARAMETER;
    bool created = false;
    bool anyCreated = false;
    // Missing keys are created on the way down. If only the first of three names exists, created
    // goes false, true, true. It ends up describing the last key, which is what disposition
    // reports, and it stays false when there are no names.
    for (WideView name : names) {
        node = node->EnsureChild(name, &created);
        anyCreated = anyCreated || created;
    }
    // One save after the loop covers all the keys created, rather than one for each level.
    if (anyCreated)
        ChangedLocked(store);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(store, std::move(node));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, BYTE* data, LPDWORD size) {
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LONG error = ERROR_SUCCESS;
    const KeyPtr node = Resolve(store, key, error);
    if (!node)
        return error;
    const RegistryValue* value = node->FindValue(NameOrDefault(name));
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    return CopyData(*value, type, data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (size > registry::kMaxValueBytes || (!data && size > 0))
        return ERROR_INVALID_PARAMETER;
    const WideView valueName = NameOrDefault(name);
    if (registry::CheckValueName(valueName))
        return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LONG error = ERROR_SUCCESS;
    const KeyPtr node = Resolve(store, key, error);
    if (!node)
        return error;
    // The file is written only when SetValue returns true. A null data pointer gets here only with
    // size 0, which makes an empty span.
    if (node->SetValue(valueName, type, std::span<const BYTE>(data, size)))
        ChangedLocked(store);
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LONG error = ERROR_SUCCESS;
    const KeyPtr node = Resolve(store, key, error);
    if (!node)
        return error;
    if (!node->DeleteValue(NameOrDefault(name)))
        return ERROR_FILE_NOT_FOUND;
    ChangedLocked(store);
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LONG error = ERROR_SUCCESS;
    KeyPtr node = Resolve(store, key, error);
    if (!node)
        return error;
    std::vector<WideView> names;
    // An empty path is refused, so a key cannot be deleted through its own handle, and
    // names.back() below has an element to return.
    if (registry::SplitKeyPath(NameOrDefault(subKey), node->PathChars(), names) || names.empty())
        return ERROR_INVALID_PARAMETER;
    // Stops at the parent of the key to delete. For three names it walks the first two, and the
    // third is deleted from the key reached.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        node = node->FindChild(names[i]);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
    }
    if (!node->DeleteChild(names.back()))
        return ERROR_FILE_NOT_FOUND;
    ChangedLocked(store);
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LONG error = ERROR_SUCCESS;
    // The key is only checked for being valid. The save covers the whole registry, and it happens
    // even while a SaveBatch is alive.
    if (!Resolve(store, key, error))
        return error;
    return static_cast<LONG>(SaveLocked(store));
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // Does not go through Resolve, which would refuse the handle of a deleted key. Such a handle
    // still has to be closed to release its entry.
    return store.handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                                      : ERROR_INVALID_HANDLE;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPDWORD type,
                   BYTE* data, LPDWORD dataSize) {
    if (!name || !nameChars || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    LONG error = ERROR_SUCCESS;
    const KeyPtr node = Resolve(store, key, error);
    if (!node)
        return error;
    const auto& values = node->Values();
    if (index >= values.size())
        return ERROR_NO_MORE_ITEMS;
    // The index counts in the container's own order, so adding or deleting values between calls
    // can shift what an index means.
    const RegistryValue& value = *std::next(values.begin(), index);
    // On input nameChars counts the terminator, on output it does not: a name of 4 characters
    // needs room for 5 and reports 4. Callers that loop must therefore set it to the buffer's size
    // again before each call.
    if (*nameChars < value.name.size() + 1)
        return ERROR_MORE_DATA;
    std::copy(value.name.begin(), value.name.end(), name);
    name[value.name.size()] = 0;
    *nameChars = static_cast<DWORD>(value.name.size());
    return CopyData(value, type, data, dataSize);
}

namespace registry {

// Replaces whatever registry was open, without saving it, and makes all handles given out earlier
// invalid. True means the file was loaded or does not exist yet. After false the registry is empty
// but usable, and report tells why.
bool Open(const std::filesystem::path& regFile, std::string* report) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    ResetLocked(store);
    store.file = regFile;

    std::error_code error;
    // A missing file is the normal first start, so it is looked for before error is: the registry
    // starts empty and the first save creates the file.
    const auto status = std::filesystem::status(regFile, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return true;
    if (error)
        return Refuse(store, report,
                      "cannot read the registry file " + Quoted(regFile) + ": " + error.message());
    if (status.type() != std::filesystem::file_type::regular)
        return Refuse(store, report, "the registry file " + Quoted(regFile) + " is not a file");
    std::string bytes;
    if (!ReadHostFile(regFile, kMaxFileBytes, bytes))
        return Refuse(store, report,
                      "cannot read the registry file " + Quoted(regFile) + ": " +
                          std::strerror(errno));

    // Parsed into a separate tree, so that a file which fails halfway leaves nothing of itself in
    // the store.
    RegistryData data;
    std::string why;
    if (ParseRegText(bytes, data, &why)) {
        store.data = std::move(data);
        return true;
    }

    // The file is kept as it is, under a name of its own, for a person to look at; the device
    // then starts from an empty registry.
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::filesystem::path aside = regFile;
        aside += ".damaged-" + std::to_string(n);
        // A name already taken is skipped, because rename would replace an earlier copy: with
        // .damaged-1 present, the file becomes .damaged-2. symlink_status does not follow links,
        // so a link to nothing counts as taken too.
        if (std::filesystem::symlink_status(aside, error).type() !=
            std::filesystem::file_type::not_found)
            continue;
        std::filesystem::rename(regFile, aside, error);
        if (error)
            break;
        // Saving is not blocked here. The damaged file has left its old name, so the next change
        // writes a new registry file there.
        if (report)
            *report = "the registry file " + Quoted(regFile) + " is damaged (" + why +
                      "); it was kept as " + Quoted(aside) + " and the registry starts empty";
        return false;
    }
    return Refuse(store, report,
                  "the registry file " + Quoted(regFile) + " is damaged (" + why +
                      ") and could not be moved aside" +
                      (error ? ": " + error.message() : std::string()));
}

// Saves first, because the reset clears both the tree and the path it is saved to.
void Close() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    SaveLocked(store);
    ResetLocked(store);
}

// Also true when nothing was unsaved or the registry has no file. It is false when the save failed
// or saving is blocked.
bool Flush() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return SaveLocked(store) == ERROR_SUCCESS;
}

// Holds back the saves that changes would cause, for every thread and not just this one, until the
// last batch ends.
SaveBatch::SaveBatch() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    ++store.batchDepth;
}

SaveBatch::~SaveBatch() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // Only the end of the outermost batch saves: with two nested, the inner one takes the depth
    // from 2 to 1 and writes nothing. SaveLocked skips the write if nothing changed meanwhile.
    if (--store.batchDepth == 0)
        SaveLocked(store);
}

} // namespace registry
