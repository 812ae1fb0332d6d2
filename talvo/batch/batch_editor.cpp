// The batch editor: dialog 125 with menu bar 113, the steps of one batch file as a list that is
// edited step by step and saved back to the file.
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/resource_images.h"
#include "platform/kernel/resources.h"
#include "platform/menus/menus.h"
#include "platform/shell/full_screen.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/base/dialog_base.h"
#include "talvo/base/display_scale.h"
#include "talvo/batch/batch_dialogs.h"
#include "talvo/batch/batch_file.h"
#include "talvo/batch/batch_list.h"
#include "talvo/res/batch_dialogs.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr UINT kEditorMenuBar = 113;

constexpr WORD kSaveCommand = 40017;
constexpr WORD kCancelCommand = 40332;
constexpr WORD kDeleteCommand = 40339;
constexpr WORD kUpCommand = 40340;
constexpr WORD kDownCommand = 40341;

// The Insert items and the kind letter each inserts.
constexpr struct {
    WORD command;
    WCHAR kind;
} kInsertCommands[] = {
    {40327, u'r'}, {40328, u's'}, {40329, u'k'}, {40331, u'd'},
    {40330, u'u'}, {40342, u'c'}, {40343, u'x'}, {40344, u'b'},
};

// The image of each kind letter in bitmap 126.
int StepImage(WCHAR kind) {
    constexpr WCHAR kOrder[] = u"rskducxb";
    for (int i = 0; kOrder[i]; ++i) {
        if (kOrder[i] == (kind | 0x20))
            return i;
    }
    return -1;
}

// A Beep step has no text; every other kind keeps its text, even an empty one.
const WCHAR* StepTextOf(WCHAR kind, const WCHAR* text) {
    return (kind | 0x20) == u'b' ? nullptr : text;
}

// True when a file (not a folder) is at path. A path whose folder is missing has no file to
// overwrite: saving there fails with the write error, without a question first.
bool FileIsThere(const WCHAR* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// True when name can be a file's name inside the toolkit folder: a name that leads elsewhere
// or that no file can carry would write to another place, or fail half-way.
bool IsBatchFileName(const WCHAR* name) {
    for (const WCHAR* c = name; *c; ++c) {
        if (*c < 0x20 || WideFindChar(u"\\/:*?\"<>|", *c))
            return false;
        if (c[0] == u'.' && c[1] == u'.')
            return false;
    }
    return true;
}

class BatchEditorDialog : public DialogBase {
public:
    BatchEditorDialog(const WCHAR* batchName, bool isNew) : newFile(isNew) {
        WideCopy(name, std::size(name), batchName ? batchName : u"");
    }
    // Reads an existing batch's steps before the dialog opens; false when the file holds a line
    // too long to keep, which a save would lose.
    bool LoadSteps();
    ~BatchEditorDialog() override {
        if (images)
            ImageList_Destroy(images);
    }

    INT_PTR OnInitDialog(HWND dialog);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND list = nullptr;
    HWND nameBox = nullptr;
    HIMAGELIST images = nullptr;
    WCHAR name[kPathSize] = {0};
    bool dirty = false;
    bool newFile = false;
    // An existing batch's steps, read before the dialog opens and handed to its rows.
    std::vector<std::unique_ptr<BatchStep>> loaded;

private:
    INT_PTR OnCommand(WORD command);
    BatchStep* StepAt(int row) const;
    void AppendStep(BatchStep* step);
    void Insert(WCHAR kind);
    void EditStep();
    void DeleteStep();
    void Move(int offset);
    void Save();
    void OnBackKey(WPARAM wParam, LPARAM lParam);
    void UpdateEditMenu(HMENU menu) const;
    void Layout();
    void DrawRow(const DRAWITEMSTRUCT* draw) const;
};

INT_PTR BatchEditorDialog::OnInitDialog(HWND dialog) {
    InitDialog(dialog, kEditorMenuBar);
    list = GetDlgItem(dialog, IDC_BATCH_LIST);
    nameBox = GetDlgItem(dialog, IDC_BATCH_NAME);
    images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR, 1, 2);
    if (HBITMAP strip = LoadBitmapW(ProgramInstance(), MAKEINTRESOURCEW(IDB_BATCH_STEPS))) {
        ImageList_AddMasked(images, strip, RGB(255, 255, 255));
        DeleteObject(strip);
    }
    MakeFullScreen();
    PrepareBatchList(list);
    SendMessageW(nameBox, EM_LIMITTEXT, kPathSize - 1, 0);
    if (newFile) {
        WCHAR text[kResStringSize];
        LoadResString(text, IDS_NEW_BATCH_NAME);
        SetWindowTextW(nameBox, text);
    } else {
        SetWindowTextW(nameBox, name);
        EnableWindow(nameBox, FALSE);
        for (auto& step : loaded)
            AppendStep(step.release());
        loaded.clear();
        if (ListView_GetItemCount(list) > 0)
            SelectBatchRow(list, 0);
    }
    Layout();
    // The dialog manager gives the first focus: to the name box of a new batch, with its text
    // selected so that a typed name replaces it; to the list otherwise, as the name box of an
    // existing batch is disabled.
    return TRUE;
}

