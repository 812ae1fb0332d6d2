// Dialog templates of the program.
#include "res/dialogs.h"

#include "platform/controls/controls.h"
#include "platform/controls/tree_view.h"
#include "platform/window/dialog.h"

namespace {

// 102: the main dialog, the menu editor's tree.
constexpr DialogItemTemplate kMainItems[] = {
    {WC_TREEVIEWW, u"", 1007,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 7, 7, 110,
     126},
};
constexpr DialogTemplate kMainDialog = {DS_SETFONT, 0, 0, 0, 124, 140, u"", 9, u"MS Sans Serif", kMainItems, 1};

// 113: the PopupHost, without controls.
constexpr DialogTemplate kPopupHostDialog = {DS_SETFONT, 0, 0, 0, 7, 7, u"", 10, u"System", nullptr, 0};

constexpr kernel::Resource kDialogResources[] = {
    {kernel::ResourceType::Dialog, 102, &kMainDialog},
    {kernel::ResourceType::Dialog, 113, &kPopupHostDialog},
};

} // namespace

std::span<const kernel::Resource> DialogResources() { return kDialogResources; }
