// The Setting dialog: the caption, shortcut and parameter of one menu item.
#pragma once

#include "talvo/base/dialog_base.h"
#include "talvo/menu/menu_item.h"

class ItemSettingDialog : public DialogBase {
public:
    // Copies the texts, each cut to its buffer; isRoot is set for one of the two root items.
    ItemSettingDialog(const WCHAR* caption, const WCHAR* path, const WCHAR* parameter,
                      MenuItemKind kind, bool isRoot);

    // Shows dialog 104 modally, owned by owner: 1 when ended by OK, 2 by Cancel. After 1 the
    // caller reads caption, path, parameter and kind.
    INT_PTR Show(HWND owner);

    // The dialog procedure's part.
    INT_PTR OnInitDialog(HWND dialog);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    WCHAR caption[128];
    WCHAR path[260];
    WCHAR parameter[520];
    MenuItemKind kind;
    LONG isRoot;

private:
    // The title and the fields that suit the kind and the path.
    void ShowFields();
    INT_PTR OnCommand(WORD command);
    // OK: keeps the boxes' texts and closes, unless the caption is empty.
    void Accept();
    // "...": the file browser on the shortcut box's folder and extension.
    void Browse();
    // Places the "..." button at the right edge and stretches the boxes up to it.
    void Layout();
};
