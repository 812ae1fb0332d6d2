// The file browser dialog: its start from the request, the folder listing, the accept rules and
// their checks, the layout, and the keys of its list view.
#include "talvo/skin/file_browser.h"

#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/up_down.h"
#include "platform/kernel/kernel.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/base/display_scale.h"
#include "talvo/menu/directory_listing.h"
#include "talvo/res/browser_dialog.h"
#include "talvo/res/resource_ids.h"

namespace {

constexpr WORD kOkCommand = 40032;
constexpr WORD kCancelCommand = 40033;
constexpr UINT kOkCancelMenuBar = 105;

// The longest name a message shows whole; a longer one is cut and marked, since the box has
// room for a few lines only.
constexpr std::size_t kShownNameLength = 40;

bool IsRoot(const WCHAR* folder) {
    return WideCompare(folder, u"\\") == 0;
}

// Whether path exists as the wanted kind. A name whose file or folder is not there is missing;
// attributes that cannot be read for another reason (a path outside the device, say) do not
// prove that, and count as present.
bool Exists(const WCHAR* path, bool wantFolder) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == wantFolder;
}

// Writes first + second + third into path (kPathSize units); false, with path untouched, when
// the whole would not fit.
bool JoinPath(WCHAR* path, const WCHAR* first, const WCHAR* second, const WCHAR* third) {
    if (WideLength(first) + WideLength(second) + WideLength(third) >=
        static_cast<std::size_t>(kPathSize))
        return false;
    WideCopy(path, kPathSize, first);
    WideAppend(path, kPathSize, second);
    WideAppend(path, kPathSize, third);
    return true;
}

// The extension a filter stands for: the text after its last dot ("lnk" for "*.lnk", "*" for
// "*.*"), or the whole filter when it has no dot.
const WCHAR* FilterExtension(const WCHAR* filter) {
    const WCHAR* dot = WideFindLastChar(filter, u'.');
    return dot ? dot + 1 : filter;
}

void ShowTooLong(HWND owner, const WCHAR* name) {
    WCHAR shown[kShownNameLength + 4];
    WideCopy(shown, kShownNameLength + 1, name);
    if (WideLength(name) > kShownNameLength)
        WideAppend(shown, kShownNameLength + 4, u"...");
    WCHAR format[kResStringSize];
    LoadResString(format, IDS_PATH_TOO_LONG);
    WCHAR text[kResStringSize + kPathSize];
    WideFormat(text, kResStringSize + kPathSize, format, shown);
    WCHAR caption[kResStringSize];
    LoadResString(caption, IDS_WARNING);
    MessageBoxW(owner, text, caption, MB_OK | MB_ICONWARNING);
}

} // namespace

FileBrowser::FileBrowser(FileBrowserRequest* browserRequest) : request(browserRequest) {}

LRESULT FileBrowser::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    FileBrowser*& open = OpenDialogObject<FileBrowser>();
    if (message == WM_INITDIALOG) {
        open = reinterpret_cast<FileBrowser*>(lParam);
        return open ? open->OnInitDialog(window) : FALSE;
    }
    if (!open)
        return FALSE;
    if (window == open->list && open->previousListProc)
        return open->OnListMessage(message, wParam, lParam);
    if (window != open->hwnd)
        return FALSE;
    switch (message) {
    case WM_HOTKEY:
        return HandBackKey(message, wParam, lParam) ? TRUE : FALSE;
    case WM_SIZE:
        open->Layout();
        return TRUE;
    case WM_COMMAND:
        return open->OnCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
        return open->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
    default:
        return FALSE;
    }
}

