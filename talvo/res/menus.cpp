// Menus and menu bars of the program.
#include "talvo/res/menus.h"

#include "platform/menus/menus.h"
#include "platform/shell/menu_bar.h"
#include "talvo/res/resource_ids.h"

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

// Menu 113: the batch editor's "Edit" drop-down, with the kinds of step it inserts.
constexpr Item kBatchInsertItems[] = {
    {u"Run", 40327, MF_STRING, nullptr, 0},
    {u"Sleep", 40328, MF_STRING, nullptr, 0},
    {u"Press Key", 40329, MF_STRING, nullptr, 0},
    {u"Key Down", 40331, MF_STRING, nullptr, 0},
    {u"Down UP", 40330, MF_STRING, nullptr, 0},
    {u"Copy File", 40342, MF_STRING, nullptr, 0},
    {u"Delete File", 40343, MF_STRING, nullptr, 0},
    {u"Beep", 40344, MF_STRING, nullptr, 0},
};
constexpr Item kBatchEditorEditItems[] = {
    {u"Insert", 0, MF_POPUP, kBatchInsertItems, std::size(kBatchInsertItems)},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"Edit", 40338, MF_STRING, nullptr, 0},
    {u"Up", 40340, MF_STRING, nullptr, 0},
    {u"Down", 40341, MF_STRING, nullptr, 0},
    {u"Delete", 40339, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"Cancel", 40332, MF_STRING, nullptr, 0},
};
constexpr Item kBatchEditorItems[] = {
    {u"Edit", 0, MF_POPUP, kBatchEditorEditItems, std::size(kBatchEditorEditItems)},
};
constexpr MenuTemplate kBatchEditorMenu = {kBatchEditorItems, std::size(kBatchEditorItems)};

// Menu bar 113: "Save" and the "Edit" drop-down of menu 113.
constexpr MenuBarButtonTemplate kBatchEditorButtons[] = {
    {40017, IDS_SAVE, nullptr, kNoSubMenu, true},
    {40019, IDS_EDIT, nullptr, 0, true},
};
constexpr MenuBarTemplate kBatchEditorBar = {113, kBatchEditorButtons, std::size(kBatchEditorButtons)};

// Menu 114: the batch manager's "Edit" drop-down.
constexpr Item kBatchManagerEditItems[] = {
    {u"New Batch Command", 40333, MF_STRING, nullptr, 0},
    {u"Copy Batch Command", 40335, MF_STRING, nullptr, 0},
    {u"Edit", 40338, MF_STRING, nullptr, 0},
    {u"Delete", 40334, MF_STRING, nullptr, 0},
};
constexpr Item kBatchManagerItems[] = {
    {u"Edit", 0, MF_POPUP, kBatchManagerEditItems, std::size(kBatchManagerEditItems)},
};
constexpr MenuTemplate kBatchManagerMenu = {kBatchManagerItems, std::size(kBatchManagerItems)};

// Menu bar 114: "OK" and the "Edit" drop-down of menu 114.
constexpr MenuBarButtonTemplate kBatchManagerButtons[] = {
    {40032, IDS_OK, nullptr, kNoSubMenu, true},
    {40019, IDS_EDIT, nullptr, 0, true},
};
constexpr MenuBarTemplate kBatchManagerBar = {114, kBatchManagerButtons, std::size(kBatchManagerButtons)};

// clang-format on

constexpr kernel::Resource kMenuResources[] = {
    {kernel::ResourceType::Menu, 103, &kMainMenu},
    {kernel::ResourceType::MenuBar, 103, &kMainBar},
    {kernel::ResourceType::MenuBar, 105, &kOkCancelBar},
    {kernel::ResourceType::MenuBar, 112, &kOkBar},
    {kernel::ResourceType::Menu, 113, &kBatchEditorMenu},
    {kernel::ResourceType::MenuBar, 113, &kBatchEditorBar},
    {kernel::ResourceType::Menu, 114, &kBatchManagerMenu},
    {kernel::ResourceType::MenuBar, 114, &kBatchManagerBar},
};

} // namespace

std::span<const kernel::Resource> MenuResources() {
    return kMenuResources;
}
