// The owner-drawn menu renderer: measures and draws every entry of a skinned soft-key menu and
// answers the digit keys typed into it.
//
// The main window calls it from its dialog procedure, directly or through the pop-up host, which
// forwards the three messages with their parameters unchanged:
//
//   case WM_MEASUREITEM:
//       return MeasureMenuItem(skinStyles, tree, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
//   case WM_DRAWITEM:
//       return DrawMenuItem(skinStyles, currentMenuSize, tree, menuTree->icons.ImageList(),
//                           reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
//   case WM_MENUCHAR: {
//       const LRESULT value = MenuCharToItem(tree, static_cast<WCHAR>(LOWORD(wParam)),
//                                            HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
//       SetWindowLongW(hwnd, DWL_MSGRESULT, value);
//       return value;
//   }
//
// with skinStyles the main window's two styles indexed by MenuIndex, currentMenuSize its size of
// the menu drawn last and the icon cache's image list for the icons. The entries are reached
// through their item data alone (menu/popup_item_data.h); tree, the menu tree's tree-view
// control, is not read. Before a soft-key
// menu is shown, the main window calls ClearMenuSizes on that menu's style.
#pragma once

#include "platform/controls/tree_view.h"
#include "platform/gdi/image_list.h"
#include "platform/menus/menus.h"
#include "talvo/menu/menu_item.h"
#include "talvo/menu/popup_item_data.h"
#include "talvo/skin/skin_style.h"

// The icon of the "More" entry in the icon cache's image list: the folder.
constexpr int kMoreIcon = 1;

// Sets the entry's height and, for items, its width: the caption's width in the screen's font,
// the small icon, the margin of the item's level and the gaps between them. Returns TRUE, or
// FALSE for a record that is not a menu's.
BOOL MeasureMenuItem(const SkinStyle styles[2], HWND tree, MEASUREITEMSTRUCT* measure);

// Paints one entry into the record's DC: background (colour or picture), then icon, number hint
// and caption, or the separator's line. Learns the menu's size from the bitmap selected into the
// DC the first time one of its entries is drawn after ClearMenuSizes, keeps it in the style's
// menuSizes and in currentMenuSize, and places the pictures by it. Leaves the DC's pen, font
// and bitmap as it found them. Returns TRUE, or FALSE for a record that is not a menu's.
BOOL DrawMenuItem(SkinStyle styles[2], MenuSize& currentMenuSize, HWND tree, HIMAGELIST icons,
                  const DRAWITEMSTRUCT* draw);

// The answer to WM_MENUCHAR for character c typed into menu: "1" to "9" choose the entry on
// row 1 to 9 of the page, "0" (and ":") the entry on row 10 or the "More" entry, whichever
// comes first; the answer is MNC_EXECUTE in the high word and the entry's position in the low
// word, or 0 when nothing matches or the menu is not a pop-up (flags without MF_POPUP).
LRESULT MenuCharToItem(HWND tree, WCHAR c, UINT flags, HMENU menu);

// The steps of DrawMenuItem, for one entry with item rectangle item of the menu of size
// menuSize, drawn with picture slot k of style.
//
// The picture copied over the whole item, with the rows the picture does not reach in the
// colour of its nearest edge row and the columns it does not reach with brush.
void PaintSkinBackground(HDC dc, const RECT& item, const SkinStyle& style, int k,
                         const MenuSize& menuSize, HBRUSH brush);
// The selected look: the picture kept only in the item's left margin strip when it reaches into
// it, everything else filled with brush, also the rows above and below the picture.
void PaintSelectedSkinBackground(HDC dc, const RECT& item, const SkinStyle& style, int k,
                                 const MenuSize& menuSize, HBRUSH brush);
// Icon, number hint and caption into the content rectangle. number 0 to 9 shows that digit,
// 10 and -1 show "0", anything above 10 shows no hint.
void DrawItemContent(HDC dc, RECT content, const WCHAR* caption, int icon, int number,
                     HIMAGELIST icons);
