// The key capture window: dialog 109, which ends with the first key pressed while it is active.
#include "talvo/batch/key_capture.h"

#include "platform/kernel/kernel.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "talvo/base/dialog_base.h"
#include "talvo/base/display_scale.h"
#include "talvo/res/batch_step_dialogs.h"

namespace {

// Asks the shell to route every key to the active window, or to stop doing so. Without the
// system library's export the shell keeps its keys and the capture sees the others.
void RouteAllKeys(BOOL on) {
    HMODULE coredll = LoadLibraryW(u"coredll.dll");
    if (!coredll)
        return;
    using AllKeysFunc = BOOL (*)(BOOL);
    if (auto allKeys = reinterpret_cast<AllKeysFunc>(GetProcAddressW(coredll, u"AllKeys")))
        allKeys(on);
    FreeLibrary(coredll);
}

// The left Windows key comes as a modifier ahead of many device buttons, and the process key
// stands in for a key the input method holds; neither is the button the user pressed.
bool IsCapturedKey(WPARAM virtualKey) {
    return virtualKey != VK_LWIN && virtualKey != VK_PROCESSKEY;
}

class KeyCaptureDialog : public DialogBase {
public:
    INT_PTR OnInitDialog(HWND dialog) {
        hwnd = dialog;
        const int height = GetSystemMetrics(SM_CYSCREEN) / 3;
        MoveWindow(dialog, px(5), height, GetSystemMetrics(SM_CXSCREEN) - px(10), height, FALSE);
        return TRUE;
    }

    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_ACTIVATE:
            RouteAllKeys(LOWORD(wParam) != WA_INACTIVE);
            return FALSE; // the dialog's own activation still places the focus
        case WM_GETDLGCODE:
            // Enter, Back, Tab and the arrows are keys to capture, not dialog navigation.
            SetWindowLongW(hwnd, DWL_MSGRESULT, DLGC_WANTALLKEYS);
            return TRUE;
        case WM_KEYDOWN:
            return OnKeyDown(wParam);
        case WM_SIZE:
            OnSize(LOWORD(lParam), HIWORD(lParam));
            return TRUE;
        default:
            return FALSE;
        }
    }

    UINT key = 0;

private:
    INT_PTR OnKeyDown(WPARAM virtualKey) {
        if (!IsCapturedKey(virtualKey))
            return TRUE;
        key = static_cast<UINT>(virtualKey);
        // The routing is given back here too, since an ended dialog may not be deactivated
        // before the next key arrives.
        RouteAllKeys(FALSE);
        EndDialog(hwnd, 1);
        return TRUE;
    }

    void OnSize(int width, int height) {
        if (width == 0 || height == 0)
            return;
        MoveWindow(GetDlgItem(hwnd, IDC_KEY_CAPTURE_TEXT), 0, 0, width, height, TRUE);
    }
};

} // namespace

UINT CaptureKey(HWND owner) {
    KeyCaptureDialog dialog;
    RunDialog(IDD_KEY_CAPTURE, owner, &dialog);
    return dialog.key;
}
