// The Setting dialog: dialog 104 with menu bar 105, showing the fields that suit the item and
// browsing for its shortcut.
#include "talvo/menu/item_setting_dialog.h"

#include "platform/controls/edit.h"
#include "platform/shell/shell.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/base/display_scale.h"
#include "talvo/base/file_browser_request.h"
#include "talvo/menu/menu_file.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <iterator>

namespace {

constexpr UINT kSettingTemplate = 104;
constexpr UINT kOkCancelMenuBar = 105;

constexpr int kCaptionBox = 1001;
constexpr int kPathBox = 1002;
constexpr int kBrowseButton = 1003;
constexpr int kParameterBox = 1012;
constexpr int kCaptionLabel = 1018;
constexpr int kPathLabel = 1019;
constexpr int kParameterLabel = 1020;

constexpr WORD kOkCommand = 40032;
constexpr WORD kCancelCommand = 40033;

constexpr int kCaptionSize = sizeof(ItemSettingDialog::caption) / sizeof(WCHAR);

// The button ends this many pixels inside the dialog's right edge, and the boxes this many
// before the button's width.
constexpr int kButtonMargin = 2;
constexpr int kBoxGap = 6;

// The browser's filters, each ended by a terminator; the literal's own terminator ends the list.
constexpr WCHAR kBrowseFilters[] = u"*.lnk\0*.exe\0*.btr\0*.*\0";

bool IsBuiltInPath(const WCHAR* path) {
    return path[0] == u'|';
}

} // namespace

ItemSettingDialog::ItemSettingDialog(const WCHAR* itemCaption, const WCHAR* itemPath,
                                     const WCHAR* itemParameter, MenuItemKind itemKind,
                                     bool itemIsRoot)
    : kind(itemKind), isRoot(itemIsRoot ? 1 : 0) {
    CopyWhole(caption, std::size(caption), itemCaption);
    WideCopy(path, std::size(path), itemPath ? itemPath : u"");
    WideCopy(parameter, std::size(parameter), itemParameter ? itemParameter : u"");
}

INT_PTR ItemSettingDialog::Show(HWND owner) {
    return RunDialog(kSettingTemplate, owner, this);
}

INT_PTR ItemSettingDialog::OnInitDialog(HWND dialog) {
    InitDialog(dialog, kOkCancelMenuBar);
    MakeFullScreen();
    if (isRoot)
        kind = MenuItemKind::Popup;
    SetDlgItemTextW(dialog, kCaptionBox, caption);
    SetDlgItemTextW(dialog, kPathBox, path);
    SetDlgItemTextW(dialog, kParameterBox, parameter);
    SendDlgItemMessageW(dialog, kPathBox, EM_SETINPUTMODE, 0, EIM_TEXT);
    ShowFields();
    if (kind != MenuItemKind::Separator)
        return TRUE;
    // Nothing of a separator can be edited, so no box takes the focus.
    SetFocus(dialog);
    return FALSE;
}

void ItemSettingDialog::ShowFields() {
    UINT titleId = 0;
    if (kind == MenuItemKind::Popup)
        titleId = IDS_INSERT_POPUP;
    else if (kind != MenuItemKind::Separator)
        titleId = IDS_INSERT_SHORTCUT;
    if (titleId) {
        WCHAR title[kResStringSize];
        LoadResString(title, titleId);
        SetWindowTextW(hwnd, title);
    }
    // A command whose path is a program, shortcut or document shows where it leads; a pop-up,
    // a separator and a built-in command have only their caption.
    const bool showPath =
        kind != MenuItemKind::Popup && kind != MenuItemKind::Separator && !IsBuiltInPath(path);
    for (int id : {kPathLabel, kPathBox, kBrowseButton, kParameterLabel, kParameterBox})
        ShowWindow(GetDlgItem(hwnd, id), showPath ? SW_SHOW : SW_HIDE);
    // A separator's caption is shown as it is, but OK does not read it.
    EnableWindow(GetDlgItem(hwnd, kCaptionBox), kind != MenuItemKind::Separator);
    EnableWindow(GetDlgItem(hwnd, kCaptionLabel), kind != MenuItemKind::Separator);
}

INT_PTR ItemSettingDialog::Handle(UINT message, WPARAM wParam, LPARAM) {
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

INT_PTR ItemSettingDialog::OnCommand(WORD command) {
    switch (command) {
    case kBrowseButton:
        Browse();
        return TRUE;
    case kOkCommand:
        Accept();
        return TRUE;
    case kCancelCommand:
    case IDCANCEL:
        Close(2);
        return TRUE;
    case IDOK:
        // The Done button does not end this dialog: only its menu bar does.
        return TRUE;
    default:
        return FALSE;
    }
}

void ItemSettingDialog::Accept() {
    if (kind == MenuItemKind::Separator) {
        WideCopy(caption, std::size(caption), u"[--]");
        path[0] = 0;
        parameter[0] = 0;
        Close(1);
        return;
    }
    // The caption is read aside first, so that an empty one leaves every text as it was.
    WCHAR typed[kCaptionSize] = {0};
    GetDlgItemTextWhole(hwnd, kCaptionBox, typed, static_cast<int>(std::size(typed)));
    if (typed[0] == 0)
        return;
    // So is the path: one that the menu file would not give back as it is refused, with a
    // notice, and the dialog stays open on it for the user to mend.
    WCHAR typedPath[kPathSize] = {0};
    if (IsBuiltInPath(path))
        WideCopy(typedPath, std::size(typedPath), path);
    else
        GetDlgItemTextWhole(hwnd, kPathBox, typedPath, static_cast<int>(std::size(typedPath)));
    if (!PathFitsMenuFile(typedPath)) {
        ShowInfoBox(hwnd, IDS_PATH_HOLDS_PERCENT, IDS_WARNING);
        HWND pathBox = GetDlgItem(hwnd, kPathBox);
        SetFocus(pathBox);
        SendMessageW(pathBox, EM_SETSEL, 0, -1);
        return;
    }
    WideCopy(caption, std::size(caption), typed);
    WideCopy(path, std::size(path), typedPath);
    GetDlgItemTextWhole(hwnd, kParameterBox, parameter, static_cast<int>(std::size(parameter)));
    Close(1);
}

void ItemSettingDialog::Browse() {
    WCHAR current[kPathSize] = {0};
    GetDlgItemTextW(hwnd, kPathBox, current, kPathSize);
    WCHAR chosen[kPathSize] = {0};
    if (!BrowseFromPath(hwnd, current, kBrowseFilters, chosen))
        return;
    SetDlgItemTextW(hwnd, kPathBox, chosen);
    if (GetWindowTextLengthW(GetDlgItem(hwnd, kCaptionBox)) > 0)
        return;
    WCHAR title[kPathSize] = {0};
    if (FileTitle(chosen, title))
        SetDlgItemTextW(hwnd, kCaptionBox, title);
}

void ItemSettingDialog::Layout() {
    RECT client{};
    GetClientRect(hwnd, &client);
    const int width = client.right - client.left;
    HWND button = GetDlgItem(hwnd, kBrowseButton);
    RECT buttonRect{};
    GetWindowRect(button, &buttonRect);
    const int buttonWidth = buttonRect.right - buttonRect.left;
    AlignRight(button, hwnd, width, px(kButtonMargin));
    for (int id : {kCaptionBox, kPathBox, kParameterBox})
        StretchRight(GetDlgItem(hwnd, id), hwnd, width, buttonWidth + px(kBoxGap));
}
