// FileBrowser: the program's own dialog for picking a file or a folder (dialog 106), and the
// browser the application installs for BrowseForFile.
#pragma once

#include "platform/window/window.h"
#include "talvo/base/dialog_base.h"
#include "talvo/base/file_browser_request.h"
#include "talvo/menu/icon_cache.h"
#include "talvo/util/util.h"

// What a row of the browser's list stands for; kept as the row's item data.
enum class BrowserEntry : LPARAM {
    File = 0,
    Folder = 1,
    Up = 2,
};

// A key that comes this soon (device milliseconds) after the last one the list handled is
// taken for the key's own repeat and dropped, so that holding Enter enters one folder only.
constexpr DWORD kBrowserKeyRepeatGuard = 100;

class FileBrowser : public DialogBase {
public:
    explicit FileBrowser(FileBrowserRequest* request);
    FileBrowser(const FileBrowser&) = delete;
    FileBrowser& operator=(const FileBrowser&) = delete;

    // The procedure of the dialog and of its subclassed list view, told apart by window.
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Lists the current folder into the list view: the Up row below the root, the subfolders,
    // then the files the selected filter accepts (none when a folder is being chosen).
    void ListFolder();
    // The OK command (fromOk), or Enter or a double tap on the list: enters a folder, goes up,
    // or forms the result and closes when it passes the request's checks.
    void Accept(bool fromOk);
    // Places the controls for the dialog's size: the name box, the filter list and the folder
    // one under another, the list view in the rest.
    void Layout();

    FileBrowserRequest* request;
    WCHAR result[kPathSize] = {0};
    // Always ends with a backslash; "\" is the root.
    WCHAR folder[kPathSize] = {0};
    WNDPROC previousListProc = nullptr;
    HWND list = nullptr;
    HWND filterList = nullptr;
    HWND nameBox = nullptr;
    IconCache icons;
    // When the list view last handled a key itself; none before the first.
    DWORD lastKeyTime = 0;
    bool keyHandled = false;

private:
    INT_PTR OnInitDialog(HWND dialog);
    INT_PTR OnCommand(WORD id, WORD code);
    INT_PTR OnNotify(const NMHDR* header);
    void OnSelectionChanged(int row, BrowserEntry kind);
    // The picture of a file row, from the icon cache, asked for when the row is first drawn.
    int FileImage(int row);
    LRESULT OnListMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnListKeyDown(WPARAM key, LPARAM lParam);

    void StartFolder();
    void FillFilters();
    void MakeColumns();
    void FitColumns();
    void AddRow(int row, const WCHAR* name, const WCHAR* kindText, int image, BrowserEntry kind);
    // Enters subfolder name of the current folder, or goes up to the parent, and lists again.
    void EnterFolder(const WCHAR* name);
    void GoUp();
    // Forms the result from the name box, for OK with no row or on a folder in save mode.
    void AcceptTypedName();
    // Sets the result to the current folder followed by name and tail; shows why and returns
    // false when that would be longer than a path may be.
    bool FormResult(const WCHAR* name, const WCHAR* tail);
    // The request's checks on the result; closes with 1 when it passes them.
    void Validate();
    int ShowPathMessage(UINT textId, const WCHAR* path, UINT type) const;
};

// The browser BrowseForFile runs: dialog 106 for request, owned by parent. True, with the chosen
// path in request->path, when the dialog ended with OK; the buffer is untouched otherwise.
bool RunFileBrowser(FileBrowserRequest* request, HWND parent);
