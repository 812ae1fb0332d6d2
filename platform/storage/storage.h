// The device file system: device paths on the host folder fs/, confined to it, with the
// Win32-style file calls and the wide C run-time file streams.
#pragma once

#include "platform/kernel/kernel.h"
#include "platform/text/wide.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace storage {

// The host folder that holds the device's file system ("<device>/fs"). Must exist. Setting it
// forgets the temporary folder.
void SetRoot(const std::filesystem::path& hostFolder);
const std::filesystem::path& Root();

// The host folder where whole-file replacements write their new bytes before renaming them over
// their files ("<device>/tmp", beside the root). It lies outside the root, so that no program on
// the device can list, open or delete a temporary, and a file a program names as it likes is
// never taken for one; everything in it is a temporary, so a boot clears it without reading the
// file system. A replacement whose file is on another host file system or mount than this folder
// (where a rename cannot reach), or made while none is set, writes its temporary beside the file
// instead, under a name the device cannot spell ("~tmp:..."), which no program on the device sees
// either. Made when missing.
void SetTemporaryFolder(const std::filesystem::path& hostFolder);
const std::filesystem::path& TemporaryFolder();

// Maps a device path ("\Program Files\Talvo\talvo.exe"; "/" also separates; a path without a
// leading backslash is taken from the root) to the host path inside the root, matching each
// existing name without regard to case. The last component may be missing (the host path then
// ends in the name as given); a missing folder on the way fails with ERROR_PATH_NOT_FOUND.
// "..", names with characters the device forbids, symbolic links (on the way or as the last
// name, wherever they point), and paths of MAX_PATH units or more fail (ERROR_PATH_NOT_FOUND,
// ERROR_INVALID_NAME, ERROR_ACCESS_DENIED, ERROR_FILENAME_EXCED_RANGE). Sets the last error
// on failure.
std::optional<std::filesystem::path> ResolvePath(WideView devicePath);

// Writes bytes to a device file atomically: a temporary file in the temporary folder, flushed,
// then renamed over it, so the old file stays whole when anything fails. Sets the last error on
// failure.
bool WriteFileAtomically(WideView devicePath, const void* data, std::size_t size);

// WriteFileAtomically in two halves, for a caller with other work to do while the disk flushes.
// The constructor writes the bytes to a temporary file on the calling thread; the flush, the rename
// and the flush of the folder then go on on another host thread. Finish waits for them
// and tells what WriteFileAtomically would have told: true, or false with the last error set
// and the failure reported. Until Finish returns, the file holds its old contents or, once the
// rename is done, the new ones, never a part of either. The destructor finishes a replacement
// that was not finished.
class FileReplacement {
public:
    FileReplacement(WideView devicePath, const void* data, std::size_t size);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool Finish();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Several files replaced as one change, for a caller whose files must never disagree. Add writes
// one file's new bytes to a temporary file and flushes them, changing no file; Commit then
// renames each over its file, in the order added, and flushes their folders. A failure anywhere
// leaves every file as it was: a file that Commit had already replaced gets its old contents back.
// A crash in the moment between two of Commit's renames is finished at the next boot
// (FinishInterruptedReplacements), from a record Commit writes in the temporary folder before its
// first rename; only where a temporary is beside its file (another mount) can it leave the files
// added first new and the others old. A failure sets the last error and is reported as
// WriteFileAtomically reports it; after one, Add and Commit do nothing and fail. What was not
// committed is removed when the set goes.
class FileReplacementSet {
public:
    FileReplacementSet();
    ~FileReplacementSet();
    FileReplacementSet(const FileReplacementSet&) = delete;
    FileReplacementSet& operator=(const FileReplacementSet&) = delete;

    bool Add(WideView devicePath, const void* data, std::size_t size);
    bool Commit();

private:
    bool FailMember(std::size_t index, DWORD error);
    bool Fail(DWORD error);

    std::vector<std::unique_ptr<FileReplacement::State>> members_;
    bool failed_ = false;
    DWORD error_ = ERROR_SUCCESS;
};

// Puts in place the rest of every replacement set that a crash interrupted between two of its
// renames, from the records in the temporary folder, and removes the records; the number of files
// put in place. For the boot, before the temporary folder is cleared.
int FinishInterruptedReplacements();

// Which host file or folder a device path names: two paths give equal identities only when they
// reach the same one, as two paths of a folder that the host has mounted a second time inside
// the device folder do. Nothing, with the last error set, for a path that names nothing.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(WideView devicePath);

// The bytes of a device file as the host holds them, or nothing when it cannot be read or is
// larger than limit bytes (ERROR_NOT_ENOUGH_MEMORY). Sets the last error on failure.
std::optional<std::string> ReadWholeFile(WideView devicePath, std::size_t limit);

// One entry of a folder as ReadFolderFiles gives it.
struct FolderFile {
    WideStr name;
    bool isFolder = false;
    // The file's bytes when it was asked for and read whole; nothing for a folder, a file not
    // asked for, one larger than the limit, or one that could not be read.
    std::optional<std::string> bytes;
};

// Lists the folder a device path names once, with the entries FindFirstFileW gives for "*"
// (symbolic links, special files and names the device cannot spell left out), in no particular
// order, and reads each regular file for which wanted(name) is true: opened by its name relative
// to the listed folder, never through a symbolic link, and read with one host read of at most
// limit + 1 bytes. A caller that needs every file's bytes of a folder of thousands thus pays no
// path lookup per file. Nothing, with the last error set, when the folder cannot be opened.
std::optional<std::vector<FolderFile>>
ReadFolderFiles(WideView folderPath, std::size_t limit,
                const std::function<bool(WideView name)>& wanted);

} // namespace storage

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 1;
constexpr DWORD FILE_SHARE_WRITE = 2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 1;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPVOID overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written, LPVOID overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL DeleteFileW(LPCWSTR path);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectoryW(LPCWSTR path);
DWORD GetFileAttributesW(LPCWSTR path);

// Patterns: "*" and "?" in the last component ("*.*", "*.btr", "\skins\*.cfg"); "*.*" also
// matches names without a dot. "." and ".." are never reported.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

// The wide C run-time streams. Modes: "r", "w", "a", "r+", "w+", "a+", each with "b" for
// binary. A binary stream's fgetws reads 16-bit little-endian units; a text stream's reads
// bytes, one unit each, and turns CR LF into LF. fgetws keeps the line feed, reads at most
// count - 1 units, and returns null at the end of the file.
struct WFILE;
constexpr int WEOF_VALUE = 0xFFFF;
WFILE* _wfopen(LPCWSTR path, LPCWSTR mode);
int fclose(WFILE* stream);
WCHAR* fgetws(WCHAR* buffer, int count, WFILE* stream);
int fputws(const WCHAR* text, WFILE* stream);
std::size_t fread(void* buffer, std::size_t size, std::size_t count, WFILE* stream);
std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, WFILE* stream);
int fseek(WFILE* stream, long offset, int origin);
long ftell(WFILE* stream);
int feof(WFILE* stream);
int fflush(WFILE* stream);
// fflush(nullptr) flushes every stream, as in C; declared so that such a call stays unambiguous
// next to the host's own fflush.
int fflush(std::nullptr_t);
