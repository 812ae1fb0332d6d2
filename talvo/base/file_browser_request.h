// FileBrowserRequest and BrowseForFile: how the program's dialogs and commands ask the file
// browser for a file or a folder. The browser itself is a dialog of the skin subsystem; the
// application installs it at start, so that the menus and batch dialogs below it can use it.
#pragma once

#include "platform/types.h"

struct FileBrowserRequest {
    LONG size = 40;            // the size of the record on the device, in bytes
    LONG openMode = 1;         // 1: open an existing item; 0: save (name a file to write)
    LONG confirmOverwrite = 0; // save mode: ask before accepting a name that exists as a file
    LONG mustExist = 0;        // open mode: refuse a path that does not exist as the wanted kind
    LONG selectFolder = 0;     // 1: list folders only and pick a folder
    WCHAR* path = nullptr;     // the caller's buffer of kPathSize units; receives the choice
    const WCHAR* initialFolder = nullptr; // the folder shown first, or null
    // Null, or filter texts each ended by a terminator, the list ended by an empty text.
    const WCHAR* filters = nullptr;
    const WCHAR* initialFilter = nullptr; // the filter chosen first, or null
    const WCHAR* title = nullptr;         // null or empty: "Select File"
};

// Runs the browser for request, owned by parent. True when the user chose a path, which is
// then in request->path; false, with the buffer untouched, on Cancel or when no browser is
// installed.
bool BrowseForFile(FileBrowserRequest* request, HWND parent);

// Asks the browser for an existing file, as the dialogs' "..." buttons do: starting in the
// folder of current and with the filter "*." and its file's extension, or in the Start menu
// without a filter when current is empty; filters as in FileBrowserRequest. True with the
// choice in chosen (kPathSize units).
bool BrowseFromPath(HWND owner, const WCHAR* current, const WCHAR* filters, WCHAR* chosen);

// The browser BrowseForFile runs, per process; null removes it.
using FileBrowserFunction = bool (*)(FileBrowserRequest* request, HWND parent);
void InstallFileBrowser(FileBrowserFunction browser);
