// The batch step dialog: dialog 127 with menu bar 105, the step's kind on a spinner list and
// the parameter fields that kind has, with browsing for paths and capturing a key.
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/shell/shell.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/base/dialog_base.h"
#include "talvo/base/file_browser_request.h"
#include "talvo/batch/batch_dialogs.h"
#include "talvo/batch/batch_file.h"
#include "talvo/batch/key_capture.h"
#include "talvo/res/batch_step_dialogs.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <iterator>

namespace {

constexpr UINT kOkCancelMenuBar = 105;
constexpr WORD kOkCommand = 40032;
constexpr WORD kCancelCommand = 40033;

// The browser's filters, each ended by a terminator; the literal's own terminator ends the list.
constexpr WCHAR kBrowseFilters[] = u"*.lnk\0*.exe\0*.*\0";

// The rows of the kind list, in the order the list shows them.
struct KindRow {
    UINT label;
    BatchStepKind kind;
};
constexpr KindRow kKindRows[] = {
    {IDS_STEP_RUN, BatchStepKind::Run},
    {IDS_STEP_PRESS_KEY, BatchStepKind::PressKey},
    {IDS_STEP_KEY_DOWN, BatchStepKind::KeyDown},
    {IDS_STEP_KEY_UP, BatchStepKind::KeyUp},
    {IDS_STEP_SLEEP, BatchStepKind::Sleep},
    {IDS_STEP_DELETE, BatchStepKind::DeleteFile},
    {IDS_STEP_COPY_FILE, BatchStepKind::CopyFile},
    {IDS_STEP_BEEP, BatchStepKind::Beep},
};
constexpr int kKindCount = static_cast<int>(std::size(kKindRows));

// Which parts of the dialog a kind uses. A label id of 0 hides the label (and, for the second
// field, its box).
struct FieldLayout {
    UINT firstLabel;
    bool firstBoxEnabled;
    LPARAM firstInputMode;
    bool firstButton;
    UINT secondLabel;
    bool secondButton;
};

FieldLayout LayoutOf(BatchStepKind kind) {
    switch (kind) {
    case BatchStepKind::Run:
        return {IDS_LABEL_PATH, true, EIM_TEXT, true, IDS_LABEL_PARAMETER, false};
    case BatchStepKind::PressKey:
    case BatchStepKind::KeyDown:
    case BatchStepKind::KeyUp:
        // The key code comes from the key capture only.
        return {IDS_LABEL_KEY_VALUE, false, EIM_NUMBERS, true, 0, false};
    case BatchStepKind::Sleep:
        return {IDS_LABEL_TIME, true, EIM_NUMBERS, false, 0, false};
    case BatchStepKind::DeleteFile:
        return {IDS_LABEL_PATH, true, EIM_TEXT, true, 0, false};
    case BatchStepKind::CopyFile:
        return {IDS_LABEL_PATH, true, EIM_TEXT, true, IDS_LABEL_PATH, true};
    case BatchStepKind::Beep:
        break;
    }
    return {0, true, EIM_TEXT, false, 0, false};
}

bool IsKeyKind(BatchStepKind kind) {
    return kind == BatchStepKind::PressKey || kind == BatchStepKind::KeyDown ||
           kind == BatchStepKind::KeyUp;
}

// Only these kinds' texts are made of comma fields; any other text is one field whole, commas
// included, so that a path with a comma keeps naming its own file.
bool HasCommaFields(BatchStepKind kind) {
    return kind == BatchStepKind::Run || kind == BatchStepKind::CopyFile;
}

class BatchStepDialog : public DialogBase {
public:
    BatchStepDialog(WCHAR stepKind, const WCHAR* stepText) : kind(stepKind) {
        WideCopy(text, std::size(text), stepText ? stepText : u"");
    }

