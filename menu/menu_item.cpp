// MenuItem: its texts and the release of its built submenu.
#include "menu/menu_item.h"

#include "platform/menus/menus.h"

MenuItem::MenuItem(const WCHAR* captionText, const WCHAR* pathText, const WCHAR* parameterText,
                   MenuItemKind itemKind)
    : kind(itemKind) {
    SetCaption(captionText);
    SetPath(pathText);
    SetParameter(parameterText);
}

MenuItem::~MenuItem() {
    ReleaseSubmenu();
}

void MenuItem::ReleaseSubmenu() {
    // A pop-up whose menu is not built yet, such as one just loaded, stays a pop-up.
    if (kind != MenuItemKind::Popup || !submenu)
        return;
    DestroyMenu(submenu);
    // With handle and kind reset, a later call, such as the destructor's, cannot destroy the same
    // menu twice.
    submenu = nullptr;
    kind = MenuItemKind::Command;
}
