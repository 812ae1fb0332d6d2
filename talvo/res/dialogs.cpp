// Dialog templates of the program.
#include "talvo/res/dialogs.h"

#include "platform/controls/button.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tree_view.h"
#include "platform/window/dialog.h"

#include <iterator>

namespace {

// The templates are laid out as a resource script would be, one control a line.
// clang-format off

// 102: the main dialog, the menu editor's tree.
constexpr DialogItemTemplate kMainItems[] = {
    {WC_TREEVIEWW, u"", 1007,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 7, 7, 110,
     126},
};
constexpr DialogTemplate kMainDialog = {DS_SETFONT, 0, 0, 0, 124, 140, u"", 9, u"MS Sans Serif", kMainItems, 1};

// The editor's small dialogs are full-screen: their frame sizes only matter until then.
constexpr DWORD kEditorDialogStyle = DS_SETFONT | WS_POPUP | WS_CAPTION;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kLineBox = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kPushButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// 104: the item Setting dialog. The boxes' right edges and the button's place follow the
// dialog's width at every size change.
constexpr DialogItemTemplate kSettingItems[] = {
    {WC_STATICW, u"Caption",   1018, kLabel,      0,   4,  4, 100,  9},
    {WC_EDITW,   u"",          1001, kLineBox,    0,   4, 14, 112, 12},
    {WC_STATICW, u"Shortcut",  1019, kLabel,      0,   4, 31, 100,  9},
    {WC_EDITW,   u"",          1002, kLineBox,    0,   4, 41,  96, 12},
    {WC_BUTTONW, u"...",       1003, kPushButton, 0, 102, 41,  16, 12},
    {WC_STATICW, u"Parameter", 1020, kLabel,      0,   4, 58, 100,  9},
    {WC_EDITW,   u"",          1012, kLineBox,    0,   4, 68, 112, 12},
};
constexpr DialogTemplate kSettingDialog = {
    kEditorDialogStyle, 0, 0, 0, 124, 90, u"Setting", 9, u"MS Sans Serif", kSettingItems, std::size(kSettingItems)};

// 108: About, the program's picture beside its name and version.
constexpr DialogItemTemplate kAboutItems[] = {
    {WC_STATICW, u"#107",       -1, WS_CHILD | WS_VISIBLE | SS_ICON, 0,  3,  5, 20, 20},
    {WC_STATICW, u"Talvo 1.95", -1, kLabel,                          0, 33, 11, 74,  8},
};
constexpr DialogTemplate kAboutDialog = {
    kEditorDialogStyle, 0, 0, 0, 122, 127, u"About", 9, u"MS Sans Serif", kAboutItems, std::size(kAboutItems)};

// 128: the number of a New SMS entry. The box's right edge follows the dialog's width.
constexpr DialogItemTemplate kSmsNumberItems[] = {
    {WC_STATICW, u"SMS Number", -1,   kLabel,   0, 4,  4, 100,  9},
    {WC_EDITW,   u"",           1028, kLineBox, 0, 4, 14, 112, 12},
};
constexpr DialogTemplate kSmsNumberDialog = {
    kEditorDialogStyle, 0, 0, 0, 124, 40, u"SMS Number", 9, u"MS Sans Serif", kSmsNumberItems,
    std::size(kSmsNumberItems)};

// 113: the PopupHost, without controls.
constexpr DialogTemplate kPopupHostDialog = {DS_SETFONT, 0, 0, 0, 7, 7, u"", 10, u"System", nullptr, 0};

// clang-format on

constexpr kernel::Resource kDialogResources[] = {
    {kernel::ResourceType::Dialog, 102, &kMainDialog},
    {kernel::ResourceType::Dialog, 104, &kSettingDialog},
    {kernel::ResourceType::Dialog, 108, &kAboutDialog},
    {kernel::ResourceType::Dialog, 113, &kPopupHostDialog},
    {kernel::ResourceType::Dialog, 128, &kSmsNumberDialog},
};

} // namespace

std::span<const kernel::Resource> DialogResources() {
    return kDialogResources;
}
