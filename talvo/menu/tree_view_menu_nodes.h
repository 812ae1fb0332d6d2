// TreeViewMenuNodes: the menu nodes of the editor, held by its tree-view control.
#pragma once

#include "talvo/menu/menu_nodes.h"

class TreeViewMenuNodes : public MenuNodes {
public:
    // The items of the nodes are destroyed by the tree's parent window when the control
    // reports their deletion (TVN_DELETEITEMW carries each item in itemOld.lParam).
    explicit TreeViewMenuNodes(HWND tree) : tree_(tree) {}

    HWND Window() const override { return tree_; }
    HTREEITEM InsertNode(HTREEITEM parent, HTREEITEM insertAfter, const WCHAR* text, int image,
                         MenuItem* item) override;
    void DeleteNode(HTREEITEM node) override;
    HTREEITEM Relative(HTREEITEM node, UINT relation) const override;
    MenuItem* ItemOf(HTREEITEM node) const override;
    void SetItemOf(HTREEITEM node, MenuItem* item) override;
    int ImageOf(HTREEITEM node) const override;
    void SetImage(HTREEITEM node, int image) override;
    int TextOf(HTREEITEM node, WCHAR* buffer, int capacity) const override;
    void SetText(HTREEITEM node, const WCHAR* text) override;
    void Expand(HTREEITEM node, bool expand) override;
    bool IsExpanded(HTREEITEM node) const override;
    UINT StateOf(HTREEITEM node) const override;
    void SetState(HTREEITEM node, UINT state, UINT mask) override;
    void Select(HTREEITEM node) override;
    void SetRedraw(bool on) override;
    void Subtree(HTREEITEM top, std::vector<TVSUBTREEITEMW>& out) const override;

private:
    HWND tree_;
};
