// The Options dialog: dialog 124 with menu bar 105 on the live settings record.
#include "talvo/skin/options_dialog.h"

#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/controls/up_down.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/base/display_scale.h"
#include "talvo/base/settings.h"
#include "talvo/batch/key_capture.h"
#include "talvo/res/options_dialog.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/startup_shortcut.h"
#include "talvo/util/util.h"

#include <iterator>
#include <utility>

namespace {

constexpr UINT kOkCancelMenuBar = 105;
constexpr WORD kOkCommand = 40032;
constexpr WORD kCancelCommand = 40033;

// Number boxes are read into 40 units; the delay box holds at most 4 digits.
constexpr int kNumberTextSize = 40;
constexpr int kDelayDigits = 4;

constexpr DWORD kMinDelay = 50;
constexpr DWORD kMaxDelay = 5000;
constexpr LONG kMinRows = 2;
constexpr LONG kMaxRows = 20;

// The group boxes end this many pixels inside the dialog's usable width, the lists this many.
constexpr int kGroupMargin = 2;
constexpr int kListMargin = 4;

// The one-row lists and the spinner beside each.
struct ListRow {
    int list;
    int spinner;
};
constexpr ListRow kListRows[] = {
    {IDC_OPTIONS_SOFT_KEYS, IDC_OPTIONS_SOFT_KEY_SPIN},
    {IDC_OPTIONS_RIGHT_SKIN, IDC_OPTIONS_RIGHT_SKIN_SPIN},
    {IDC_OPTIONS_LEFT_SKIN, IDC_OPTIONS_LEFT_SKIN_SPIN},
};

bool IsChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
void SetChecked(HWND dialog, int id, DWORD on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// The box's text as a decimal number; reading stops at the first character that is no digit,
// and an empty box reads as 0.
LONG ReadNumber(HWND dialog, int id) {
    WCHAR text[kNumberTextSize] = {0};
    GetDlgItemTextW(dialog, id, text, kNumberTextSize);
    return WideToLong(text, nullptr, 10);
}

bool IsEmpty(HWND dialog, int id) {
    return GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0;
}

void WriteNumber(HWND dialog, int id, DWORD value) {
    WCHAR text[16];
    WideFormat(text, std::size(text), u"%d", static_cast<int>(value));
    SetDlgItemTextW(dialog, id, text);
}

// The skin path a list's selection stands for: empty for "Default", for no selection and for
// a row that cannot be read.
void SkinPathOf(HWND list, WideString& skinName) {
    const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
    WCHAR title[kPathSize] = {0};
    if (row == LB_ERR || row == 0 ||
        SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) >= kPathSize ||
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(title)) ==
            LB_ERR) {
        skinName.Assign(u"");
        return;
    }
    WCHAR folder[kPathSize] = {0};
    GetProgramPath(folder, true);
    WCHAR path[kPathSize] = {0};
    WideFormat(path, std::size(path), u"%sskins\\%s.cfg", folder, title);
    skinName.Assign(path);
}

} // namespace

INT_PTR OptionsDialog::Run(HWND parentWindow, Settings* record) {
    settings = record;
    return RunDialog(IDD_OPTIONS, parentWindow, this);
}

