// MenuNodes: the tree of nodes both menus live in, as the menu code reaches it. The editor keeps
// them in its tree-view control; tools without windows (the fuzzer, benchmarks) keep them in
// memory. Nodes are tree-view item handles, and the places and relations are the tree view's
// own (TVI_FIRST, TVI_LAST; TVGN_ROOT, TVGN_CHILD, TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT,
// TVGN_CARET), so code written against one works on the other.
#pragma once

#include "platform/controls/tree_view.h"
#include "platform/types.h"

#include <vector>

class MenuItem;

class MenuNodes {
public:
    virtual ~MenuNodes() = default;

    // The tree-view control that holds the nodes, or null for nodes kept in memory.
    virtual HWND Window() const = 0;

    // A new node under parent (null or TVI_ROOT: the top level), after the sibling insertAfter
    // or at TVI_FIRST or TVI_LAST. The node carries item, which it owns from then on.
    virtual HTREEITEM InsertNode(HTREEITEM parent, HTREEITEM insertAfter, const WCHAR* text,
                                 int image, MenuItem* item) = 0;
    // Deletes the node with its subtree, children first; every MenuItem the deleted nodes still
    // carry is destroyed (for the tree view by its parent window, on the delete notification).
    virtual void DeleteNode(HTREEITEM node) = 0;
    // The node in the given TVGN_ relation to node; TVGN_ROOT and TVGN_CARET ignore node, and
    // TVGN_CHILD of null is the first node of the top level.
    virtual HTREEITEM Relative(HTREEITEM node, UINT relation) const = 0;

    virtual MenuItem* ItemOf(HTREEITEM node) const = 0;
    // Replaces the item a node carries without destroying the old one (a moved node's item).
    virtual void SetItemOf(HTREEITEM node, MenuItem* item) = 0;
    virtual int ImageOf(HTREEITEM node) const = 0;
    // Sets the normal and the selected image alike.
    virtual void SetImage(HTREEITEM node, int image) = 0;
    // Copies the node's text into buffer (capacity units, cut to fit); returns its length.
    virtual int TextOf(HTREEITEM node, WCHAR* buffer, int capacity) const = 0;
    virtual void SetText(HTREEITEM node, const WCHAR* text) = 0;

    virtual void Expand(HTREEITEM node, bool expand) = 0;
    virtual bool IsExpanded(HTREEITEM node) const = 0;
    // The node's TVIS_ state bits (TVIS_CUT, TVIS_EXPANDED; the selection is Selection's), and
    // a change of those in mask.
    virtual UINT StateOf(HTREEITEM node) const = 0;
    virtual void SetState(HTREEITEM node, UINT state, UINT mask) = 0;
    virtual void Select(HTREEITEM node) = 0;
    // Switches repainting off around a batch of changes, and on again.
    virtual void SetRedraw(bool on) = 0;
    // Every node of the subtree under top, top first, in pre-order as TVM_GETSUBTREEW lists
    // them (lParam is the node's item); empty for no node. Code that reads a whole menu asks
    // once; the default asks for each node and link.
    virtual void Subtree(HTREEITEM top, std::vector<TVSUBTREEITEMW>& out) const;

    HTREEITEM Parent(HTREEITEM node) const { return Relative(node, TVGN_PARENT); }
    HTREEITEM FirstChild(HTREEITEM node) const { return Relative(node, TVGN_CHILD); }
    HTREEITEM NextSibling(HTREEITEM node) const { return Relative(node, TVGN_NEXT); }
    HTREEITEM PreviousSibling(HTREEITEM node) const { return Relative(node, TVGN_PREVIOUS); }
    HTREEITEM FirstTopLevel() const { return Relative(nullptr, TVGN_ROOT); }
    HTREEITEM Selection() const { return Relative(nullptr, TVGN_CARET); }
};
