// The batch manager: dialog 126 with menu bar 114, listing the batch files of the toolkit
// folder and creating, copying, editing and deleting them.
#include "platform/controls/list_view.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/resource_images.h"
#include "platform/kernel/resources.h"
#include "platform/menus/menus.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/base/dialog_base.h"
#include "talvo/batch/batch_dialogs.h"
#include "talvo/batch/batch_file.h"
#include "talvo/batch/batch_list.h"
#include "talvo/res/batch_dialogs.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <iterator>

namespace {

constexpr UINT kManagerMenuBar = 114;

constexpr WORD kOkCommand = 40032;
constexpr WORD kNewCommand = 40333;
constexpr WORD kCopyCommand = 40335;
constexpr WORD kDeleteCommand = 40334;

class BatchManagerDialog : public DialogBase {
public:
    ~BatchManagerDialog() override {
        if (images)
            ImageList_Destroy(images);
    }

    INT_PTR OnInitDialog(HWND dialog);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND list = nullptr;
    HIMAGELIST images = nullptr;

private:
    INT_PTR OnCommand(WORD command);
    void FillList();
    // The name of the selected row into name (kPathSize units); false without a selection.
    bool SelectedName(WCHAR* name) const;
    void NewBatch();
    void EditBatch();
    void CopyBatch();
    void DeleteBatch();
    void UpdateEditMenu(HMENU menu) const;
    void Layout();
    void DrawRow(const DRAWITEMSTRUCT* draw) const;
};

INT_PTR BatchManagerDialog::OnInitDialog(HWND dialog) {
    InitDialog(dialog, kManagerMenuBar);
    MakeFullScreen();
    list = GetDlgItem(dialog, IDC_BATCH_LIST);
    PrepareBatchList(list);
    FillList();
    images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR, 16, 4);
    if (HICON icon = LoadIconW(ProgramInstance(), MAKEINTRESOURCEW(IDI_BATCH)))
        ImageList_AddIcon(images, icon);
    Layout();
    SetFocus(list);
    return FALSE;
}

INT_PTR BatchManagerDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return TRUE;
    case WM_DRAWITEM:
        DrawRow(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(IDC_BATCH_LIST) &&
            header->code == NM_DBLCLK)
            EditBatch();
        return TRUE;
    }
    case WM_INITMENUPOPUP:
        if (LOWORD(lParam) == kBatchEditButton)
            UpdateEditMenu(reinterpret_cast<HMENU>(wParam));
        return TRUE;
    case WM_HOTKEY:
        // The Back key closes the manager when it is let go.
        if (HIWORD(lParam) == VK_ESCAPE && (LOWORD(lParam) & MOD_KEYUP))
            Close(0);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam));
    default:
        return FALSE;
    }
}

INT_PTR BatchManagerDialog::OnCommand(WORD command) {
    switch (command) {
    case kOkCommand:
    case IDOK:
    case IDCANCEL:
        Close(0);
        return TRUE;
    case kNewCommand:
        NewBatch();
        return TRUE;
    case kBatchEditCommand:
        EditBatch();
        return TRUE;
    case kCopyCommand:
        CopyBatch();
        return TRUE;
    case kDeleteCommand:
        DeleteBatch();
        return TRUE;
    default:
        return FALSE;
    }
}

void BatchManagerDialog::FillList() {
    ListView_DeleteAllItems(list);
    WCHAR folder[kPathSize];
    GetProgramPath(folder, true);
    WCHAR pattern[kPathSize];
    if (WideFormat(pattern, std::size(pattern), u"%stoolkit", folder) < 0)
        return;
    CreateDirectoryW(pattern, nullptr);
    if (WideFormat(pattern, std::size(pattern), u"%stoolkit\\*.btr", folder) < 0)
        return;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        WCHAR name[kPathSize];
        WideCopy(name, std::size(name), found.cFileName);
        WCHAR* dot = WideFindLastChar(name, u'.');
        if (!dot || WideCompareNoCase(dot + 1, u"btr") != 0)
            continue;
        *dot = 0;
        LVITEMW row{};
        row.mask = LVIF_TEXT;
        row.iItem = ListView_GetItemCount(list);
        row.pszText = name;
        ListView_InsertItem(list, &row);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    SelectBatchRow(list, 0);
}

bool BatchManagerDialog::SelectedName(WCHAR* name) const {
    const int row = SelectedBatchRow(list);
    if (row < 0)
        return false;
    name[0] = 0;
    ListView_GetItemText(list, row, 0, name, kPathSize);
    return true;
}

void BatchManagerDialog::NewBatch() {
    if (ShowBatchEditor(hwnd, nullptr, true) == 1)
        FillList();
}

void BatchManagerDialog::EditBatch() {
    WCHAR name[kPathSize];
    if (SelectedName(name))
        ShowBatchEditor(hwnd, name, false);
}

void BatchManagerDialog::CopyBatch() {
    WCHAR name[kPathSize];
    if (!SelectedName(name))
        return;
    WCHAR format[kResStringSize];
    LoadResString(format, IDS_BATCH_COPY_NAME);
    WCHAR copyName[kPathSize];
    WCHAR source[kPathSize];
    WCHAR target[kPathSize];
    // A copy whose name or path would not fit is not made: a cut name would be another batch.
    if (WideFormat(copyName, std::size(copyName), format, name) < 0 ||
        !BatchFilePath(name, source) || !BatchFilePath(copyName, target))
        return;
    if (CopyFileW(source, target, FALSE))
        FillList();
}

void BatchManagerDialog::DeleteBatch() {
    WCHAR name[kPathSize];
    if (!SelectedName(name))
        return;
    const int row = SelectedBatchRow(list);
    WCHAR text[kResStringSize];
    WCHAR caption[kResStringSize];
    LoadResString(text, IDS_BATCH_DELETE_QUESTION);
    LoadResString(caption, IDS_CONFIRM);
    if (MessageBoxW(hwnd, text, caption, MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    WCHAR path[kPathSize];
    if (BatchFilePath(name, path) && DeleteFileW(path))
        ListView_DeleteItem(list, row);
}

void BatchManagerDialog::UpdateEditMenu(HMENU menu) const {
    const UINT state = SelectedBatchRow(list) < 0 ? MF_GRAYED : MF_ENABLED;
    for (WORD command : {kCopyCommand, kBatchEditCommand, kDeleteCommand})
        EnableMenuItem(menu, command, MF_BYCOMMAND | state);
    EnableMenuItem(menu, kNewCommand, MF_BYCOMMAND | MF_ENABLED);
}

void BatchManagerDialog::Layout() {
    RECT client{};
    GetClientRect(hwnd, &client);
    MoveWindow(list, 0, 0, client.right, client.bottom, FALSE);
    SizeBatchColumn(list, client.right, 0);
}

void BatchManagerDialog::DrawRow(const DRAWITEMSTRUCT* draw) const {
    WCHAR name[kPathSize] = {0};
    ListView_GetItemText(list, static_cast<int>(draw->itemID), 0, name, kPathSize);
    WCHAR placeholder[kResStringSize];
    LoadResString(placeholder, IDS_BATCH_EMPTY_ROW);
    DrawBatchRow(draw, images, 0, name, placeholder);
}

} // namespace

void ShowBatchManager(HWND owner) {
    BatchManagerDialog dialog;
    RunDialog(IDD_BATCH_MANAGER, owner, &dialog, &BatchListDialogProc<BatchManagerDialog>);
}
