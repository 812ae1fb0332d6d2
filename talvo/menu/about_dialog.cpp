// The About dialog: dialog 108 with menu bar 112, closed by its OK button or the Done button.
#include "talvo/menu/about_dialog.h"

#include "platform/window/dialog.h"
#include "talvo/base/dialog_base.h"

namespace {

constexpr UINT kAboutTemplate = 108;
constexpr UINT kAboutMenuBar = 112;
constexpr WORD kOkCommand = 40032;

class AboutDialog : public DialogBase {
public:
    INT_PTR OnInitDialog(HWND dialog) {
        InitDialog(dialog, kAboutMenuBar);
        MakeFullScreen();
        return TRUE;
    }

    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM) {
        if (message != WM_COMMAND)
            return FALSE;
        const WORD command = LOWORD(wParam);
        if (command != IDOK && command != kOkCommand)
            return FALSE;
        Close(0);
        return TRUE;
    }
};

} // namespace

void ShowAbout(HWND owner) {
    AboutDialog dialog;
    RunDialog(kAboutTemplate, owner, &dialog);
}
