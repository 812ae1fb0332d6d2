// The tree view control ("SysTreeView32"): its styles, messages, item records and notifications.
#pragma once

#include "platform/controls/controls.h"
#include "platform/gdi/image_list.h"

#include <cstring>
#include <string>
#include <vector>

// An item of a tree view. Handles are never null, never one of the small values 0 to 3 or
// 0x800 to 0x803, and never one of the TVI_ markers below, so they can travel as menu item data.
TALVO_DECLARE_HANDLE(HTREEITEM);

// Styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

// Places for TVINSERTSTRUCTW: the top level as parent, and the first, last or sorted position.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(-0x0FFFD)))

// Which members of TVITEMW are valid.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

// Item states. The selected state follows the caret and cannot be set directly.
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index) {
    return index << 12;
}

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
using LPTVITEMW = TVITEMW*;

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;      // TVI_ROOT or null for the top level
    HTREEITEM hInsertAfter; // TVI_FIRST, TVI_LAST (or TVI_ROOT), TVI_SORT or a child of hParent
    TVITEMW item;
};
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;

// Hit-test results. A point on the item itself has one of the three bits of TVHT_ONITEM.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

struct TVHITTESTINFO {
    POINT pt; // client coordinates
    UINT flags;
    HTREEITEM hItem;
};
using LPTVHITTESTINFO = TVHITTESTINFO*;

// TVM_EXPAND actions. TVE_COLLAPSERESET also deletes the children of the collapsed item. A
// collapse of an item that is already collapsed returns FALSE.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVE_COLLAPSERESET = 0x8000;

// TVM_GETNEXTITEM and TVM_SELECTITEM relations.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

// Image lists.
constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;

// Messages.
constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;  // lParam: item, or TVI_ROOT / null for all
constexpr UINT TVM_EXPAND = TV_FIRST + 2;      // wParam: TVE_ action, lParam: item
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4; // wParam: text only, lParam: RECT holding the item
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8; // wParam: TVSIL_
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9; // wParam: TVSIL_, lParam: list; returns the old
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10; // wParam: TVGN_, lParam: item
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;  // wParam: TVGN_CARET, FIRSTVISIBLE or DROPHILITE
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17; // lParam: TVHITTESTINFO; returns the item
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50; // lParam: TVINSERTSTRUCTW; returns the item
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;    // lParam: TVITEMW with hItem set
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;
// This platform's own: the whole subtree under an item in one message, lParam a TVSUBTREEW.
constexpr UINT TVM_GETSUBTREEW = TV_FIRST + 0x7F;

// Notifications, sent to the parent as WM_NOTIFY with an NMTREEVIEWW.
constexpr UINT TVN_FIRST = static_cast<UINT>(-400);
constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50; // nonzero result keeps the old selection
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54; // nonzero result keeps the old state
constexpr UINT TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
constexpr UINT TVN_DELETEITEMW = TVN_FIRST - 58; // itemOld: the item's handle and lParam

// What caused a selection change (NMTREEVIEWW action of the selection notifications).
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action; // TVC_ for selection, TVE_EXPAND or TVE_COLLAPSE for expansion
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;