INT_PTR FileBrowser::OnInitDialog(HWND dialog) {
    list = GetDlgItem(dialog, IDC_BROWSER_LIST);
    filterList = GetDlgItem(dialog, IDC_BROWSER_FILTER);
    nameBox = GetDlgItem(dialog, IDC_BROWSER_NAME);
    InitDialog(dialog, kOkCancelMenuBar);
    MakeFullScreen();
    Layout();
    SendMessageW(nameBox, EM_SETINPUTMODE, 0, EIM_TEXT);
    SendMessageW(nameBox, EM_LIMITTEXT, kPathSize - 1, 0);

    StartFolder();
    FillFilters();
    if (!request->openMode && request->path)
        SetWindowTextW(nameBox, request->path);
    if (request->title && request->title[0]) {
        SetWindowTextW(dialog, request->title);
    } else {
        WCHAR title[kResStringSize];
        LoadResString(title, IDS_SELECT_FILE);
        SetWindowTextW(dialog, title);
    }

    MakeColumns();
    ListView_SetImageList(list, icons.ImageList(), LVSIL_SMALL);
    ListFolder();
    previousListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    // The list is where the D-pad works the browser: its keys reach the filters and the name.
    SetFocus(list);
    return FALSE;
}

void FileBrowser::StartFolder() {
    const WCHAR* initial = request->initialFolder;
    const std::size_t length = initial ? WideLength(initial) : 0;
    const bool endsInBackslash = length > 0 && initial[length - 1] == u'\\';
    // A folder too long to hold with its backslash starts at the root instead of at a cut
    // folder, which would be another one.
    if (length == 0 || !JoinPath(folder, initial, endsInBackslash ? u"" : u"\\", u""))
        WideCopy(folder, kPathSize, u"\\");
}

void FileBrowser::FillFilters() {
    for (const WCHAR* filter = request->filters; filter && filter[0];
         filter += WideLength(filter) + 1)
        SendMessageW(filterList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter));
    if (SendMessageW(filterList, LB_GETCOUNT, 0, 0) <= 0)
        SendMessageW(filterList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"*.*"));
    LRESULT row = 0;
    if (request->initialFilter && request->initialFilter[0]) {
        row = SendMessageW(filterList, LB_FINDSTRING, 0,
                           reinterpret_cast<LPARAM>(request->initialFilter));
        if (row == LB_ERR)
            row = 0;
    }
    SendMessageW(filterList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void FileBrowser::MakeColumns() {
    WCHAR text[kResStringSize];
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.pszText = text;
    LoadResString(text, IDS_COLUMN_FILENAME);
    ListView_InsertColumn(list, 0, &column);
    column.iSubItem = 1;
    LoadResString(text, IDS_COLUMN_SIZE);
    ListView_InsertColumn(list, 1, &column);
    FitColumns();
}

void FileBrowser::FitColumns() {
    RECT client{};
    GetClientRect(list, &client);
    const int width = client.right - client.left;
    ListView_SetColumnWidth(list, 0, width * 3 / 4 - px(2));
    ListView_SetColumnWidth(list, 1, width / 4 - px(4));
}

void FileBrowser::Layout() {
    if (!hwnd || !list)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int margin = px(2);
    int y = margin;
    for (int id : {IDC_BROWSER_NAME, IDC_BROWSER_FILTER, IDC_BROWSER_FOLDER}) {
        HWND control = GetDlgItem(hwnd, id);
        RECT rect{};
        GetWindowRect(control, &rect);
        const int controlHeight = rect.bottom - rect.top;
        MoveWindow(control, margin, y, width - 2 * margin, controlHeight, FALSE);
        y += controlHeight + margin;
    }
    MoveWindow(list, margin, y, width - 2 * margin, height - y - margin, FALSE);
    SendDlgItemMessageW(hwnd, IDC_BROWSER_SPINNER, UDM_SETBUDDY,
                        reinterpret_cast<WPARAM>(filterList), 0);
    // The columns share the list's width, which a new size changes.
    if (ListView_GetColumnWidth(list, 0) > 0)
        FitColumns();
    InvalidateRect(hwnd, nullptr, TRUE);
}

void FileBrowser::ListFolder() {
    HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list);
    icons.Reset();

    WCHAR upText[kResStringSize];
    WCHAR folderText[kResStringSize];
    WCHAR fileText[kResStringSize];
    LoadResString(upText, IDS_ROW_UP);
    LoadResString(folderText, IDS_ROW_DIR);
    LoadResString(fileText, IDS_FILE);
    int row = 0;
    if (!IsRoot(folder))
        AddRow(row++, u"..", upText, kIconParentFolder, BrowserEntry::Up);

    WCHAR filter[kPathSize] = u"*.*";
    const LRESULT selected = SendMessageW(filterList, LB_GETCURSEL, 0, 0);
    if (selected != LB_ERR &&
        SendMessageW(filterList, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0) < kPathSize)
        SendMessageW(filterList, LB_GETTEXT, static_cast<WPARAM>(selected),
                     reinterpret_cast<LPARAM>(filter));
    const WCHAR* pattern = FilterExtension(filter);
    DirectoryListing listing(folder, &pattern, 1, request->selectFolder != 0);
    for (int i = 0; i < listing.folders.Count(); ++i)
        AddRow(row++, listing.folders.At(i), folderText, kIconFolder, BrowserEntry::Folder);
    // A file's picture is looked up when its row is first drawn: asking the shell for every
    // file of a large folder would keep the user waiting for pictures never shown.
    for (int i = 0; i < listing.files.Count(); ++i)
        AddRow(row++, listing.files.At(i), fileText, I_IMAGECALLBACK, BrowserEntry::File);

    SetDlgItemTextW(hwnd, IDC_BROWSER_FOLDER, folder);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    SetCursor(previousCursor);
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void FileBrowser::AddRow(int row, const WCHAR* name, const WCHAR* kindText, int image,
                         BrowserEntry kind) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<WCHAR*>(name);
    item.iImage = image;
    item.lParam = static_cast<LPARAM>(kind);
    const int at = ListView_InsertItem(list, &item);
    if (at >= 0)
        ListView_SetItemText(list, at, 1, kindText);
}

