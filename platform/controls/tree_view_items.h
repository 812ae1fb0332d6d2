// The tree view's item store: items in reusable slots, sibling links, handles and display rows.
#pragma once

#include "platform/controls/tree_view.h"
#include "platform/text/wide.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace controls::treeview {

using ItemIndex = std::uint32_t;
constexpr ItemIndex kNoItem = 0xFFFFFFFFu;
// Slot 0 is the hidden parent of the top-level items; it is always expanded.
constexpr ItemIndex kTopLevel = 0;

struct Item {
    ItemIndex parent = kNoItem;
    ItemIndex firstChild = kNoItem;
    ItemIndex lastChild = kNoItem;
    ItemIndex previous = kNoItem;
    ItemIndex next = kNoItem;
    std::uint32_t generation = 1;
    int depth = 0;       // 0 for the top level
    int row = -1;        // display row while the rows are current, -1 when not shown
    int labelWidth = -1; // text width in pixels, -1 until measured
    WideStr text;
    int image = 0;
    int selectedImage = 0;
    int childrenClaim = -1; // TVIF_CHILDREN as set (0 or 1), or -1 to follow the real children
    LPARAM param = 0;
    UINT state = 0; // TVIS_ bits; the selected state is the caret's and is never stored
    bool live = false;
};

enum class Place { First, Last, Sorted, After };

// The item slots, in blocks that never move: block b holds kFirstBlock << b slots, and each is
// made when the store grows to it. A long tree grows without copying its items and touches
// only the memory its items take.
class ItemSlots {
public:
    ItemSlots() = default;
    ~ItemSlots();
    ItemSlots(const ItemSlots&) = delete;
    ItemSlots& operator=(const ItemSlots&) = delete;

    Item& operator[](std::size_t index) { return *Locate(index); }
    const Item& operator[](std::size_t index) const { return *Locate(index); }
    std::size_t size() const { return size_; }
    void push_back(Item item);

private:
    static constexpr int kFirstShift = 4;
    static constexpr std::size_t kFirstBlock = std::size_t{1} << kFirstShift;

    Item* Locate(std::size_t index) const {
        const std::size_t n = index + kFirstBlock;
        const int block = static_cast<int>(std::bit_width(n)) - 1 - kFirstShift;
        return blocks_[static_cast<std::size_t>(block)] +
               (n - (std::size_t{1} << (block + kFirstShift)));
    }

    std::array<Item*, 8 * sizeof(std::size_t) - kFirstShift> blocks_{};
    std::size_t size_ = 0;
};

// Every lookup by handle, link and unlink is O(1); rows are rebuilt in one pass over the shown
// items, and only when something shown has changed since the last build.
class ItemStore {
public:
    ItemStore();

    HTREEITEM HandleOf(ItemIndex index) const;
    // The item behind a handle: kNoItem for null, a TVI_ marker, garbage or a deleted item.
    ItemIndex Find(HTREEITEM handle) const;
    Item& operator[](ItemIndex index) { return items_[index]; }
    const Item& operator[](ItemIndex index) const { return items_[index]; }
    std::size_t Count() const { return count_; }
    std::size_t SlotCount() const { return items_.size(); }

    // Links a new item under parent (kTopLevel for the top level); when place is After, the
    // new item follows the sibling after.
    ItemIndex Insert(ItemIndex parent, Place place, ItemIndex after, WideStr text);
    // Unlinks and frees an item without children; its handle stops being valid.
    void RemoveLeaf(ItemIndex index);

    // Changes the state bits in mask; expanding or collapsing a shown item makes the rows stale.
    void SetState(ItemIndex index, UINT state, UINT mask);

    bool HasChildren(ItemIndex index) const;
    bool IsExpanded(ItemIndex index) const;
    // Every ancestor is expanded, so the item has a row.
    bool IsShown(ItemIndex index) const;
    // ancestor is the item itself or one of its ancestors.
    bool IsWithin(ItemIndex index, ItemIndex ancestor) const;
    // The neighbours in display order, skipping the children of collapsed items.
    ItemIndex NextShown(ItemIndex index) const;
    ItemIndex PreviousShown(ItemIndex index) const;
    ItemIndex LastShown() const;
    // Down through first children to an item without children (the item itself if it has none).
    ItemIndex FirstLeaf(ItemIndex index) const;

    void MarkRowsStale() { rowsStale_ = true; }
    bool RowsStale() const { return rowsStale_; }
    // The shown items in display order; each one's row is its position here.
    const std::vector<ItemIndex>& Rows();

private:
    ItemIndex NewSlot();
    void Link(ItemIndex index, ItemIndex parent, ItemIndex after);

    ItemSlots items_;
    std::vector<ItemIndex> free_;
    std::vector<ItemIndex> rows_;
    std::size_t count_ = 0;
    bool rowsStale_ = true;
};

} // namespace controls::treeview
