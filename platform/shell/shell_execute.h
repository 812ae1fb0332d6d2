// Shell execute: opening programs, shortcuts and documents on the device.
#pragma once

#include "platform/kernel/kernel.h"
#include "platform/text/wide.h"
#include "platform/types.h"
#include "platform/window/window.h"

// SHELLEXECUTEINFO::fMask.
constexpr DWORD SEE_MASK_NOCLOSEPROCESS = 0x00000040; // hProcess receives the started process
constexpr DWORD SEE_MASK_FLAG_NO_UI = 0x00000400;     // accepted; failures never show a box

// hInstApp after the call: above 32 on success, else one of these.
constexpr UINT_PTR SE_ERR_FNF = 2;
constexpr UINT_PTR SE_ERR_PNF = 3;
constexpr UINT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr UINT_PTR SE_ERR_NOASSOC = 31;
constexpr UINT_PTR kShellExecuteSucceeded = 33;

// GetLastError for a document whose extension has no program, and for a verb other than open.
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;
// GetLastError for shortcuts that lead to each other without end.
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFO = SHELLEXECUTEINFO*;

// Opens lpFile with lpParameters, lpDirectory as the working folder, and show command nShow.
// Every call is journaled first as {"event":"shell.execute","file","params","dir","show"}.
// - lpVerb null, empty or "open" (any case); another verb fails with ERROR_NO_ASSOCIATION.
// - A name without a backslash is looked for in lpDirectory, then in "\Windows"; a name
//   without an extension is also tried with ".exe" ("tmail" is "\Windows\tmail.exe").
// - A shortcut (.lnk) opens its command line; lpParameters, when given, follow the shortcut's
//   own arguments. Shortcuts may lead to shortcuts, up to 8 deep (then
//   ERROR_CANT_RESOLVE_FILENAME); a damaged one fails with ERROR_BAD_FORMAT.
// - A program (.exe) starts as a device process with lpParameters as its command line.
// - Any other file opens with the program its extension is associated with (see
//   shell::AssociatedProgram), a folder with shell::FolderProgram. The program gets the path in
//   double quotes, then a blank and lpParameters when given; no program: ERROR_NO_ASSOCIATION.
// A missing or empty file name fails with ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND for a
// missing folder on the way), and hInstApp then holds a code of 32 or less. Nothing ever runs on
// the host. With SEE_MASK_NOCLOSEPROCESS, hProcess receives the process handle (the caller
// closes it), else null. FALSE with ERROR_INVALID_PARAMETER, and no journal line, for a null
// record or a cbSize other than sizeof(SHELLEXECUTEINFO).
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);

namespace shell {

// The program that opens documents with the given extension (without its dot; any case): the
// default value of HKEY_LOCAL_MACHINE "\Software\Classes\.<extension>", a device program path
// (surrounding double quotes are removed). Empty when there is none, or for an empty extension.
WideStr AssociatedProgram(WideView extension);
// The same for folders, from "\Software\Classes\Folder".
WideStr FolderProgram();

} // namespace shell
