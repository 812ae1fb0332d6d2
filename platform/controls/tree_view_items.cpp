// The tree view's item store: slots, links, handles and display rows.
#include "platform/controls/tree_view_items.h"

#include <cassert>
#include <memory>

namespace controls::treeview {
namespace {

// A handle is the slot number plus a base, with the slot's generation above it, so that a
// deleted item's handle stays invalid after its slot is reused and no handle is a small value.
constexpr UINT_PTR kIndexBase = 0x1000;
constexpr int kGenerationShift = sizeof(UINT_PTR) >= 8 ? 32 : 24;
// The mask leaves the top bit of a handle clear. The TVI_ markers are negative numbers with that
// bit set, so no handle can equal one of them.
constexpr std::uint32_t kGenerationMask = sizeof(UINT_PTR) >= 8 ? 0x7FFFFFFFu : 0x7Fu;
constexpr UINT_PTR kIndexMask = (UINT_PTR{1} << kGenerationShift) - 1;

} // namespace

// The blocks are raw memory, so each item is destroyed before its block is freed, and with the
// size it was allocated with. Blocks fill in order, so the first null one ends the list.
ItemSlots::~ItemSlots() {
    for (std::size_t index = 0; index < size_; ++index)
        std::destroy_at(Locate(index));
    for (std::size_t block = 0; block < blocks_.size() && blocks_[block]; ++block)
        std::allocator<Item>().deallocate(blocks_[block], kFirstBlock << block);
}

// Each block is twice the size of the one before, and growth never moves an existing item, so
// references to items survive it. With F for kFirstBlock, n is a power of two when size_ is 0, F
// or 3F, which starts blocks 0, 1 and 2 with F, 2F and 4F slots.
void ItemSlots::push_back(Item item) {
    const std::size_t n = size_ + kFirstBlock;
    if ((n & (n - 1)) == 0) {
        // The first slot of a new block: the block is allocated, its slots made one by one.
        const auto block = static_cast<std::size_t>(std::bit_width(n) - 1 - kFirstShift);
        blocks_[block] = std::allocator<Item>().allocate(kFirstBlock << block);
    }
    std::construct_at(Locate(size_), std::move(item));
    ++size_;
}

// The top level is an item too, so links need no special case for a missing parent. Its depth of
// -1 gives its children depth 0, and count_ leaves it out.
ItemStore::ItemStore() {
    Item top;
    top.live = true;
    top.depth = -1;
    top.state = TVIS_EXPANDED;
    items_.push_back(std::move(top));
}

HTREEITEM ItemStore::HandleOf(ItemIndex index) const {
    if (index == kNoItem || index == kTopLevel)
        return nullptr;
    // Slot 5 with generation 1 gives 0x100001005 where handles have 64 bits and 0x01001005 where
    // they have 32.
    const UINT_PTR value =
        (static_cast<UINT_PTR>(items_[index].generation & kGenerationMask) << kGenerationShift) |
        (static_cast<UINT_PTR>(index) + kIndexBase);
    return reinterpret_cast<HTREEITEM>(value);
}

ItemIndex ItemStore::Find(HTREEITEM handle) const {
    const auto value = reinterpret_cast<UINT_PTR>(handle);
    const UINT_PTR low = value & kIndexMask;
    if (low < kIndexBase)
        return kNoItem;
    const UINT_PTR index = low - kIndexBase;
    // The range is checked before the slot is read, as the handle may be any value a caller sends.
    if (index == kTopLevel || index >= items_.size())
        return kNoItem;
    const Item& item = items_[index];
    if (!item.live || (value >> kGenerationShift) != (item.generation & kGenerationMask))
        return kNoItem;
    return static_cast<ItemIndex>(index);
}

ItemIndex ItemStore::NewSlot() {
    if (!free_.empty()) {
        const ItemIndex index = free_.back();
        free_.pop_back();
        return index;
    }
    // Slot number plus base must fit below the generation bits, or it would carry into them.
    if (items_.size() + kIndexBase >= kIndexMask)
        return kNoItem;
    items_.push_back(Item{});
    return static_cast<ItemIndex>(items_.size() - 1);
}

// The item goes behind after, which must be a child of parent, or to the front when after is
// kNoItem. In an empty parent it becomes both first and last child.
void ItemStore::Link(ItemIndex index, ItemIndex parent, ItemIndex after) {
    Item& item = items_[index];
    Item& up = items_[parent];
    item.parent = parent;
    item.previous = after;
    if (after == kNoItem) {
        item.next = up.firstChild;
        up.firstChild = index;
    } else {
        item.next = items_[after].next;
        items_[after].next = index;
    }
    if (item.next == kNoItem)
        up.lastChild = index;
    else
        items_[item.next].previous = index;
}

ItemIndex ItemStore::Insert(ItemIndex parent, Place place, ItemIndex after, WideStr text) {
    const ItemIndex index = NewSlot();
    if (index == kNoItem)
        return kNoItem;
    Item& item = items_[index];
    // The generation outlives the reset; otherwise handles of the slot's earlier items could match
    // again.
    const std::uint32_t generation = item.generation;
    item = Item{};
    item.generation = generation;
    item.live = true;
    item.depth = items_[parent].depth + 1;
    item.text = std::move(text);
    ItemIndex previous = kNoItem;
    switch (place) {
    case Place::First:
        break;
    case Place::Last:
        previous = items_[parent].lastChild;
        break;
    case Place::After:
        previous = after;
        break;
    case Place::Sorted:
        // After the last sibling that does not sort behind the new text.
        for (ItemIndex sibling = items_[parent].firstChild; sibling != kNoItem;
             sibling = items_[sibling].next) {
            // Equal texts keep their order of insertion. The search stops at the first greater
            // sibling, so among unsorted siblings "c", "a" a new "b" goes first.
            if (WideCompareNoCase(items_[sibling].text.c_str(), items_[index].text.c_str()) > 0)
                break;
            previous = sibling;
        }
        break;
    }
    Link(index, parent, previous);
    ++count_;
    if (IsShown(index))
        rowsStale_ = true;
    return index;
}

void ItemStore::RemoveLeaf(ItemIndex index) {
    assert(index != kTopLevel && items_[index].live && "only live items can be removed");
    assert(items_[index].firstChild == kNoItem && "an item is removed after its children");
    Item& item = items_[index];
    Item& up = items_[item.parent];
    if (item.previous == kNoItem)
        up.firstChild = item.next;
    else
        items_[item.previous].next = item.next;
    if (item.next == kNoItem)
        up.lastChild = item.previous;
    else
        items_[item.next].previous = item.previous;
    // An item without children shows no expanded state.
    if (up.firstChild == kNoItem && item.parent != kTopLevel)
        up.state &= ~TVIS_EXPANDED;
    // Rows still lists this slot, so it must be rebuilt. The test comes before the reset below,
    // which clears the row.
    if (item.row >= 0)
        rowsStale_ = true;
    // Raising the generation makes the old handle fail in Find. It wraps from the mask to 1,
    // skipping 0.
    std::uint32_t generation = (item.generation + 1) & kGenerationMask;
    if (generation == 0)
        generation = 1;
    item = Item{};
    item.generation = generation;
    free_.push_back(index);
    --count_;
}

void ItemStore::SetState(ItemIndex index, UINT state, UINT mask) {
    Item& item = items_[index];
    // Only bits that differ and lie in the mask flip: state 0x22 set to 0x10 under mask 0x30
    // becomes 0x12.
    const UINT changed = (item.state ^ state) & mask;
    item.state ^= changed;
    if ((changed & TVIS_EXPANDED) && item.firstChild != kNoItem && IsShown(index))
        rowsStale_ = true;
}

bool ItemStore::HasChildren(ItemIndex index) const {
    const Item& item = items_[index];
    // A claim of zero or more overrules the real links; a negative one leaves the answer to them.
    if (item.childrenClaim >= 0)
        return item.childrenClaim > 0;
    return item.firstChild != kNoItem;
}

bool ItemStore::IsExpanded(ItemIndex index) const {
    return (items_[index].state & TVIS_EXPANDED) != 0;
}

// Only the ancestors count; the item's own expanded state does not matter.
bool ItemStore::IsShown(ItemIndex index) const {
    for (ItemIndex up = items_[index].parent; up != kTopLevel; up = items_[up].parent) {
        if (!IsExpanded(up))
            return false;
    }
    return true;
}

bool ItemStore::IsWithin(ItemIndex index, ItemIndex ancestor) const {
    for (ItemIndex up = index; up != kNoItem; up = items_[up].parent) {
        if (up == ancestor)
            return true;
    }
    return false;
}

// For an expanded A with children A1 and A2, followed by B, the order is A, A1, A2, B. From A2 the
// loop climbs to A, whose next sibling is B.
ItemIndex ItemStore::NextShown(ItemIndex index) const {
    if (IsExpanded(index) && items_[index].firstChild != kNoItem)
        return items_[index].firstChild;
    while (index != kTopLevel && items_[index].next == kNoItem)
        index = items_[index].parent;
    return index == kTopLevel ? kNoItem : items_[index].next;
}

ItemIndex ItemStore::PreviousShown(ItemIndex index) const {
    ItemIndex previous = items_[index].previous;
    if (previous == kNoItem) {
        const ItemIndex parent = items_[index].parent;
        return parent == kTopLevel ? kNoItem : parent;
    }
    // The row above is the deepest last descendant that expanded items lead to, not the sibling
    // itself.
    while (IsExpanded(previous) && items_[previous].lastChild != kNoItem)
        previous = items_[previous].lastChild;
    return previous;
}

ItemIndex ItemStore::LastShown() const {
    ItemIndex last = items_[kTopLevel].lastChild;
    while (last != kNoItem && IsExpanded(last) && items_[last].lastChild != kNoItem)
        last = items_[last].lastChild;
    return last;
}

// Collapsed items are entered too, so the result can always go to RemoveLeaf, which takes only
// items without children.
ItemIndex ItemStore::FirstLeaf(ItemIndex index) const {
    while (items_[index].firstChild != kNoItem)
        index = items_[index].firstChild;
    return index;
}

const std::vector<ItemIndex>& ItemStore::Rows() {
    if (!rowsStale_)
        return rows_;
    // Items that have since been hidden must lose their old row number. Going through the old rows
    // is enough, as no other item has one.
    for (ItemIndex index : rows_) {
        if (index < items_.size())
            items_[index].row = -1;
    }
    rows_.clear();
    for (ItemIndex index = items_[kTopLevel].firstChild; index != kNoItem;
         index = NextShown(index)) {
        items_[index].row = static_cast<int>(rows_.size());
        rows_.push_back(index);
    }
    rowsStale_ = false;
    return rows_;
}

} // namespace controls::treeview
