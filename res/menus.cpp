// Menus and menu bars of the program.
#include "res/menus.h"

#include "platform/menus/menus.h"
#include "platform/shell/menu_bar.h"
#include "res/resource_ids.h"

#include <iterator>

namespace {

using Item = MenuTemplateItem;

// The menus are laid out as a resource script would be, one entry a line.
// clang-format off

// Menu 103: the main window's "File" and "Edit" menus, also the tree's context menu.
constexpr Item kFileItems[] = {
    {u"Preview", 40015, MF_STRING, nullptr, 0},
    {u"Hide", 40029, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"Option", 40321, MF_STRING, nullptr, 0},
    {u"Import Shortcut", 40044, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"About", 40028, MF_STRING, nullptr, 0},
    {u"Exit", 40012, MF_STRING, nullptr, 0},
};
constexpr Item kOtherItems[] = {
    {u"Cut[4]", 40036, MF_STRING, nullptr, 0},
    {u"Paste[6]", 40037, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"Up[2]", 40026, MF_STRING, nullptr, 0},
    {u"Down[8]", 40027, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"Delete All", 40025, MF_STRING, nullptr, 0},
    {u"Batch Editor", 40326, MF_STRING, nullptr, 0},
};
constexpr Item kToolkitItems[] = {
    {u"Insert Shut Down", 40311, MF_STRING, nullptr, 0},
    {u"Insert Restart", 40314, MF_STRING, nullptr, 0},
    {u"Insert New SMS", 40316, MF_STRING, nullptr, 0},
    {u"Insert Backlight on/off", 40317, MF_STRING, nullptr, 0},
    {u"Insert Contacts", 40318, MF_STRING, nullptr, 0},
    {u"Insert Copy", 40319, MF_STRING, nullptr, 0},
    {u"Insert Paste", 40320, MF_STRING, nullptr, 0},
    {u"Insert Shift", 40322, MF_STRING, nullptr, 0},
};
constexpr Item kEditItems[] = {
    {u"Insert Shortcut", 40022, MF_STRING, nullptr, 0},
    {u"Insert Popup", 40021, MF_STRING, nullptr, 0},
    {u"Insert Separator", 40365, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"Delete", 40023, MF_STRING, nullptr, 0},
    {u"Edit", 40024, MF_STRING, nullptr, 0},
    {u"Other", 0, MF_POPUP, kOtherItems, std::size(kOtherItems)},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"Toolkit", 0, MF_POPUP, kToolkitItems, std::size(kToolkitItems)},
};
constexpr Item kMainItems[] = {
    {u"File", 0, MF_POPUP, kFileItems, std::size(kFileItems)},
    {u"Edit", 0, MF_POPUP, kEditItems, std::size(kEditItems)},
};
constexpr MenuTemplate kMainMenu = {kMainItems, std::size(kMainItems)};

// Menu bar 103: two drop-down buttons opening the submenus of menu 103.
constexpr MenuBarButtonTemplate kMainBarButtons[] = {
    {40013, IDS_FILE, nullptr, 0, true},
    {40019, IDS_EDIT, nullptr, 1, true},
};
constexpr MenuBarTemplate kMainBar = {103, kMainBarButtons, std::size(kMainBarButtons)};

// Menu bar 105: "OK" and "Cancel", for the dialogs that edit something.
constexpr MenuBarButtonTemplate kOkCancelButtons[] = {
    {40032, IDS_OK, nullptr, kNoSubMenu, true},
    {40033, IDS_CANCEL, nullptr, kNoSubMenu, true},
};
constexpr MenuBarTemplate kOkCancelBar = {0, kOkCancelButtons, std::size(kOkCancelButtons)};

// Menu bar 112: "OK" alone, for the About dialog.
constexpr MenuBarButtonTemplate kOkButtons[] = {
    {40032, IDS_OK, nullptr, kNoSubMenu, true},
};
constexpr MenuBarTemplate kOkBar = {0, kOkButtons, std::size(kOkButtons)};

// clang-format on

constexpr kernel::Resource kMenuResources[] = {
    {kernel::ResourceType::Menu, 103, &kMainMenu},
    {kernel::ResourceType::MenuBar, 103, &kMainBar},
    {kernel::ResourceType::MenuBar, 105, &kOkCancelBar},
    {kernel::ResourceType::MenuBar, 112, &kOkBar},
};

} // namespace

std::span<const kernel::Resource> MenuResources() {
    return kMenuResources;
}
