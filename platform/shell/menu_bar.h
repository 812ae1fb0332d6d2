// The menu bar: a window's soft-key buttons and drop-down menus, and the keys it overrides.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/text/wide.h"
#include "platform/types.h"
#include "platform/window/window.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A menu-bar resource (kernel::ResourceType::MenuBar): the buttons of the bar, left to right.
// The first button is the left soft key, the second the right one.
struct MenuBarButtonTemplate {
    // The WM_COMMAND identifier of a plain button. For a drop-down, the low word of the lParam of
    // the WM_INITMENUPOPUP that the owner gets as its menu opens.
    int command = 0;
    // The caption: string stringId of the module's table, or text when stringId is 0.
    UINT stringId = 0;
    const WCHAR* text = nullptr;
    // kNoSubMenu for a plain button; otherwise the position of the submenu of the bar's menu
    // resource that the button opens.
    int subMenu = -1;
    bool enabled = true;
};
constexpr int kNoSubMenu = -1;

struct MenuBarTemplate {
    // The menu resource whose submenus the drop-down buttons open; 0 when there are none.
    UINT menuId = 0;
    const MenuBarButtonTemplate* buttons = nullptr;
    std::size_t buttonCount = 0;
};

// SHMENUBARINFO::dwFlags.
constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;      // no buttons; nToolBarId is not read
constexpr DWORD SHCMBF_HIDESIPBUTTON = 0x0004; // accepted; the device has no input panel
constexpr DWORD SHCMBF_COLORBK = 0x0008;       // accepted; the bar keeps the device's colours

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO*;
// The record's size in the device's 32-bit layout, which programs put in cbSize;
// sizeof(SHMENUBARINFO) is accepted as well.
constexpr DWORD kShMenuBarInfoDeviceSize = 36;

// The window class of menu bars.
inline constexpr const WCHAR* kMenuBarClassName = u"menu_worker";

// Creates the menu bar of hwndParent from menu-bar resource nToolBarId of hInstRes (null: the
// calling process's module) and stores its window in hwndMB. The bar is a hidden window owned by
// hwndParent and destroyed with it; the device shows it in the soft-key bar while hwndParent is
// the foreground window. FALSE, with hwndMB null, for a null record, a wrong cbSize or a parent
// that is not a window (ERROR_INVALID_PARAMETER), or a missing resource (the resource lookup's
// error: ERROR_RESOURCE_NAME_NOT_FOUND, or the menu's when its menu resource is missing).
BOOL SHCreateMenuBar(PSHMENUBARINFO info);

// The newest live menu bar of a window, or null.
HWND SHFindMenuBar(HWND owner);

// Messages to a menu bar.
// SHCMBM_GETSUBMENU: lParam = the command of a drop-down button; returns its HMENU, or 0.
constexpr UINT SHCMBM_GETSUBMENU = 0x0591;
// SHCMBM_GETMENU: returns the HMENU of the bar's menu resource, or 0.
constexpr UINT SHCMBM_GETMENU = 0x0592;
// SHCMBM_OVERRIDEKEY: wParam = a virtual key, LOWORD(lParam) = the SHMBOF_ flags to change,
// HIWORD(lParam) = their new values. While the owner is the foreground window, an overridden key
// with SHMBOF_NOTIFY reaches the owner as WM_HOTKEY on press and release (wParam = the key,
// LOWORD(lParam) = the modifiers, with MOD_KEYUP on release, HIWORD(lParam) = the key), and with
// SHMBOF_NODEFAULT it does not also go its normal way to the focused control. Returns TRUE.
constexpr UINT SHCMBM_OVERRIDEKEY = 0x0593;
// TB_ENABLEBUTTON: wParam = a button's command, LOWORD(lParam) = enable; TRUE when found.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;

constexpr WORD SHMBOF_NODEFAULT = 0x0001;
constexpr WORD SHMBOF_NOTIFY = 0x0002;

// The Back key of the device.
constexpr BYTE VK_TBACK = VK_ESCAPE;

namespace shell {

// What the device shows of a menu bar.
struct SoftKeyBar {
    struct Button {
        WideStr text;
        bool enabled = true;
        bool dropDown = false;
        bool open = false; // its drop-down menu is showing
    };
    std::vector<Button> buttons;
};

// The buttons of a menu bar, or nothing when the handle is not a live menu bar. Any thread.
std::optional<SoftKeyBar> SoftKeysOf(HWND menuBar);

// Presses button index of a menu bar (0 = left soft key, 1 = right). The press is posted to the
// bar's thread, which sends the owner WM_COMMAND with the button's command, or, for a
// drop-down, WM_INITMENUPOPUP and then tracks the submenu above the button, bottom-aligned, with
// the owner as the menu's owner. A disabled button, a missing index, a disabled owner or a press
// while a drop-down is open does nothing. Any thread.
void PressSoftKey(HWND menuBar, int index);

// Draws a soft-key bar into rect: the device's look, one cell per button, left to right.
void DrawSoftKeyBar(const SoftKeyBar& bar, HDC dc, const RECT& rect);
void DrawSoftKeyBar(HWND menuBar, HDC dc, const RECT& rect);
// The cell of button index when the bar is drawn into rect, and the button under a point (-1).
RECT SoftKeyButtonRect(const SoftKeyBar& bar, const RECT& rect, int index);
int SoftKeyAt(const SoftKeyBar& bar, const RECT& rect, POINT point);

// Changes whenever a menu bar is created, destroyed or changes what it shows.
std::uint64_t MenuBarGeneration();

} // namespace shell