// The messages as calls.
inline HTREEITEM TreeView_InsertItem(HWND tree, const TVINSERTSTRUCTW* insert) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert)));
}
inline BOOL TreeView_DeleteItem(HWND tree, HTREEITEM item) {
    return static_cast<BOOL>(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_DeleteAllItems(HWND tree) {
    return TreeView_DeleteItem(tree, TVI_ROOT);
}
inline BOOL TreeView_Expand(HWND tree, HTREEITEM item, UINT action) {
    return static_cast<BOOL>(
        SendMessageW(tree, TVM_EXPAND, action, reinterpret_cast<LPARAM>(item)));
}
// One item of a subtree as TVM_GETSUBTREEW lists it, in pre-order: an item's first child
// follows it, and its next sibling comes size entries after it.
struct TVSUBTREEITEMW {
    HTREEITEM hItem;
    HTREEITEM hParent; // null for an item of the top level
    LPARAM lParam;
    int iImage;
    UINT size; // the items of its subtree, itself included
    // With TVSUBTREEW's withTexts only: the item's TVIS_ state (TVIS_SELECTED for the
    // selection) and its text.
    UINT state = 0;
    std::u16string text = {};
};
// What TVM_GETSUBTREEW fills: every item of the subtree under hItem, hItem first. Code that
// reads a large tree whole (a menu built from it) asks once instead of once per item and link;
// code that shows it whole (a dump) asks for the texts and states too.
struct TVSUBTREEW {
    HTREEITEM hItem;
    std::vector<TVSUBTREEITEMW> items;
    bool withTexts = false;
};

inline BOOL TreeView_GetSubtree(HWND tree, TVSUBTREEW* subtree) {
    return static_cast<BOOL>(
        SendMessageW(tree, TVM_GETSUBTREEW, 0, reinterpret_cast<LPARAM>(subtree)));
}
inline BOOL TreeView_GetItem(HWND tree, TVITEMW* item) {
    return static_cast<BOOL>(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SetItem(HWND tree, const TVITEMW* item) {
    return static_cast<BOOL>(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetNextItem(HWND tree, HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetRoot(HWND tree) {
    return TreeView_GetNextItem(tree, nullptr, TVGN_ROOT);
}
inline HTREEITEM TreeView_GetChild(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_CHILD);
}
inline HTREEITEM TreeView_GetNextSibling(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_NEXT);
}
inline HTREEITEM TreeView_GetPrevSibling(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_PREVIOUS);
}
inline HTREEITEM TreeView_GetParent(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_PARENT);
}
inline HTREEITEM TreeView_GetSelection(HWND tree) {
    return TreeView_GetNextItem(tree, nullptr, TVGN_CARET);
}
inline HTREEITEM TreeView_GetFirstVisible(HWND tree) {
    return TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE);
}
inline HTREEITEM TreeView_GetNextVisible(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_NEXTVISIBLE);
}
inline HTREEITEM TreeView_GetPrevVisible(HWND tree, HTREEITEM item) {
    return TreeView_GetNextItem(tree, item, TVGN_PREVIOUSVISIBLE);
}
inline BOOL TreeView_Select(HWND tree, HTREEITEM item, UINT relation) {
    return static_cast<BOOL>(
        SendMessageW(tree, TVM_SELECTITEM, relation, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SelectItem(HWND tree, HTREEITEM item) {
    return TreeView_Select(tree, item, TVGN_CARET);
}
inline BOOL TreeView_SelectSetFirstVisible(HWND tree, HTREEITEM item) {
    return TreeView_Select(tree, item, TVGN_FIRSTVISIBLE);
}
inline HTREEITEM TreeView_HitTest(HWND tree, TVHITTESTINFO* info) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline HIMAGELIST TreeView_SetImageList(HWND tree, HIMAGELIST list, WPARAM which) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessageW(tree, TVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(list)));
}
inline HIMAGELIST TreeView_GetImageList(HWND tree, WPARAM which) {
    return reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, which, 0));
}
inline UINT TreeView_GetCount(HWND tree) {
    return static_cast<UINT>(SendMessageW(tree, TVM_GETCOUNT, 0, 0));
}
inline UINT TreeView_GetVisibleCount(HWND tree) {
    return static_cast<UINT>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0));
}
inline BOOL TreeView_EnsureVisible(HWND tree, HTREEITEM item) {
    return static_cast<BOOL>(
        SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
// The item travels in the rectangle's memory, as the message expects.
inline BOOL TreeView_GetItemRect(HWND tree, HTREEITEM item, RECT* rect, BOOL textOnly) {
    static_assert(sizeof(HTREEITEM) <= sizeof(RECT), "an item handle must fit in a RECT");
    if (!rect)
        return FALSE;
    std::memcpy(rect, &item, sizeof item);
    return static_cast<BOOL>(SendMessageW(tree, TVM_GETITEMRECT, static_cast<WPARAM>(textOnly),
                                          reinterpret_cast<LPARAM>(rect)));
}
