// Pop-up menus: creation, menu resources, tracking and the owner-draw protocol.
#pragma once

#include "platform/text/wide.h"
#include "platform/window/window.h"

#include <cstddef>
#include <string>
#include <vector>

// Item flags of AppendMenuW, InsertMenuW and the state calls. MF_OWNERDRAW items carry the
// lpNewItem pointer value as their item data and no text.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_HILITE = 0x0080;

// MENUITEMINFOW.
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_OWNERDRAW = 0x0100;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_HILITE = 0x0080;

// Identifiers are pointer-sized, as every identifier and item data of this platform is.
struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT_PTR wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;

// TrackPopupMenu flags. The horizontal and the vertical alignment say which edge of the menu
// lies at the point; 0 is left and top.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// A rectangle the menu must not cover (TrackPopupMenuEx): with TPM_VERTICAL the menu moves above
// or below it, otherwise beside it.
struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// WM_MENUCHAR answers: the action in the high word, the item position in the low word.
constexpr LRESULT MNC_IGNORE = 0;
constexpr LRESULT MNC_CLOSE = 1;
constexpr LRESULT MNC_EXECUTE = 2;
constexpr LRESULT MNC_SELECT = 3;

// WM_ENTERIDLE's wParam while a menu waits for input.
constexpr WPARAM MSGF_MENU = 2;

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_POPUP_ALREADY_ACTIVE = 1446;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

// A menu resource as res/ writes it: static data, found with
// kernel::FindModuleResource(instance, kernel::ResourceType::Menu, id). An item with children is
// a pop-up (MF_POPUP may be given or left out); MF_SEPARATOR makes a separator; MF_GRAYED,
// MF_DISABLED and MF_CHECKED set the state. Nesting deeper than 16 levels is refused.
struct MenuTemplateItem {
    const WCHAR* text;
    UINT_PTR id;
    UINT flags;
    const MenuTemplateItem* children;
    std::size_t childCount;
};
struct MenuTemplate {
    const MenuTemplateItem* items;
    std::size_t itemCount;
};

