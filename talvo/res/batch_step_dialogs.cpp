// Dialog 127, one step of a batch, and dialog 109, the window that waits for a key.
#include "talvo/res/batch_step_dialogs.h"

#include "platform/controls/button.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/controls/static_control.h"
#include "platform/controls/up_down.h"
#include "platform/window/dialog.h"

#include <iterator>

namespace {

// clang-format off

constexpr DWORD kDialogStyle = DS_SETFONT | WS_POPUP | WS_CAPTION;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kLineBox = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kPushButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kKindList = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kSpinner = WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY |
                           UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;

// 127: the spinner follows its list directly, since it takes the control made just before it as
// buddy. The labels' texts are set by the kind chosen.
constexpr DialogItemTemplate kStepItems[] = {
    {WC_STATICW,    u"Command Type", -1,                     kLabel,      0,   4,  4, 100,  9},
    {WC_LISTBOXW,   u"",             IDC_STEP_KIND_LIST,     kKindList,   0,   4, 14,  96, 12},
    {UPDOWN_CLASSW, u"",             IDC_STEP_KIND_SPINNER,  kSpinner,    0, 100, 14,  16, 12},
    {WC_STATICW,    u"Param1",       IDC_STEP_FIRST_LABEL,   kLabel,      0,   4, 31, 100,  9},
    {WC_EDITW,      u"",             IDC_STEP_FIRST_BOX,     kLineBox,    0,   4, 41,  96, 12},
    {WC_BUTTONW,    u"...",          IDC_STEP_FIRST_BROWSE,  kPushButton, 0, 102, 41,  16, 12},
    {WC_STATICW,    u"Param2",       IDC_STEP_SECOND_LABEL,  kLabel,      0,   4, 58, 100,  9},
    {WC_EDITW,      u"",             IDC_STEP_SECOND_BOX,    kLineBox,    0,   4, 68,  96, 12},
    {WC_BUTTONW,    u"...",          IDC_STEP_SECOND_BROWSE, kPushButton, 0, 102, 68,  16, 12},
};
constexpr DialogTemplate kStepDialog = {
    kDialogStyle, 0, 0, 0, 124, 90, u"Edit Batch", 9, u"MS Sans Serif", kStepItems, std::size(kStepItems)};

// 109: placed and sized by the program when it opens; the text fills it.
constexpr DialogItemTemplate kCaptureItems[] = {
    {WC_STATICW, u"Press Any Key...", IDC_KEY_CAPTURE_TEXT, WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0, 0, 0,
     110, 40},
};
constexpr DialogTemplate kCaptureDialog = {
    DS_SETFONT | WS_POPUP | WS_BORDER, 0, 0, 0, 110, 40, u"", 9, u"MS Sans Serif", kCaptureItems,
    std::size(kCaptureItems)};

// clang-format on

constexpr kernel::Resource kBatchStepResources[] = {
    {kernel::ResourceType::Dialog, IDD_BATCH_STEP, &kStepDialog},
    {kernel::ResourceType::Dialog, IDD_KEY_CAPTURE, &kCaptureDialog},
};

} // namespace

std::span<const kernel::Resource> BatchStepDialogResources() {
    return kBatchStepResources;
}