INT_PTR BatchEditorDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (LOWORD(lParam) && HIWORD(lParam))
            Layout();
        return TRUE;
    case WM_DRAWITEM:
        DrawRow(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != static_cast<UINT_PTR>(IDC_BATCH_LIST))
            return TRUE;
        if (header->code == LVN_DELETEITEM)
            delete reinterpret_cast<BatchStep*>(
                reinterpret_cast<const NMLISTVIEW*>(lParam)->lParam);
        else if (header->code == NM_DBLCLK)
            EditStep();
        return TRUE;
    }
    case WM_INITMENUPOPUP:
        if (LOWORD(lParam) == kBatchEditButton)
            UpdateEditMenu(reinterpret_cast<HMENU>(wParam));
        return TRUE;
    case WM_HOTKEY:
        OnBackKey(wParam, lParam);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam));
    default:
        return FALSE;
    }
}

INT_PTR BatchEditorDialog::OnCommand(WORD command) {
    for (const auto& insert : kInsertCommands) {
        if (insert.command == command) {
            Insert(insert.kind);
            return TRUE;
        }
    }
    switch (command) {
    case kSaveCommand:
    case IDOK:
        Save();
        return TRUE;
    case kCancelCommand:
    case IDCANCEL:
        Close(2);
        return TRUE;
    case kBatchEditCommand:
        EditStep();
        return TRUE;
    case kDeleteCommand:
        DeleteStep();
        return TRUE;
    case kUpCommand:
        Move(-1);
        return TRUE;
    case kDownCommand:
        Move(1);
        return TRUE;
    default:
        return FALSE;
    }
}

bool BatchEditorDialog::LoadSteps() {
    WCHAR path[kPathSize];
    bool lineLost = false;
    if (!newFile && BatchFilePath(name, path))
        LoadBatchSteps(path, loaded, &lineLost);
    return !lineLost;
}

BatchStep* BatchEditorDialog::StepAt(int row) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (row < 0 || !ListView_GetItem(list, &item))
        return nullptr;
    return reinterpret_cast<BatchStep*>(item.lParam);
}

void BatchEditorDialog::AppendStep(BatchStep* step) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = ListView_GetItemCount(list);
    item.lParam = reinterpret_cast<LPARAM>(step);
    if (ListView_InsertItem(list, &item) < 0)
        delete step;
}

void BatchEditorDialog::Insert(WCHAR kind) {
    WCHAR text[kBatchTextSize] = {0};
    if (ShowBatchStepDialog(hwnd, &kind, text) != 1)
        return;
    AppendStep(new BatchStep(kind, StepTextOf(kind, text)));
    SelectBatchRow(list, 0);
    SetFocus(list);
    dirty = true;
}

void BatchEditorDialog::EditStep() {
    const int row = SelectedBatchRow(list);
    BatchStep* step = StepAt(row);
    if (!step)
        return;
    // The step dialog would cut the text, and the cut text would run.
    if (IsOverLongStep(*step)) {
        ShowInfoBox(hwnd, IDS_BATCH_STEP_TOO_LONG, IDS_WARNING);
        return;
    }
    WCHAR kind = step->kind;
    WCHAR text[kBatchTextSize] = {0};
    if (step->text.HasText())
        WideCopy(text, std::size(text), step->text.Text());
    if (ShowBatchStepDialog(hwnd, &kind, text) != 1)
        return;
    step->kind = kind;
    step->text = StepTextOf(kind, text);
    ListView_RedrawItems(list, row, row);
    dirty = true;
}

void BatchEditorDialog::DeleteStep() {
    const int row = SelectedBatchRow(list);
    if (row < 0)
        return;
    ListView_DeleteItem(list, row);
    dirty = true;
}

void BatchEditorDialog::Move(int offset) {
    const int row = SelectedBatchRow(list);
    const int other = row + offset;
    if (row < 0 || other < 0 || other >= ListView_GetItemCount(list))
        return;
    LVITEMW first{};
    first.mask = LVIF_PARAM;
    first.iItem = row;
    LVITEMW second{};
    second.mask = LVIF_PARAM;
    second.iItem = other;
    ListView_GetItem(list, &first);
    ListView_GetItem(list, &second);
    std::swap(first.lParam, second.lParam);
    ListView_SetItem(list, &first);
    ListView_SetItem(list, &second);
    SelectBatchRow(list, other);
    ListView_EnsureVisible(list, other, FALSE);
    ListView_RedrawItems(list, std::min(row, other), std::max(row, other));
    dirty = true;
}

