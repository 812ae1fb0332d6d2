// TreeViewMenuNodes: each operation is one tree-view message.
#include "talvo/menu/tree_view_menu_nodes.h"

#include "platform/text/wide.h"
#include "talvo/menu/menu_item.h"

#include <utility>

HTREEITEM TreeViewMenuNodes::InsertNode(HTREEITEM parent, HTREEITEM insertAfter, const WCHAR* text,
                                        int image, MenuItem* item) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = insertAfter ? insertAfter : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(text ? text : u"");
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(item);
    if (item)
        item->image = image;
    HTREEITEM node = TreeView_InsertItem(tree_, &insert);
    // A node the control refused never owned the item.
    if (!node)
        delete item;
    return node;
}

void TreeViewMenuNodes::DeleteNode(HTREEITEM node) {
    if (node)
        TreeView_DeleteItem(tree_, node);
}

HTREEITEM TreeViewMenuNodes::Relative(HTREEITEM node, UINT relation) const {
    return TreeView_GetNextItem(tree_, node, relation);
}

MenuItem* TreeViewMenuNodes::ItemOf(HTREEITEM node) const {
    if (!node)
        return nullptr;
    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = node;
    if (!TreeView_GetItem(tree_, &item))
        return nullptr;
    return reinterpret_cast<MenuItem*>(item.lParam);
}

void TreeViewMenuNodes::SetItemOf(HTREEITEM node, MenuItem* menuItem) {
    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = node;
    item.lParam = reinterpret_cast<LPARAM>(menuItem);
    TreeView_SetItem(tree_, &item);
    if (menuItem)
        menuItem->image = ImageOf(node);
}

int TreeViewMenuNodes::ImageOf(HTREEITEM node) const {
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_HANDLE;
    item.hItem = node;
    return TreeView_GetItem(tree_, &item) ? item.iImage : 0;
}

void TreeViewMenuNodes::SetImage(HTREEITEM node, int image) {
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = node;
    item.iImage = image;
    item.iSelectedImage = image;
    TreeView_SetItem(tree_, &item);
    if (MenuItem* carried = ItemOf(node))
        carried->image = image;
}

int TreeViewMenuNodes::TextOf(HTREEITEM node, WCHAR* buffer, int capacity) const {
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = 0;
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = buffer;
    item.cchTextMax = capacity;
    if (!TreeView_GetItem(tree_, &item))
        return 0;
    buffer[capacity - 1] = 0;
    return static_cast<int>(WideLength(buffer));
}

void TreeViewMenuNodes::SetText(HTREEITEM node, const WCHAR* text) {
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_HANDLE;
    item.hItem = node;
    item.pszText = const_cast<LPWSTR>(text ? text : u"");
    TreeView_SetItem(tree_, &item);
}

void TreeViewMenuNodes::Expand(HTREEITEM node, bool expand) {
    if (node)
        TreeView_Expand(tree_, node, expand ? TVE_EXPAND : TVE_COLLAPSE);
}

bool TreeViewMenuNodes::IsExpanded(HTREEITEM node) const {
    TVITEMW item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = node;
    item.stateMask = TVIS_EXPANDED;
    return TreeView_GetItem(tree_, &item) && (item.state & TVIS_EXPANDED) != 0;
}

UINT TreeViewMenuNodes::StateOf(HTREEITEM node) const {
    TVITEMW item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = node;
    item.stateMask = ~0u;
    return TreeView_GetItem(tree_, &item) ? item.state : 0;
}

void TreeViewMenuNodes::SetState(HTREEITEM node, UINT state, UINT mask) {
    TVITEMW item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = node;
    item.state = state;
    item.stateMask = mask;
    TreeView_SetItem(tree_, &item);
}

void TreeViewMenuNodes::Select(HTREEITEM node) {
    TreeView_SelectItem(tree_, node);
}

void TreeViewMenuNodes::SetRedraw(bool on) {
    SendMessageW(tree_, WM_SETREDRAW, on ? TRUE : FALSE, 0);
}

void TreeViewMenuNodes::Subtree(HTREEITEM top, std::vector<TVSUBTREEITEMW>& out) const {
    TVSUBTREEW subtree{top, std::move(out)};
    if (!top || !TreeView_GetSubtree(tree_, &subtree))
        subtree.items.clear();
    out = std::move(subtree.items);
}
