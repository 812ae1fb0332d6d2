// The up-down control ("msctls_updown32"): a pair of arrow buttons that step a position, or
// step the selection of a buddy list box, as the spinner beside a one-row list.
#pragma once

#include "platform/window/window.h"

// Styles. The spinner of a one-row list uses UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT |
// UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE (0x277).
constexpr DWORD UDS_WRAP = 0x0001;        // stepping past an end goes on from the other end
constexpr DWORD UDS_SETBUDDYINT = 0x0002; // the buddy's text shows the position (not for lists)
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;  // the control sits on the buddy's right edge
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010; // the control created just before is the buddy
constexpr DWORD UDS_ARROWKEYS = 0x0020; // the arrow keys in the buddy step too
constexpr DWORD UDS_HORZ = 0x0040;      // left and right arrows instead of up and down
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
// A list buddy that could open into a full list; accepted, the list stays one row.
constexpr DWORD UDS_EXPANDABLE = 0x0200;

// Messages.
constexpr UINT UDM_SETRANGE = WM_USER + 101; // lParam: maximum in the low word, minimum in the high
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
// wParam: the new buddy; returns the previous one. With UDS_ALIGNRIGHT or UDS_ALIGNLEFT the
// control moves onto the buddy's edge, which gives up the room it takes.
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;

// WM_NOTIFY before each step; a non-zero answer cancels the step.
constexpr UINT UDN_FIRST = 0u - 721u;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};

namespace controls {
void RegisterUpDownClass();
} // namespace controls