INT_PTR OptionsDialog::OnInitDialog(HWND dialog) {
    InitDialog(dialog, kOkCancelMenuBar);
    rightSkins = GetDlgItem(dialog, IDC_OPTIONS_RIGHT_SKIN);
    leftSkins = GetDlgItem(dialog, IDC_OPTIONS_LEFT_SKIN);

    WCHAR shortcut[kPathSize] = {0};
    StartupShortcutPath(dialog, shortcut);
    SetChecked(dialog, IDC_OPTIONS_AUTO_RUN, PathExists(shortcut, false));

    const Settings& record = *settings;
    SetChecked(dialog, IDC_OPTIONS_USE_KEY, record.AutoRegister);
    SetChecked(dialog, IDC_OPTIONS_PAGING, record.MultiRowsEnabled);
    SetChecked(dialog, IDC_OPTIONS_RIGHT_SKIN_ON, record.OwnerDrawEnabled);
    SetChecked(dialog, IDC_OPTIONS_LEFT_SKIN_ON, record.OwnerDrawEnabled2);
    SetChecked(dialog, IDC_OPTIONS_RIGHT_HOTKEY_ON, record.Enabled);
    SetChecked(dialog, IDC_OPTIONS_LEFT_HOTKEY_ON, record.Enabled2);

    HWND softKeys = GetDlgItem(dialog, IDC_OPTIONS_SOFT_KEYS);
    for (UINT id : {IDS_RIGHT_SOFT_KEY, IDS_LEFT_SOFT_KEY, IDS_BOTH_SOFT_KEYS}) {
        WCHAR text[kResStringSize];
        LoadResString(text, id);
        SendMessageW(softKeys, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessageW(softKeys, LB_SETCURSEL, static_cast<WPARAM>(record.UsingLeftKey), 0);

    WCHAR defaultSkin[kResStringSize];
    LoadResString(defaultSkin, IDS_DEFAULT_SKIN);
    for (HWND list : {rightSkins, leftSkins})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(defaultSkin));
    FillSkinLists();
    SelectSkin(rightSkins, settings->SkinName.Text());
    SelectSkin(leftSkins, settings->SkinName2.Text());

    if (record.Key)
        WriteNumber(dialog, IDC_OPTIONS_RIGHT_KEY, record.Key);
    if (record.Key2)
        WriteNumber(dialog, IDC_OPTIONS_LEFT_KEY, record.Key2);
    WriteNumber(dialog, IDC_OPTIONS_DELAY, record.Delay);
    SendDlgItemMessageW(dialog, IDC_OPTIONS_DELAY, EM_LIMITTEXT, kDelayDigits, 0);
    WriteNumber(dialog, IDC_OPTIONS_ROWS, static_cast<DWORD>(record.RowsNum));
    for (int id : {IDC_OPTIONS_DELAY, IDC_OPTIONS_ROWS})
        SendDlgItemMessageW(dialog, id, EM_SETINPUTMODE, 0, EIM_NUMBERS);

    MakeFullScreen();
    Layout();
    return TRUE;
}

void OptionsDialog::FillSkinLists() {
    WCHAR pattern[kPathSize] = {0};
    GetProgramPath(pattern, true);
    WideAppend(pattern, kPathSize, u"skins\\*.cfg");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        WCHAR title[kPathSize] = {0};
        if (!FileTitle(found.cFileName, title))
            continue;
        for (HWND list : {rightSkins, leftSkins})
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void OptionsDialog::SelectSkin(HWND list, const WCHAR* skinPath) {
    WCHAR title[kPathSize] = {0};
    LRESULT row = 0;
    if (skinPath && *skinPath && FileTitle(skinPath, title)) {
        // The search begins after "Default" and comes back to it last.
        row = SendMessageW(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(title));
        if (row == LB_ERR)
            row = 0;
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

INT_PTR OptionsDialog::Handle(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return TRUE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam));
    default:
        return FALSE;
    }
}

INT_PTR OptionsDialog::OnCommand(WORD command) {
    switch (command) {
    case IDOK:
    case kOkCommand:
        Accept();
        return TRUE;
    case kCancelCommand:
    case IDCANCEL:
        Close(2);
        return TRUE;
    case IDC_OPTIONS_RIGHT_CAPTURE:
        Capture(IDC_OPTIONS_RIGHT_KEY);
        return TRUE;
    case IDC_OPTIONS_LEFT_CAPTURE:
        Capture(IDC_OPTIONS_LEFT_KEY);
        return TRUE;
    default:
        return FALSE;
    }
}

void OptionsDialog::Accept() {
    // Every check comes before the first value is stored, so that a refusal leaves the record as
    // it was and a Cancel after it keeps nothing of the refused edit.
    const LONG delay = ReadNumber(hwnd, IDC_OPTIONS_DELAY);
    if (delay != 0 &&
        (delay < static_cast<LONG>(kMinDelay) || delay > static_cast<LONG>(kMaxDelay))) {
        SetFocus(GetDlgItem(hwnd, IDC_OPTIONS_DELAY));
        return;
    }
    const LONG rows = ReadNumber(hwnd, IDC_OPTIONS_ROWS);
    if (rows < kMinRows || rows > kMaxRows) {
        SetDlgItemTextW(hwnd, IDC_OPTIONS_ROWS, u"");
        SetFocus(GetDlgItem(hwnd, IDC_OPTIONS_ROWS));
        ShowInfoBox(hwnd, IDS_ROWS_OUT_OF_RANGE, IDS_WARNING);
        // The closing notice hands the focus back to the dialog, not to the box.
        SetFocus(GetDlgItem(hwnd, IDC_OPTIONS_ROWS));
        return;
    }
    const bool rightHotkey = IsChecked(hwnd, IDC_OPTIONS_RIGHT_HOTKEY_ON);
    const bool leftHotkey = IsChecked(hwnd, IDC_OPTIONS_LEFT_HOTKEY_ON);
    for (auto [on, box] : {std::pair{rightHotkey, IDC_OPTIONS_RIGHT_KEY},
                           std::pair{leftHotkey, IDC_OPTIONS_LEFT_KEY}}) {
        if (on && IsEmpty(hwnd, box)) {
            SetFocus(GetDlgItem(hwnd, box));
            return;
        }
    }

    Settings& record = *settings;
    record.RowsNum = rows;
    record.Delay = static_cast<DWORD>(delay);
    const LRESULT softKeys = SendDlgItemMessageW(hwnd, IDC_OPTIONS_SOFT_KEYS, LB_GETCURSEL, 0, 0);
    if (softKeys != LB_ERR)
        record.UsingLeftKey = static_cast<LONG>(softKeys);
    if (rightHotkey)
        record.Key = static_cast<DWORD>(ReadNumber(hwnd, IDC_OPTIONS_RIGHT_KEY));
    record.Enabled = rightHotkey ? 1 : 0;
    if (leftHotkey)
        record.Key2 = static_cast<DWORD>(ReadNumber(hwnd, IDC_OPTIONS_LEFT_KEY));
    record.Enabled2 = leftHotkey ? 1 : 0;

    // The shortcut is written over the old one, never deleted first: a write that fails keeps
    // the start at boot that the user asked for. A failure is told, as the user would otherwise
    // learn of it only at the next boot; the other options are kept all the same.
    WCHAR shortcut[kPathSize] = {0};
    StartupShortcutPath(hwnd, shortcut);
    bool shortcutDone = true;
    if (IsChecked(hwnd, IDC_OPTIONS_AUTO_RUN)) {
        WCHAR target[kPathSize] = {0};
        StartupShortcutTarget(target);
        shortcutDone = SHCreateShortcut(shortcut, target) != FALSE;
    } else if (!DeleteFileW(shortcut)) {
        // A shortcut that is not there is already what the user asked for.
        const DWORD error = GetLastError();
        shortcutDone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (!shortcutDone)
        ShowInfoBox(hwnd, IDS_AUTO_RUN_NOT_SAVED, IDS_WARNING);

    record.AutoRegister = IsChecked(hwnd, IDC_OPTIONS_USE_KEY) ? 1 : 0;
    record.OwnerDrawEnabled = IsChecked(hwnd, IDC_OPTIONS_RIGHT_SKIN_ON) ? 1 : 0;
    record.OwnerDrawEnabled2 = IsChecked(hwnd, IDC_OPTIONS_LEFT_SKIN_ON) ? 1 : 0;
    record.MultiRowsEnabled = IsChecked(hwnd, IDC_OPTIONS_PAGING) ? 1 : 0;
    SkinPathOf(rightSkins, record.SkinName);
    SkinPathOf(leftSkins, record.SkinName2);
    Close(1);
}

void OptionsDialog::Capture(int keyBox) {
    const UINT key = CaptureKey(hwnd);
    if (key != 0)
        WriteNumber(hwnd, keyBox, key);
}

void OptionsDialog::Layout() {
    RECT client{};
    GetClientRect(hwnd, &client);
    // The dialog keeps room for its vertical scroll bar.
    const int width = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL);
    for (int id : {IDC_OPTIONS_RIGHT_GROUP, IDC_OPTIONS_LEFT_GROUP})
        StretchRight(GetDlgItem(hwnd, id), hwnd, width, px(kGroupMargin));
    for (const ListRow& row : kListRows) {
        HWND list = GetDlgItem(hwnd, row.list);
        StretchRight(list, hwnd, width, px(kListMargin));
        SendDlgItemMessageW(hwnd, row.spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
    }
}
