// Dialogs 125 and 126: the batch editor's name box, its line and its list of steps, and the
// batch manager's list of batches. Both dialogs are full-screen and lay their controls out
// again at every size change, so the template sizes are only a start.
#include "talvo/res/batch_dialogs.h"

#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static_control.h"
#include "platform/window/dialog.h"

#include <iterator>

namespace {

constexpr DWORD kBatchDialogStyle = DS_SETFONT | WS_POPUP | WS_CAPTION;
constexpr DWORD kBatchList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                             LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER;

// clang-format off

// 125: the batch editor.
constexpr DialogItemTemplate kEditorItems[] = {
    {WC_EDITW,     u"", IDC_BATCH_NAME, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 2, 2, 118, 12},
    {WC_STATICW,   u"", IDC_BATCH_LINE, WS_CHILD | WS_VISIBLE | WS_BORDER,                                         0, 0, 15, 124, 1},
    {WC_LISTVIEWW, u"", IDC_BATCH_LIST, kBatchList,                                                                0, 0, 17, 124, 120},
};
constexpr DialogTemplate kEditorDialog = {
    kBatchDialogStyle, 0, 0, 0, 124, 140, u"Batch Command", 9, u"MS Sans Serif", kEditorItems, std::size(kEditorItems)};

// 126: the batch manager.
constexpr DialogItemTemplate kManagerItems[] = {
    {WC_LISTVIEWW, u"", IDC_BATCH_LIST, kBatchList, 0, 0, 0, 124, 140},
};
constexpr DialogTemplate kManagerDialog = {
    kBatchDialogStyle, 0, 0, 0, 124, 140, u"Batch Command", 9, u"MS Sans Serif", kManagerItems, std::size(kManagerItems)};

// clang-format on

constexpr kernel::Resource kBatchResources[] = {
    {kernel::ResourceType::Dialog, IDD_BATCH_EDITOR, &kEditorDialog},
    {kernel::ResourceType::Dialog, IDD_BATCH_MANAGER, &kManagerDialog},
};

} // namespace

std::span<const kernel::Resource> BatchDialogResources() {
    return kBatchResources;
}