void BatchEditorDialog::Save() {
    if (GetWindowTextLengthW(nameBox) == 0) {
        ShowInfoBox(hwnd, IDS_BATCH_NAME_MISSING, IDS_WARNING);
        return;
    }
    if (!dirty) {
        Close(1);
        return;
    }
    WCHAR typed[kPathSize] = {0};
    GetWindowTextW(nameBox, typed, kPathSize);
    WCHAR path[kPathSize];
    if ((newFile && !IsBatchFileName(typed)) || !BatchFilePath(typed, path)) {
        ShowInfoBox(hwnd, IDS_BATCH_WRITE_ERROR, IDS_WARNING);
        return;
    }
    if (newFile && FileIsThere(path)) {
        WCHAR text[kResStringSize];
        WCHAR caption[kResStringSize];
        LoadResString(text, IDS_BATCH_FILE_EXISTS);
        LoadResString(caption, IDS_CONFIRM);
        if (MessageBoxW(hwnd, text, caption, MB_ICONWARNING | MB_YESNO) != IDYES)
            return;
    }
    std::vector<const BatchStep*> steps;
    const int count = ListView_GetItemCount(list);
    for (int row = 0; row < count; ++row)
        steps.push_back(StepAt(row));
    if (!WriteBatchFile(path, steps)) {
        ShowInfoBox(hwnd, IDS_BATCH_WRITE_ERROR, IDS_WARNING);
        return;
    }
    Close(1);
}

void BatchEditorDialog::OnBackKey(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(lParam) != VK_ESCAPE)
        return;
    if (GetFocus() == nameBox) {
        SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return;
    }
    if (!(LOWORD(lParam) & MOD_KEYUP))
        SetFocus(nameBox);
}

void BatchEditorDialog::UpdateEditMenu(HMENU menu) const {
    const int row = SelectedBatchRow(list);
    const int last = ListView_GetItemCount(list) - 1;
    auto enable = [menu](WORD command, bool on) {
        EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    enable(kBatchEditCommand, row >= 0);
    enable(kDeleteCommand, row >= 0);
    enable(kUpCommand, row > 0);
    enable(kDownCommand, row >= 0 && row < last);
}

void BatchEditorDialog::Layout() {
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = client.right;
    const int height = client.bottom;
    RECT listRect{};
    GetWindowRect(list, &listRect);
    POINT corner{listRect.left, listRect.top};
    ScreenToClient(hwnd, &corner);
    MoveWindow(list, corner.x, corner.y, width - 2 * corner.x, height - corner.y - corner.x, FALSE);
    SizeBatchColumn(list, width, 2 * corner.x);

    RECT boxRect{};
    GetWindowRect(nameBox, &boxRect);
    POINT boxCorner{boxRect.left, boxRect.top};
    ScreenToClient(hwnd, &boxCorner);
    const int boxHeight = boxRect.bottom - boxRect.top;
    MoveWindow(GetDlgItem(hwnd, IDC_BATCH_LINE), 0, boxCorner.y + boxHeight + 1, width, 1, FALSE);
    MoveWindow(nameBox, boxCorner.x, boxCorner.y, width - 4 - boxCorner.x, boxHeight, TRUE);
}

void BatchEditorDialog::DrawRow(const DRAWITEMSTRUCT* draw) const {
    const auto* step = reinterpret_cast<const BatchStep*>(draw->itemData);
    if (!step)
        return;
    if (!step->text.HasText()) {
        DrawBatchRow(draw, images, StepImage(step->kind), nullptr, nullptr);
        return;
    }
    // An over-long step shows as much as a step dialog holds: the row has room for far less,
    // and drawing a text of a million units would hold the screen up.
    WCHAR shown[kBatchTextSize];
    WideCopy(shown, std::size(shown),
             WideView(step->text.Text(), static_cast<std::size_t>(step->text.Length())));
    DrawBatchRow(draw, images, StepImage(step->kind), shown, nullptr);
}

} // namespace

INT_PTR ShowBatchEditor(HWND owner, const WCHAR* name, bool newFile) {
    BatchEditorDialog dialog(name, newFile);
    if (!dialog.LoadSteps()) {
        ShowInfoBox(owner, IDS_BATCH_LINE_NOT_KEPT, IDS_WARNING);
        return 2;
    }
    return RunDialog(IDD_BATCH_EDITOR, owner, &dialog, &BatchListDialogProc<BatchEditorDialog>);
}