    INT_PTR OnInitDialog(HWND dialog) {
        InitDialog(dialog, kOkCancelMenuBar);
        MakeFullScreen();
        kindList = GetDlgItem(dialog, IDC_STEP_KIND_LIST);
        for (const KindRow& row : kKindRows) {
            WCHAR label[kResStringSize];
            LoadResString(label, row.label);
            SendMessageW(kindList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
        }
        BatchStepKind stepKind = BatchStepKind::Run;
        if (!BatchStepKindOf(kind, stepKind))
            stepKind = BatchStepKind::Run;
        SendMessageW(kindList, LB_SETCURSEL, static_cast<WPARAM>(IndexOf(stepKind)), 0);
        FillBoxes(stepKind);
        SendDlgItemMessageW(dialog, IDC_STEP_SECOND_BOX, EM_SETINPUTMODE, 0, EIM_TEXT);
        ApplyLayout();
        return TRUE;
    }

    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM) {
        if (message != WM_COMMAND)
            return FALSE;
        return OnCommand(LOWORD(wParam), HIWORD(wParam));
    }

    WCHAR kind;
    WCHAR text[kBatchTextSize] = {0};

private:
    static int IndexOf(BatchStepKind stepKind) {
        for (int i = 0; i < kKindCount; ++i)
            if (kKindRows[i].kind == stepKind)
                return i;
        return 0;
    }

    // The kind of the selected row; false with no selection.
    bool SelectedKind(BatchStepKind& stepKind) const {
        const auto index = static_cast<int>(SendMessageW(kindList, LB_GETCURSEL, 0, 0));
        if (index < 0 || index >= kKindCount)
            return false;
        stepKind = kKindRows[index].kind;
        return true;
    }

    void FillBoxes(BatchStepKind stepKind) {
        if (!HasCommaFields(stepKind)) {
            SetDlgItemTextW(hwnd, IDC_STEP_FIRST_BOX, text);
            return;
        }
        const CommaFields fields(text);
        if (!fields.first || !*fields.first)
            return;
        SetDlgItemTextW(hwnd, IDC_STEP_FIRST_BOX, fields.first);
        if (fields.second && *fields.second)
            SetDlgItemTextW(hwnd, IDC_STEP_SECOND_BOX, fields.second);
    }

    void Show(int id, bool shown) const {
        ShowWindow(GetDlgItem(hwnd, id), shown ? SW_SHOW : SW_HIDE);
    }

    void SetLabel(int id, UINT textId) const {
        WCHAR label[kResStringSize];
        LoadResString(label, textId);
        SetDlgItemTextW(hwnd, id, label);
    }

    // The boxes keep what they hold whatever the kind; OK reads only what the kind uses.
    void ApplyLayout() {
        BatchStepKind stepKind = BatchStepKind::Run;
        if (!SelectedKind(stepKind)) {
            for (int id : {IDC_STEP_FIRST_LABEL, IDC_STEP_FIRST_BOX, IDC_STEP_FIRST_BROWSE,
                           IDC_STEP_SECOND_LABEL, IDC_STEP_SECOND_BOX, IDC_STEP_SECOND_BROWSE})
                Show(id, false);
            return;
        }
        const FieldLayout layout = LayoutOf(stepKind);
        if (layout.firstLabel)
            SetLabel(IDC_STEP_FIRST_LABEL, layout.firstLabel);
        Show(IDC_STEP_FIRST_LABEL, layout.firstLabel != 0);
        HWND firstBox = GetDlgItem(hwnd, IDC_STEP_FIRST_BOX);
        EnableWindow(firstBox, layout.firstBoxEnabled);
        SendMessageW(firstBox, EM_SETINPUTMODE, 0, layout.firstInputMode);
        Show(IDC_STEP_FIRST_BOX, layout.firstLabel != 0);
        Show(IDC_STEP_FIRST_BROWSE, layout.firstButton);
        if (layout.secondLabel)
            SetLabel(IDC_STEP_SECOND_LABEL, layout.secondLabel);
        Show(IDC_STEP_SECOND_LABEL, layout.secondLabel != 0);
        Show(IDC_STEP_SECOND_BOX, layout.secondLabel != 0);
        Show(IDC_STEP_SECOND_BROWSE, layout.secondButton);
    }

