// The SMS Number dialog: the telephone number of a "New SMS" entry.
#pragma once

#include "talvo/base/dialog_base.h"

class SmsNumberDialog : public DialogBase {
public:
    // Shows dialog 128 modally, owned by owner: 1 when ended by OK, 2 by Cancel. After 1 the
    // caller reads number.
    INT_PTR Show(HWND owner);

    // The dialog procedure's part.
    INT_PTR OnInitDialog(HWND dialog);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    WCHAR number[260] = {0};

private:
    // Stretches the number box to the dialog's width.
    void OnSize(int width, int height);
    INT_PTR OnCommand(WORD command);
};
