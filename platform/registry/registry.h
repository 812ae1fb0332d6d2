// The device registry: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE behind Win32-style calls, saved
// in a .reg text file on the host.
#pragma once

#include "platform/types.h"

#include <filesystem>
#include <string>

// The two predefined roots. They are always open; closing one is accepted and does nothing.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

using REGSAM = DWORD;
using PHKEY = HKEY*;

// Value types. Data is kept as the bytes given, whatever the type says.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights. As on the device, they are accepted and not enforced: every handle may read and
// write.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// An operation on a handle whose key was deleted after it was opened.
constexpr DWORD ERROR_KEY_DELETED = 1018;

// Key paths are relative to the key given: names separated by backslashes, compared without
// regard to case; a leading backslash is ignored, so "\software\Osmik" and "Software\osmik" are
// one key, and the spelling of its first creation is kept. A name holds at most 255 characters
// and a whole path at most 512; no name may be empty or hold a control character. A null or empty
// value name is the key's default value. Value data is at most 64 KiB.
//
// Every call returns ERROR_SUCCESS or an error code and leaves the last error alone. Handles are
// valid on every thread and in every simulated process until closed. Each change is saved to the
// registry file before the call returns (see registry::Open); a save that fails does not fail
// the call, RegFlushKey tells of it.

// ERROR_FILE_NOT_FOUND when the key does not exist; *result is null on failure.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Opens the key, creating it and any missing keys above it. disposition (may be null) receives
// REG_CREATED_NEW_KEY when the key itself was created, else REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                     REGSAM access, LPVOID security, PHKEY result, LPDWORD disposition);
// type and data may be null. With data null, *size receives the data's length in bytes. With a
// buffer of *size bytes that is too small, the result is ERROR_MORE_DATA, *size receives the
// length needed and the buffer is left as it was.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, BYTE* data,
                      LPDWORD size);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes the subkey together with every key below it. Handles still open on a deleted key fail
// with ERROR_KEY_DELETED. The roots themselves cannot be deleted.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LONG RegCloseKey(HKEY key);
// Saves every unsaved change to the registry file (one file holds both roots, so the key only
// has to be valid). A change is in memory once its call succeeded, even when saving it failed;
// this tells whether it is in the file too: ERROR_SUCCESS, or the save's error, as
// ERROR_DISK_FULL for a full store (the changes stay in memory and are tried again with the next
// change). A registry kept in memory only because its damaged file could not be moved aside
// gives ERROR_ACCESS_DENIED.
LONG RegFlushKey(HKEY key);
// The value at index, in the order the values were first set. *nameChars is the capacity of name
// in characters, terminator included, and receives the name's length without it; data and
// *dataSize work as for RegQueryValueExW. ERROR_NO_MORE_ITEMS past the last value.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                   LPDWORD type, BYTE* data, LPDWORD dataSize);

namespace registry {

// Loads the registry from regFile and saves every later change there. A missing file is an
// empty registry. A file that cannot be read as a registry is moved aside to
// "<name>.damaged-N" (N the first free number), the registry starts empty and the result is
// false with a report naming both files and the line at fault; a file that can be neither read
// nor moved aside is left alone and changes are kept in memory only. report may be null.
// Handles opened before are invalid afterwards.
bool Open(const std::filesystem::path& regFile, std::string* report);
// Saves what is unsaved, then forgets the file, the keys and every open handle. The registry
// goes on in memory, empty and unsaved, until the next Open.
void Close();
// Saves what is unsaved. False when the registry file cannot be written (changes stay in
// memory and are tried again with the next change or Flush).
bool Flush();

// While one of these lives, changes are saved once, when the last of them ends, instead of
// after every single change. Meant for filling in many values at a time; it holds back the saves
// of every thread.
class SaveBatch {
public:
    SaveBatch();
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
};

} // namespace registry
