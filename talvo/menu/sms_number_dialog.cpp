// The SMS Number dialog: dialog 128 with menu bar 105; OK and Done keep the typed number.
#include "talvo/menu/sms_number_dialog.h"

#include "platform/controls/edit.h"
#include "platform/window/dialog.h"
#include "talvo/base/display_scale.h"
#include "talvo/util/util.h"

#include <iterator>

namespace {

constexpr UINT kSmsNumberTemplate = 128;
constexpr UINT kOkCancelMenuBar = 105;
constexpr int kNumberBox = 1028;
constexpr WORD kOkCommand = 40032;
constexpr WORD kCancelCommand = 40033;
// The box ends this many pixels inside the dialog's right edge.
constexpr int kBoxMargin = 4;

} // namespace

INT_PTR SmsNumberDialog::Show(HWND owner) {
    return RunDialog(kSmsNumberTemplate, owner, this);
}

INT_PTR SmsNumberDialog::OnInitDialog(HWND dialog) {
    InitDialog(dialog, kOkCancelMenuBar);
    SendDlgItemMessageW(dialog, kNumberBox, EM_SETINPUTMODE, 0, EIM_NUMBERS);
    MakeFullScreen();
    return TRUE;
}

INT_PTR SmsNumberDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        OnSize(LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return TRUE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam));
    default:
        return FALSE;
    }
}

void SmsNumberDialog::OnSize(int width, int height) {
    if (width == 0 || height == 0)
        return;
    StretchRight(GetDlgItem(hwnd, kNumberBox), hwnd, width, px(kBoxMargin));
}

INT_PTR SmsNumberDialog::OnCommand(WORD command) {
    switch (command) {
    case IDOK:
    case kOkCommand:
        GetDlgItemTextW(hwnd, kNumberBox, number, static_cast<int>(std::size(number)));
        Close(1);
        return TRUE;
    case IDCANCEL:
    case kCancelCommand:
        Close(2);
        return TRUE;
    default:
        return FALSE;
    }
}
