// MenuItem: its texts and the release of its built submenu.
#include "talvo/menu/menu_item.h"

#include "platform/kernel/process.h"
#include "platform/menus/menus.h"
#include "talvo/menu/popup_item_data.h"

namespace {

using LiveItems = std::unordered_set<const MenuItem*>;

// Every MenuItem a program holds, so that item data can be checked before it is read.
kernel::ProcessLocal<std::shared_ptr<LiveItems>> liveItems;

const std::shared_ptr<LiveItems>& LiveItemsOfProgram() {
    std::shared_ptr<LiveItems>& live = liveItems.Get();
    if (!live)
        live = std::make_shared<LiveItems>();
    return live;
}

} // namespace

bool IsLiveMenuItem(const MenuItem* item) {
    return item && LiveItemsOfProgram()->count(item) != 0;
}

MenuItem::MenuItem(const WCHAR* captionText, const WCHAR* pathText, const WCHAR* parameterText,
                   MenuItemKind itemKind)
    : kind(itemKind), live_(LiveItemsOfProgram()) {
    live_->insert(this);
    SetCaption(captionText);
    SetPath(pathText);
    SetParameter(parameterText);
}

MenuItem::~MenuItem() {
    ReleaseSubmenu();
    live_->erase(this);
}

void MenuItem::ReleaseSubmenu() {
    if (kind != MenuItemKind::Popup || !submenu)
        return;
    DestroyMenu(submenu);
    submenu = nullptr;
    kind = MenuItemKind::Command;
}
