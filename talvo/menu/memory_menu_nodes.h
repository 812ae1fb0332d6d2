// MemoryMenuNodes: menu nodes kept in memory, for the menu code running without a window.
#pragma once

#include "platform/text/wide.h"
#include "talvo/menu/menu_nodes.h"

#include <cstddef>

// Implements the menu node interface with a linked tree in memory, so code written against
// tree-view handles and TVGN_ relations runs unchanged without a control. A handle is the address
// of a node and is valid until that node or one above it is deleted. The object owns its nodes,
// and through them their items.
class MemoryMenuNodes : public MenuNodes {
public:
    MemoryMenuNodes();
    // Deletes every node and so every item.
    ~MemoryMenuNodes() override;
    // A copy would delete the same nodes and items again, and its top-level nodes would still
    // point to the first object's top_.
    MemoryMenuNodes(const MemoryMenuNodes&) = delete;
    MemoryMenuNodes& operator=(const MemoryMenuNodes&) = delete;

    HWND Window() const override { return nullptr; }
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
    void SetRedraw(bool) override {}

    std::size_t Count() const { return count_; }

private:
    struct Node {
        // Points to top_ for a top-level node; null in top_ itself.
        Node* parent = nullptr;
        Node* firstChild = nullptr;
        Node* lastChild = nullptr;
        Node* previous = nullptr;
        Node* next = nullptr;
        WideStr text;
        int image = 0;
        bool expanded = false;
        // The TVIS_ bits but the expanded one, which expanded holds.
        UINT state = 0;
        // Owned: one item must not hang on two nodes, or it would be deleted twice.
        MenuItem* item = nullptr;
    };

    static Node* NodeOf(HTREEITEM node) { return reinterpret_cast<Node*>(node); }
    static HTREEITEM HandleOf(Node* node) { return reinterpret_cast<HTREEITEM>(node); }
    void Unlink(Node* node);

    // The hidden parent of the top-level nodes.
    Node top_;
    // Null when nothing is selected; DeleteNode resets it when the selected node goes.
    Node* selection_ = nullptr;
    // Counts the nodes at every depth, without top_.
    std::size_t count_ = 0;
};
