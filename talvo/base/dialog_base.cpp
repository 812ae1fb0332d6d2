// The common dialog set-up and close, the Back key's forwarding and the current dialog.
#include "talvo/base/dialog_base.h"

#include "platform/kernel/resources.h"
#include "platform/shell/full_screen.h"
#include "platform/shell/menu_bar.h"
#include "platform/window/dialog.h"
#include "talvo/util/util.h"

namespace {

kernel::ProcessLocal<HWND> currentDialog;

} // namespace

void DialogBase::InitDialog(HWND dialog, UINT menuBarId) {
    hwnd = dialog;
    if (!parent)
        parent = GetParent(dialog);
    if (menuBarId != 0) {
        SHMENUBARINFO bar{};
        bar.cbSize = 36;
        bar.hwndParent = dialog;
        bar.nToolBarId = menuBarId;
        bar.hInstRes = ProgramInstance();
        if (SHCreateMenuBar(&bar)) {
            menuBar = bar.hwndMB;
            SendMessageW(
                menuBar, SHCMBM_OVERRIDEKEY, VK_ESCAPE,
                MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
        }
    }
    SetCurrentDialog(dialog);
}

void DialogBase::MakeFullScreen() const {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = hwnd;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
    SHInitDialog(&info);
}

void DialogBase::Close(INT_PTR result) {
    SetCurrentDialog(parent);
    if (menuBar) {
        DestroyWindow(menuBar);
        menuBar = nullptr;
    }
    EndDialog(hwnd, result);
}

bool DialogBase::HandBackKey(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HIWORD(static_cast<DWORD_PTR>(lParam)) != VK_ESCAPE)
        return false;
    SHSendBackToFocusWindow(message, wParam, lParam);
    return true;
}

INT_PTR RunDialogTemplate(UINT templateId, HWND parent, DLGPROC proc, DialogBase* object) {
    object->parent = parent;
    return DialogBoxParamW(ProgramInstance(), MAKEINTRESOURCEW(templateId), parent, proc,
                           reinterpret_cast<LPARAM>(object));
}

HWND CurrentDialog() {
    return currentDialog.Get();
}
void SetCurrentDialog(HWND dialog) {
    currentDialog.Get() = dialog;
}