    INT_PTR OnCommand(WORD command, WORD code) {
        switch (command) {
        case IDC_STEP_KIND_LIST:
            if (code == LBN_SELCHANGE)
                ApplyLayout();
            return TRUE;
        case IDC_STEP_FIRST_BROWSE:
            OnFirstButton();
            return TRUE;
        case IDC_STEP_SECOND_BROWSE:
            Browse(IDC_STEP_SECOND_BOX);
            return TRUE;
        case kOkCommand:
            Accept();
            return TRUE;
        case kCancelCommand:
            Close(2);
            return TRUE;
        case IDOK:
        case IDCANCEL:
            // The Done button and Escape do not end this dialog: only its menu bar does.
            return TRUE;
        default:
            return FALSE;
        }
    }

    void OnFirstButton() {
        BatchStepKind stepKind = BatchStepKind::Run;
        if (SelectedKind(stepKind) && IsKeyKind(stepKind)) {
            const UINT key = CaptureKey(hwnd);
            if (key == 0)
                return;
            WCHAR number[16];
            WideFormat(number, std::size(number), u"%d", static_cast<int>(key));
            SetDlgItemTextW(hwnd, IDC_STEP_FIRST_BOX, number);
            return;
        }
        Browse(IDC_STEP_FIRST_BOX);
    }

    // Both buttons start where the first box's path points, whichever box they fill.
    void Browse(int targetBox) {
        WCHAR current[kPathSize] = {0};
        GetDlgItemTextW(hwnd, IDC_STEP_FIRST_BOX, current, kPathSize);
        WCHAR chosen[kPathSize] = {0};
        if (BrowseFromPath(hwnd, current, kBrowseFilters, chosen))
            SetDlgItemTextW(hwnd, targetBox, chosen);
    }

    void Accept() {
        BatchStepKind stepKind = BatchStepKind::Run;
        if (!SelectedKind(stepKind))
            return;
        if (stepKind == BatchStepKind::Beep) {
            kind = static_cast<WCHAR>(BatchStepKind::Beep);
            text[0] = 0;
            Close(1);
            return;
        }
        WCHAR first[kBatchTextSize] = {0};
        WCHAR second[kBatchTextSize] = {0};
        GetDlgItemTextWhole(hwnd, IDC_STEP_FIRST_BOX, first, kBatchTextSize);
        GetDlgItemTextWhole(hwnd, IDC_STEP_SECOND_BOX, second, kBatchTextSize);
        if (first[0] == 0 || (stepKind == BatchStepKind::CopyFile && second[0] == 0)) {
            ShowInfoBox(hwnd, IDS_STEP_CONTENT_MISSING, IDS_WARNING);
            return;
        }
        kind = static_cast<WCHAR>(stepKind);
        WideCopy(text, std::size(text), first);
        const bool withSecond = stepKind == BatchStepKind::CopyFile ||
                                (stepKind == BatchStepKind::Run && second[0] != 0);
        if (withSecond) {
            const std::size_t length = WideLength(text);
            if (length + 1 < std::size(text)) {
                text[length] = u',';
                WideCopy(text + length + 1, std::size(text) - length - 1, second);
            }
        }
        Close(1);
    }

    HWND kindList = nullptr;
};

} // namespace

INT_PTR ShowBatchStepDialog(HWND owner, WCHAR* kind, WCHAR* text) {
    BatchStepDialog dialog(*kind, text);
    const INT_PTR result = RunDialog(IDD_BATCH_STEP, owner, &dialog);
    if (result != 1)
        return result;
    *kind = dialog.kind;
    if (text)
        WideCopy(text, kBatchTextSize, dialog.text);
    return result;
}
