// The Options dialog: the soft keys taken over, paging, the hotkeys and their delay, a skin per
// menu, and the start-up shortcut.
#pragma once

#include "talvo/base/dialog_base.h"

class Settings;

class OptionsDialog : public DialogBase {
public:
    // Shows dialog 124 modally, owned by parent, on the live record settings: 1 when accepted
    // (the record then holds the values shown), 2 when cancelled (the record is unchanged).
    INT_PTR Run(HWND parentWindow, Settings* record);

    // The dialog procedure's part.
    INT_PTR OnInitDialog(HWND dialog);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Adds the title of every skin file beside the program to both skin lists.
    void FillSkinLists();

    HWND rightSkins = nullptr;
    HWND leftSkins = nullptr;
    Settings* settings = nullptr;

private:
    INT_PTR OnCommand(WORD command);
    // OK: every check first, then every value into the record, the shortcut, and close.
    void Accept();
    // "...": the key capture; a key captured is written into the code box keyBox.
    void Capture(int keyBox);
    // Selects the row of list whose title begins with the skin path's title, or "Default".
    static void SelectSkin(HWND list, const WCHAR* skinPath);
    // Widens the group boxes and lists to the dialog's width.
    void Layout();
};
