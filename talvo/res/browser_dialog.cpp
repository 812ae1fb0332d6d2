// Dialog 106: the file browser's name box, filter list with its spinner, current folder and the
// folder's contents. The browser lays the controls out again for the screen it runs on, so the
// template gives their order, styles and heights; the widths are only a start.
#include "talvo/res/browser_dialog.h"

#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static_control.h"
#include "platform/controls/up_down.h"
#include "platform/window/dialog.h"

#include <iterator>

namespace {

constexpr DWORD kSpinnerStyle = UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY |
                                UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;

// The spinner follows its list directly: it takes the control made just before it as buddy.
constexpr DialogItemTemplate kBrowserItems[] = {
    {WC_EDITW, u"", IDC_BROWSER_NAME, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 2, 2,
     120, 12},
    {WC_LISTBOXW, u"", IDC_BROWSER_FILTER,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 2, 16, 104, 12},
    {UPDOWN_CLASSW, u"", IDC_BROWSER_SPINNER, WS_VISIBLE | kSpinnerStyle, 0, 106, 16, 16, 12},
    {WC_STATICW, u"", IDC_BROWSER_FOLDER, WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 2, 30,
     120, 10},
    {WC_LISTVIEWW, u"", IDC_BROWSER_LIST,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 2, 42,
     120, 96},
};
constexpr std::size_t kBrowserItemCount = std::size(kBrowserItems);
constexpr DialogTemplate kBrowserDialog = {
    DS_SETFONT, 0, 0, 0, 124, 140, u"Open", 9, u"MS Sans Serif", kBrowserItems, kBrowserItemCount};

constexpr kernel::Resource kBrowserResources[] = {
    {kernel::ResourceType::Dialog, IDD_FILE_BROWSER, &kBrowserDialog},
};

} // namespace

std::span<const kernel::Resource> BrowserDialogResources() {
    return kBrowserResources;
}