INT_PTR FileBrowser::OnCommand(WORD id, WORD code) {
    switch (id) {
    case IDC_BROWSER_FILTER:
        if (code != LBN_SELCHANGE)
            return FALSE;
        ListFolder();
        return TRUE;
    case kOkCommand:
    case IDOK: // the Done button: what it promises is OK
        Accept(true);
        return TRUE;
    case kCancelCommand:
    case IDCANCEL:
        Close(IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR FileBrowser::OnNotify(const NMHDR* header) {
    if (!header || header->hwndFrom != list)
        return FALSE;
    switch (header->code) {
    case NM_DBLCLK:
        Accept(false);
        return TRUE;
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        const bool selectedNow =
            (change->uNewState & LVIS_SELECTED) != 0 && (change->uOldState & LVIS_SELECTED) == 0;
        if ((change->uChanged & LVIF_STATE) && selectedNow)
            OnSelectionChanged(change->iItem, static_cast<BrowserEntry>(change->lParam));
        return TRUE;
    }
    case LVN_GETDISPINFOW: {
        auto* shown = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header));
        if (shown->item.mask & LVIF_IMAGE) {
            shown->item.iImage = FileImage(shown->item.iItem);
            shown->item.mask |= LVIF_DI_SETITEM;
        }
        return TRUE;
    }
    case LVN_DELETEALLITEMS:
        // One notification for all rows is enough: the rows own nothing.
        SetWindowLongW(hwnd, DWL_MSGRESULT, TRUE);
        return TRUE;
    default:
        return FALSE;
    }
}

int FileBrowser::FileImage(int row) {
    WCHAR name[kPathSize];
    ListView_GetItemText(list, row, 0, name, kPathSize);
    // A name that makes too long a path cannot be chosen; it shows the generic picture rather
    // than that of some cut path.
    WCHAR path[kPathSize];
    return JoinPath(path, folder, name, u"") ? icons.LookUp(path) : kIconGeneric;
}

void FileBrowser::OnSelectionChanged(int row, BrowserEntry kind) {
    if (kind == BrowserEntry::File) {
        WCHAR name[kPathSize];
        ListView_GetItemText(list, row, 0, name, kPathSize);
        SetWindowTextW(nameBox, name);
        return;
    }
    if (request->openMode)
        SetWindowTextW(nameBox, u"");
}

LRESULT FileBrowser::OnListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        return OnListKeyDown(wParam, lParam);
    case WM_NCDESTROY: {
        WNDPROC previous = previousListProc;
        SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        previousListProc = nullptr;
        return CallWindowProcW(previous, list, message, wParam, lParam);
    }
    default:
        return CallWindowProcW(previousListProc, list, message, wParam, lParam);
    }
}

