// Small routines most of the program uses: string-table texts, the program's own path, the OS
// version, file existence, and in-place operations on paths.
#pragma once

#include "platform/types.h"

#include <cstddef>

constexpr int kResStringSize = 512;
constexpr int kPathSize = 260;

// The module instance handle the entry function stores; kept per process.
HINSTANCE ProgramInstance();
void SetProgramInstance(HINSTANCE instance);

// Loads string id into a buffer of kResStringSize units; every "|" becomes a terminator.
void LoadResString(WCHAR* buffer, UINT id);

// The program file's full path, or with folderOnly its folder with the trailing backslash.
// Returns the length in units of what the buffer holds (see the .cpp for the details).
int GetProgramPath(WCHAR* buffer, bool folderOnly);

DWORD GetOSMajorVersion();

// True when path exists as a folder (wantFolder) or as a file. Attributes that cannot be read
// count as absent only for ERROR_FILE_NOT_FOUND.
bool PathExists(const WCHAR* path, bool wantFolder);

// Copies src into dst of capacity units (terminator included) as WideCopy does, except that a
// cut never falls between the two units of a surrogate pair: a character that does not fit
// whole is left out whole. Returns the units copied, terminator excluded.
std::size_t CopyWhole(WCHAR* dst, std::size_t capacity, const WCHAR* src);

// Ends text at its first CR or LF.
WCHAR* CutAtLineEnd(WCHAR* text);
// Ends path at its last "." and returns the part after the last backslash.
WCHAR* StripToTitle(WCHAR* path);
// Copies the name part of path without its extension into output (kPathSize units).
bool FileTitle(const WCHAR* path, WCHAR* output);
// The text after the last "." of path, or the empty text at its end.
const WCHAR* ExtensionOf(const WCHAR* path);
// Turns path into its parent folder with the trailing backslash ("\" at the top).
bool ParentFolder(WCHAR* path);

// Reads the text of a dialog's control into text (capacity units, terminator included), cut to
// fit as CopyWhole cuts. Returns the units read.
UINT GetDlgItemTextWhole(HWND dialog, int id, WCHAR* text, int capacity);

// A notice with the information icon and an OK button; texts from the string table (0 = empty).
void ShowInfoBox(HWND owner, UINT textId, UINT captionId);
// Moves control so that its right edge lies at right - margin, keeping its size and top.
void AlignRight(HWND control, HWND parent, int right, int margin);
// Widens or narrows control so that its right edge lies at right - margin, keeping its left.
void StretchRight(HWND control, HWND parent, int right, int margin);
// The item data of a list-view row, or 0 when the row does not exist.
DWORD ItemOfRow(HWND listView, int row);
