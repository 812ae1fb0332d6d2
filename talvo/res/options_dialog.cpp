// Dialog 124: the Options dialog. The dialog widens its group boxes and lists to the screen it
// runs on, so the template gives the controls' order, styles, left edges and heights.
#include "talvo/res/options_dialog.h"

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
constexpr DWORD kCheck = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kNumberBox = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_NUMBER | ES_AUTOHSCROLL;
constexpr DWORD kKeyBox = kNumberBox | ES_READONLY;
constexpr DWORD kOneRowList = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kSpinner = WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY |
                           UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;
constexpr DWORD kGroup = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kPushButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Each spinner follows its list directly: it takes the control made just before it as buddy.
constexpr DialogItemTemplate kOptionsItems[] = {
    {WC_BUTTONW,    u"Auto Run",          1040,  kCheck,      0,   4,   2,  56, 10},
    {WC_BUTTONW,    u"Use Key",           1015,  kCheck,      0,  64,   2,  56, 10},
    {WC_LISTBOXW,   u"",                  1111,  kOneRowList, 0,   4,  14, 104, 12},
    {UPDOWN_CLASSW, u"",                  40259, kSpinner,    0, 108,  14,  12, 12},
    {WC_BUTTONW,    u"Paging",            1035,  kCheck,      0,   4,  29,  48, 10},
    {WC_EDITW,      u"",                  1037,  kNumberBox,  0,  56,  28,  24, 12},
    {WC_STATICW,    u"Hotkey Delay",      -1,    kLabel,      0,   4,  44,  50,  9},
    {WC_EDITW,      u"",                  1024,  kNumberBox,  0,  56,  42,  24, 12},
    {WC_STATICW,    u"ms",                -1,    kLabel,      0,  84,  44,  16,  9},
    {WC_BUTTONW,    u"Talvo Setting",     1047,  kGroup,      0,   2,  56, 120, 40},
    {WC_BUTTONW,    u"Skin",              1026,  kCheck,      0,   6,  67,  34, 10},
    {WC_LISTBOXW,   u"",                  1045,  kOneRowList, 0,  42,  66,  66, 12},
    {UPDOWN_CLASSW, u"",                  1041,  kSpinner,    0, 108,  66,  12, 12},
    {WC_BUTTONW,    u"Hotkey",            1021,  kCheck,      0,   6,  81,  34, 10},
    {WC_EDITW,      u"",                  1022,  kKeyBox,     0,  42,  80,  30, 12},
    {WC_BUTTONW,    u"...",               1030,  kPushButton, 0,  76,  80,  16, 12},
    {WC_BUTTONW,    u"Left Menu Setting", 1048,  kGroup,      0,   2,  98, 120, 40},
    {WC_BUTTONW,    u"Skin",              1027,  kCheck,      0,   6, 109,  34, 10},
    {WC_LISTBOXW,   u"",                  1046,  kOneRowList, 0,  42, 108,  66, 12},
    {UPDOWN_CLASSW, u"",                  1042,  kSpinner,    0, 108, 108,  12, 12},
    {WC_BUTTONW,    u"Hotkey",            1023,  kCheck,      0,   6, 123,  34, 10},
    {WC_EDITW,      u"",                  1025,  kKeyBox,     0,  42, 122,  30, 12},
    {WC_BUTTONW,    u"...",               1031,  kPushButton, 0,  76, 122,  16, 12},
};
constexpr DialogTemplate kOptionsDialog = {
    DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VSCROLL, 0, 0, 0, 124, 140, u"Option", 9, u"MS Sans Serif",
    kOptionsItems, std::size(kOptionsItems)};
// clang-format on

constexpr kernel::Resource kOptionsResources[] = {
    {kernel::ResourceType::Dialog, IDD_OPTIONS, &kOptionsDialog},
};

} // namespace

std::span<const kernel::Resource> OptionsDialogResources() {
    return kOptionsResources;
}