LRESULT FileBrowser::OnListKeyDown(WPARAM key, LPARAM lParam) {
    const DWORD now = GetTickCount();
    if (keyHandled && now - lastKeyTime <= kBrowserKeyRepeatGuard) {
        lastKeyTime = now;
        return 0;
    }
    const int count = ListView_GetItemCount(list);
    const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    HWND focusTo = nullptr;
    switch (key) {
    case VK_RETURN:
        break;
    case VK_UP:
        if (selected > 0)
            return CallWindowProcW(previousListProc, list, WM_KEYDOWN, key, lParam);
        focusTo = filterList;
        break;
    case VK_DOWN:
        if (selected < 0 || selected != count - 1)
            return CallWindowProcW(previousListProc, list, WM_KEYDOWN, key, lParam);
        focusTo = nameBox;
        break;
    default:
        return CallWindowProcW(previousListProc, list, WM_KEYDOWN, key, lParam);
    }
    lastKeyTime = now;
    keyHandled = true;
    if (focusTo)
        SetFocus(focusTo);
    else
        Accept(false);
    return 0;
}

void FileBrowser::Accept(bool fromOk) {
    const int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (row < 0) {
        AcceptTypedName();
        return;
    }
    WCHAR name[kPathSize];
    ListView_GetItemText(list, row, 0, name, kPathSize);
    switch (static_cast<BrowserEntry>(ItemOfRow(list, row))) {
    case BrowserEntry::Up:
        GoUp();
        return;
    case BrowserEntry::Folder:
        if (!fromOk) {
            EnterFolder(name);
            return;
        }
        if (!request->openMode) {
            AcceptTypedName();
            return;
        }
        if (FormResult(name, u"\\"))
            Validate();
        return;
    case BrowserEntry::File:
        if (FormResult(name, u""))
            Validate();
        return;
    }
}

void FileBrowser::AcceptTypedName() {
    // An empty name names nothing: in save mode it would make the folder itself the file.
    const int length = GetWindowTextLengthW(nameBox);
    if (length <= 0)
        return;
    WCHAR name[kPathSize];
    GetWindowTextW(nameBox, name, kPathSize);
    if (length >= kPathSize) {
        ShowTooLong(hwnd, name);
        return;
    }
    if (FormResult(name, u""))
        Validate();
}

bool FileBrowser::FormResult(const WCHAR* name, const WCHAR* tail) {
    if (JoinPath(result, folder, name, tail))
        return true;
    ShowTooLong(hwnd, name);
    return false;
}

void FileBrowser::EnterFolder(const WCHAR* name) {
    WCHAR entered[kPathSize];
    if (!JoinPath(entered, folder, name, u"\\")) {
        ShowTooLong(hwnd, name);
        return;
    }
    WideCopy(folder, kPathSize, entered);
    ListFolder();
}

void FileBrowser::GoUp() {
    ParentFolder(folder);
    ListFolder();
}

void FileBrowser::Validate() {
    if (request->openMode && request->mustExist && !Exists(result, request->selectFolder != 0)) {
        ShowPathMessage(IDS_PATH_MISSING, result, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!request->openMode && request->confirmOverwrite && Exists(result, false) &&
        ShowPathMessage(IDS_OVERWRITE_QUESTION, result, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    Close(IDOK);
}

int FileBrowser::ShowPathMessage(UINT textId, const WCHAR* path, UINT type) const {
    WCHAR format[kResStringSize];
    LoadResString(format, textId);
    WCHAR text[kResStringSize + kPathSize];
    WideFormat(text, kResStringSize + kPathSize, format, path);
    WCHAR caption[kResStringSize];
    LoadResString(caption, IDS_WARNING);
    return MessageBoxW(hwnd, text, caption, type);
}

bool RunFileBrowser(FileBrowserRequest* request, HWND parent) {
    if (!request || !request->path)
        return false;
    FileBrowser browser(request);
    const INT_PTR ended =
        RunDialogTemplate(IDD_FILE_BROWSER, parent, &FileBrowser::Procedure, &browser);
    if (OpenDialogObject<FileBrowser>() == &browser)
        OpenDialogObject<FileBrowser>() = nullptr;
    if (ended != IDOK)
        return false;
    WideCopy(request->path, kPathSize, browser.result);
    return true;
}