// Menus. Handles are never reused; a destroyed menu's handle fails every call with
// ERROR_INVALID_MENU_HANDLE. DestroyMenu also destroys every submenu beneath it.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// Items. With MF_POPUP, idNewItem is the submenu. A pop-up entry whose idNewItem is not a live
// menu is kept as a pop-up entry that opens nothing and cannot be chosen; a submenu that would
// contain its own parent is refused (ERROR_INVALID_PARAMETER). Texts longer than 1024 units are
// cut. By command, a call finds the first item with that identifier in the menu or, depth first,
// in its submenus; a pop-up entry's identifier is its submenu handle.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
BOOL InsertMenuW(HMENU menu, UINT_PTR position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
// DeleteMenu destroys the submenu of the item it removes; RemoveMenu leaves it alive.
BOOL DeleteMenu(HMENU menu, UINT_PTR position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT_PTR position, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
// -1 for a menu that does not exist.
int GetMenuItemCount(HMENU menu);
// The identifier of the item at position; static_cast<UINT_PTR>(-1) for pop-ups and misses.
UINT_PTR GetMenuItemID(HMENU menu, int position);
// The item's MF_ flags (for a pop-up the submenu's item count in bits 8 to 15), or 0xFFFFFFFF.
UINT GetMenuState(HMENU menu, UINT_PTR item, UINT flags);
// Both return the previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED, MF_CHECKED/MF_UNCHECKED),
// or -1 when the item does not exist.
BOOL EnableMenuItem(HMENU menu, UINT_PTR item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT_PTR item, UINT check);
// cbSize must be sizeof(MENUITEMINFOW). By position, a position past the last item fails with
// ERROR_MENU_ITEM_NOT_FOUND. MIIM_DATA gives the item data (0 for items that are not owner-drawn);
// MIIM_TYPE gives the type and, for text items, the text (cut to cch units with the terminator;
// cch receives the length), for owner-drawn items the item data in dwTypeData.
BOOL GetMenuItemInfoW(HMENU menu, UINT_PTR item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL SetMenuItemInfoW(HMENU menu, UINT_PTR item, BOOL byPosition, LPCMENUITEMINFOW info);

// Menu resources (see MenuTemplate). The loaded menu is a menu bar whose entries are usually
// pop-ups; GetSubMenu reaches them.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
HMENU LoadMenuIndirectW(const MenuTemplate* menuTemplate);

// Tracks the menu modally at (x, y) in screen coordinates; every message goes to owner.
//
// The call returns when the menu closes. With TPM_RETURNCMD it returns the chosen identifier, 0
// when the menu was cancelled. Without it, it returns TRUE once the menu was shown and posts
// WM_COMMAND to the owner for the chosen entry (wParam the whole identifier, which for identifiers
// up to 0xFFFF is MAKEWPARAM(id, 0); lParam 0), unless TPM_NONOTIFY. An empty menu shows nothing
// and returns 0. A second call on a thread that is already tracking fails with
// ERROR_POPUP_ALREADY_ACTIVE.
//
// While it runs, the owner receives:
//   WM_INITMENUPOPUP (wParam the menu, low word of lParam its position in the parent menu, 0 for
//     the tracked menu) as each menu opens, before it is measured, unless TPM_NONOTIFY;
//   WM_MEASUREITEM (wParam 0, lParam a MEASUREITEMSTRUCT with CtlType ODT_MENU) once for each
//     owner-drawn item, the first time its menu opens; the sizes are kept with the menu, and
//     the menu is measured again when it opens after any change to it (an item added, removed or
//     changed, its state included) or for another owner window. itemWidth starts at 0 and
//     itemHeight at the height of a text entry;
//   WM_DRAWITEM (wParam 0, lParam a DRAWITEMSTRUCT with ODT_MENU, hwndItem the menu handle, the
//     item's rectangle, ODS_SELECTED/ODS_GRAYED/ODS_DISABLED/ODS_CHECKED) whenever an owner-drawn
//     item is drawn. Its DC has a bitmap of the whole menu's size selected (GetCurrentObject with
//     OBJ_BITMAP), item rectangles are in that bitmap's coordinates, and the owner may read the
//     pixels back with GetPixel. Items are drawn when they first come into view. A menu taller
//     than 16384 pixels, the tallest bitmap, is drawn into a bitmap of that height that holds the
//     part of the menu around what is shown. The texts the owner draws into the item's rectangle
//     with DrawTextW or ExtTextOutW are kept for inspection (OpenEntry::drawnTexts);
//   WM_MENUCHAR (low word of wParam the character, high word MF_POPUP, lParam the menu) for a
//     typed character that matches no "&" mnemonic of a text entry, in menus that hold an
//     owner-drawn item. Answers: MNC_EXECUTE chooses the item at the low word (or opens its
//     submenu), MNC_SELECT highlights it, MNC_CLOSE closes the menu, MNC_IGNORE does nothing;
//   WM_ENTERIDLE (MSGF_MENU, lParam the tracked menu's window) each time the menu has handled all
//     input and is about to wait.
// Messages for other windows of the thread, and messages sent from other threads, are handled as
// usual meanwhile.
//
// Keys: a menu opens with nothing highlighted; the first down key highlights its first entry that
// can be chosen, up its last; up and down skip separators and grayed entries and wrap around.
// Right or action (VK_RETURN) on a pop-up entry opens its submenu with its first entry
// highlighted; action on another entry chooses it. Left closes a submenu; Escape closes one level
// and, on the tracked menu, the whole menu. Keys reach the menu as they reach the focused window;
// when the foreground window belongs to another thread, the menu takes the foreground so that they
// reach it.
//
// Stylus: a tap highlights an entry and opens its submenu; lifting the stylus on a chosen entry
// chooses it. A tap outside every open menu, or another thread's window coming to the front,
// closes the whole menu. A menu taller than the screen scrolls: the arrow strips at its top and
// bottom scroll it, and the highlight is kept in view. Submenus open beside their entry, on the
// left when there is no room on the right, and upwards from their entry when there is no room
// below.
//
// TrackPopupMenu's reserved value and rectangle are ignored.
UINT_PTR TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                        const RECT* ignored);
UINT_PTR TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// Closes the menu the calling thread tracks, as if it had been cancelled.
BOOL EndMenu();

namespace menus {

// Registers the pop-up menu's window class once; safe to call any number of times.
void RegisterMenuClasses();

// The class of the windows that show open menus.
inline constexpr const WCHAR* kMenuWindowClass = u"PopupMenu";

// Read-only inspection of the menus being tracked, for the device's "dump menu" and for tests.
// Safe to call from any thread; it sees the menus as they are between two inputs.
enum class EntryKind { String, Popup, Separator, OwnerDraw };

struct OpenEntry {
    EntryKind kind = EntryKind::String; // owner-drawn entries are OwnerDraw whatever their type
    UINT type = 0;                      // the item's MF_POPUP, MF_SEPARATOR and MF_OWNERDRAW bits
    WideStr text;                       // text entries; empty for owner-drawn ones
    ULONG_PTR itemData = 0;             // owner-drawn entries
    UINT_PTR id = 0;                    // the command identifier (a pop-up's submenu handle)
    HMENU submenu = nullptr;            // the live submenu of a pop-up entry, if any
    bool grayed = false;                // MF_GRAYED or MF_DISABLED
    bool checked = false;
    bool highlighted = false;
    bool open = false;   // its submenu is open: the next level
    bool visible = true; // false while scrolled out of a tall menu
    RECT rect{};         // screen coordinates, where it is drawn (or would be)
    // Owner-drawn entries: the texts the owner drew in the entry's box when it last drew it, in
    // drawing order, as passed to DrawTextW or ExtTextOutW. Empty before the entry is first drawn.
    std::vector<WideStr> drawnTexts;

    // drawnTexts joined by one space, as the dumps show them.
    WideStr DrawnTextsJoined() const {
        WideStr joined;
        for (std::size_t i = 0; i < drawnTexts.size(); ++i) {
            if (i > 0)
                joined += u' ';
            joined += drawnTexts[i];
        }
        return joined;
    }
};

struct OpenLevel {
    HMENU menu = nullptr;
    HWND window = nullptr;
    HWND owner = nullptr;
    RECT rect{};          // the menu window, screen coordinates, border included
    int highlighted = -1; // position of the highlighted entry, -1 for none
    std::vector<OpenEntry> entries;
};

// Every open menu level of every tracking thread: each thread's tracked menu first, then its open
// submenus in order of opening. Empty when no menu is open.
std::vector<OpenLevel> OpenMenus();

// OpenMenus as text, one line a level and one a entry:
//   level 0 x=0 y=203 w=120 h=97
//     0 string "Preview" id=40015 x=1 y=204 w=118 h=20 highlighted
//     1 separator x=1 y=224 w=118 h=8
//     2 popup "Other" id=0xc00008 x=1 y=232 w=118 h=20 open
//     3 ownerdraw data=0x1f40 id=0x55aa10 x=1 y=252 w=118 h=20 grayed drawn="3 Calculator"
//     4 ownerdraw+popup data=17 id=0xc0000c x=1 y=272 w=118 h=20 drawn="4 Games"
// Owner-drawn separators and pop-ups are "ownerdraw+separator" and "ownerdraw+popup".
// Flags after the rectangle, in this order when present: highlighted, grayed, checked, open (its
// submenu is the next level), hidden (scrolled out). Owner-drawn entries end with drawn=, the
// texts the owner drew in the entry's box (OpenEntry::drawnTexts) joined by one space. Text is
// UTF-8 in double quotes, with quote, backslash and line feed escaped by a backslash;
// identifiers and item data up to 65535 in decimal, larger ones in hexadecimal.
std::string FormatOpenMenus();

} // namespace menus
