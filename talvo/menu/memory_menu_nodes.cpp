// MemoryMenuNodes: a linked tree of nodes, each owning its MenuItem.
#include "talvo/menu/memory_menu_nodes.h"

#include "talvo/menu/menu_item.h"

#include <cassert>

// Keeps the menu tree as linked nodes under a hidden top node, so top-level nodes are inserted and
// unlinked by the same code as nested ones. Handles are node addresses, and a null or TVI_ROOT
// parent stands for the top. Each node owns its item, which goes when the node is deleted, and the
// node's picture index is copied into the item wherever either is set. Deleting also clears the
// selection and lowers the count, so neither refers to a freed node.
MemoryMenuNodes::MemoryMenuNodes() {
    top_.expanded = true;
}

// DeleteNode unlinks the first top-level node before it returns, so firstChild moves on each round
// and the loop ends with an empty tree.
MemoryMenuNodes::~MemoryMenuNodes() {
    while (top_.firstChild)
        DeleteNode(HandleOf(top_.firstChild));
}

HTREEITEM MemoryMenuNodes::InsertNode(HTREEITEM parent, HTREEITEM insertAfter, const WCHAR* text,
                                      int image, MenuItem* item) {
    Node* owner = parent == nullptr || parent == TVI_ROOT ? &top_ : NodeOf(parent);
    Node* node = new Node;
    node->parent = owner;
    node->text = text ? text : u"";
    node->image = image;
    node->item = item;
    if (item)
        item->image = image;

    Node* before = nullptr; // the sibling the new node follows, or null for the first place
    // TVI_SORT sorts nothing here: like TVI_LAST and null it appends.
    if (insertAfter == TVI_FIRST)
        before = nullptr;
    else if (insertAfter == TVI_LAST || insertAfter == nullptr || insertAfter == TVI_SORT)
        before = owner->lastChild;
    else
        before = NodeOf(insertAfter);
    // The links below take before->next as a child of owner, so a sibling from another level would
    // join two lists.
    assert((!before || before->parent == owner) && "insertAfter must be a child of parent");

    node->previous = before;
    // With children A and C, inserting B after A gives B.previous = A and B.next = C; then
    // C.previous and A.next are turned to B. Where a neighbour is missing, the owner's firstChild
    // or lastChild is set instead.
    node->next = before ? before->next : owner->firstChild;
    if (node->next)
        node->next->previous = node;
    else
        owner->lastChild = node;
    if (before)
        before->next = node;
    else
        owner->firstChild = node;
    ++count_;
    return HandleOf(node);
}

// Closes the gap among the siblings but leaves the node's own links as they were; its children
// stay attached.
void MemoryMenuNodes::Unlink(Node* node) {
    Node* owner = node->parent;
    if (node->previous)
        node->previous->next = node->next;
    else
        owner->firstChild = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        owner->lastChild = node->previous;
}

void MemoryMenuNodes::DeleteNode(HTREEITEM handle) {
    Node* subtree = NodeOf(handle);
    if (!subtree || handle == TVI_ROOT)
        return;
    // Deepest nodes first, without recursion, so that any depth of nesting is safe.
    Node* node = subtree;
    for (;;) {
        while (node->firstChild)
            node = node->firstChild;
        // Decided before the node is freed, since afterwards its address must not be used.
        const bool last = node == subtree;
        Node* owner = node->parent;
        Unlink(node);
        if (selection_ == node)
            selection_ = nullptr;
        delete node->item;
        delete node;
        --count_;
        if (last)
            return;
        // Goes on with the next remaining child, or with the parent once it has none. For P
        // holding A and B, with C under A, the order is C, A, B, P.
        node = owner->firstChild ? owner->firstChild : owner;
    }
}

HTREEITEM MemoryMenuNodes::Relative(HTREEITEM handle, UINT relation) const {
    // TVI_ROOT is a constant and no node address, so it is turned into null before anything is
    // read through it.
    const Node* node = handle == TVI_ROOT ? nullptr : NodeOf(handle);
    switch (relation) {
    case TVGN_ROOT:
        return HandleOf(top_.firstChild);
    case TVGN_CARET:
        return HandleOf(selection_);
    case TVGN_CHILD:
        return HandleOf(node ? node->firstChild : top_.firstChild);
    case TVGN_NEXT:
        return node ? HandleOf(node->next) : nullptr;
    case TVGN_PREVIOUS:
        return node ? HandleOf(node->previous) : nullptr;
    case TVGN_PARENT:
        // The hidden top is not given out: a top-level node has no parent, as far as callers can
        // tell.
        return node && node->parent != &top_ ? HandleOf(node->parent) : nullptr;
    default:
        return nullptr;
    }
}

MenuItem* MemoryMenuNodes::ItemOf(HTREEITEM node) const {
    return node ? NodeOf(node)->item : nullptr;
}

void MemoryMenuNodes::SetItemOf(HTREEITEM node, MenuItem* item) {
    if (!node)
        return;
    // The item held before is not deleted, so whoever replaces it must still own or free it.
    // Setting null takes an item out of the tree before its node is deleted.
    NodeOf(node)->item = item;
    if (item)
        item->image = NodeOf(node)->image;
}

int MemoryMenuNodes::ImageOf(HTREEITEM node) const {
    return node ? NodeOf(node)->image : 0;
}

void MemoryMenuNodes::SetImage(HTREEITEM node, int image) {
    if (!node)
        return;
    NodeOf(node)->image = image;
    if (MenuItem* item = NodeOf(node)->item)
        item->image = image;
}

int MemoryMenuNodes::TextOf(HTREEITEM node, WCHAR* buffer, int capacity) const {
    // Checked before the cast to size_t below, where a negative capacity would become a huge one.
    if (!buffer || capacity <= 0)
        return 0;
    if (!node) {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<int>(
        WideCopy(buffer, static_cast<std::size_t>(capacity), WideView(NodeOf(node)->text)));
}

void MemoryMenuNodes::SetText(HTREEITEM node, const WCHAR* text) {
    if (node)
        NodeOf(node)->text = text ? text : u"";
}

void MemoryMenuNodes::Expand(HTREEITEM node, bool expand) {
    if (node)
        NodeOf(node)->expanded = expand;
}

bool MemoryMenuNodes::IsExpanded(HTREEITEM node) const {
    return node && NodeOf(node)->expanded;
}

UINT MemoryMenuNodes::StateOf(HTREEITEM node) const {
    if (!node)
        return 0;
    const Node* held = NodeOf(node);
    return held->state | (held->expanded ? TVIS_EXPANDED : 0);
}

void MemoryMenuNodes::SetState(HTREEITEM node, UINT state, UINT mask) {
    if (!node)
        return;
    Node* held = NodeOf(node);
    if (mask & TVIS_EXPANDED)
        held->expanded = (state & TVIS_EXPANDED) != 0;
    // The selection is not a stored state, as in the tree view.
    const UINT kept = mask & ~(TVIS_EXPANDED | TVIS_SELECTED);
    // Bits outside the mask survive. With TVIS_BOLD stored, state TVIS_CUT and mask TVIS_CUT |
    // TVIS_EXPANDED collapse the node and leave TVIS_BOLD | TVIS_CUT.
    held->state = (held->state & ~kept) | (state & kept);
}

void MemoryMenuNodes::Select(HTREEITEM node) {
    selection_ = NodeOf(node);
}
