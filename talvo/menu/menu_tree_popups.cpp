// The MenuTree's pop-up menus: built from the tree, paged with "More" entries, stamped with the
// bits the owner-drawn renderer reads, released, and tracked above the soft key.
#include "talvo/menu/menu_tree.h"

#include "talvo/menu/popup_item_data.h"

#include "platform/menus/menus.h"
#include "talvo/base/display_scale.h"
#include "talvo/base/settings.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <vector>

namespace {

UINT FlagsOfKind(MenuItemKind kind) {
    switch (kind) {
    case MenuItemKind::Popup:
        return MF_POPUP;
    case MenuItemKind::Separator:
        return MF_SEPARATOR;
    default:
        return MF_STRING;
    }
}

LPCWSTR AsItemData(ULONG_PTR data) {
    return reinterpret_cast<LPCWSTR>(data);
}

MenuItem* ItemOfEntry(const TVSUBTREEITEMW& entry) {
    return reinterpret_cast<MenuItem*>(entry.lParam);
}

// One build of one menu, from the menu's subtree read whole. A level in progress is kept on an
// explicit stack, so that no nesting, however deep the editor made it, can exhaust the thread's
// stack.
class MenuBuilder {
public:
    MenuBuilder(MenuTree& tree, MenuIndex index, const std::vector<TVSUBTREEITEMW>& subtree)
        : tree_(tree), subtree_(subtree), index_(index) {
        if (Settings* settings = CurrentSettings()) {
            ownerDraw_ = settings->OwnerDrawEnabledOf(index) != 0;
            paging_ = settings->MultiRowsEnabled != 0;
            rows_ = settings->RowsNum;
        }
        LoadResString(more_, IDS_MORE);
    }

    void Build() {
        if (subtree_.empty())
            return;
        BuildEntry(0, nullptr);
        while (!levels_.empty())
            Step();
    }

private:
    // A node with children whose entries are being appended: its next child to place and the
    // end of its subtree (both entries of the subtree), the page they go to now, the row the
    // next counted entry gets, the tenth counted entry of the page, and the last item placed,
    // whose bits an owner-drawn "More" entry repeats.
    struct Level {
        std::size_t next;
        std::size_t end;
        HMENU current;
        MenuItem* last;
        int row = 1;
        MenuItem* tenth = nullptr;
    };

    bool IsRoot(HTREEITEM node) const {
        return node && (node == tree_.roots[0] || node == tree_.roots[1]);
    }

    // Stamps the entry's item and appends it to parentMenu (none for the root); a node with
    // children gets a new submenu and becomes the level being filled.
    void BuildEntry(std::size_t at, HMENU parentMenu) {
        const TVSUBTREEITEMW& entry = subtree_[at];
        MenuItem* item = ItemOfEntry(entry);
        if (!item)
            return;
        item->Stamp(index_, IsRoot(entry.hParent));
        if (entry.size <= 1) {
            AppendLeaf(*item, parentMenu);
            return;
        }
        HMENU submenu = CreatePopupMenu();
        item->kind = MenuItemKind::Popup;
        item->submenu = submenu;
        if (parentMenu) {
            const auto id = reinterpret_cast<UINT_PTR>(submenu);
            if (ownerDraw_)
                AppendMenuW(parentMenu, MF_POPUP | MF_OWNERDRAW, id,
                            AsItemData(EntryItemData(*item)));
            else
                AppendMenuW(parentMenu, MF_POPUP, id, item->caption.Text());
        }
        levels_.push_back(Level{at + 1, at + entry.size, submenu, item});
    }

    void AppendLeaf(const MenuItem& item, HMENU menu) {
        if (!menu)
            return;
        const auto id = reinterpret_cast<UINT_PTR>(&item);
        UINT flags = FlagsOfKind(item.kind);
        // A pop-up without children has no submenu to open: it is shown dimmed, and choosing
        // it carries nothing out.
        if (item.kind == MenuItemKind::Popup)
            flags |= MF_GRAYED;
        if (!ownerDraw_) {
            AppendMenuW(menu, flags, id, item.caption.Text());
            return;
        }
        if (item.kind == MenuItemKind::Separator) {
            AppendMenuW(menu, MF_SEPARATOR | MF_OWNERDRAW, id,
                        AsItemData(SeparatorItemData(index_, item.IsTopLevel())));
            return;
        }
        AppendMenuW(menu, flags | MF_OWNERDRAW, id, AsItemData(EntryItemData(item)));
    }

    // Places the next child of the innermost level, or closes that level.
    void Step() {
        Level& level = levels_.back();
        const std::size_t child = level.next;
        if (child >= level.end) {
            levels_.pop_back();
            return;
        }
        level.next = child + subtree_[child].size;
        if (paging_ && level.row == rows_ && level.next < level.end)
            BreakPage(level);

        if (MenuItem* item = ItemOfEntry(subtree_[child])) {
            level.last = item;
            if (IsCounted(subtree_[child], *item)) {
                item->SetPosition(level.row);
                if (level.row == 10)
                    level.tenth = item;
                ++level.row;
            }
        }
        // BuildEntry may add a level, which moves the stack's elements.
        HMENU page = level.current;
        BuildEntry(child, page);
    }

    // Separators and pop-ups without children take no row.
    static bool IsCounted(const TVSUBTREEITEMW& entry, const MenuItem& item) {
        if (entry.iImage == kImageSeparator)
            return false;
        return !(item.kind == MenuItemKind::Popup && entry.size <= 1);
    }

    // Ends the current page with a "More" entry that opens the next one.
    void BreakPage(Level& level) {
        HMENU page = CreatePopupMenu();
        const auto id = reinterpret_cast<UINT_PTR>(page);
        if (ownerDraw_)
            AppendMenuW(
                level.current, MF_POPUP | MF_OWNERDRAW, id,
                AsItemData(MoreItemData(level.last->BuiltMenu(), level.last->IsTopLevel())));
        else
            AppendMenuW(level.current, MF_POPUP, id, more_);
        // The "0" key reaches "More" when the page's tenth row no longer answers to it.
        if (level.tenth)
            level.tenth->SetPosition(level.tenth->Position() + 1);
        level.row = 1;
        level.current = page;
    }

    MenuTree& tree_;
    const std::vector<TVSUBTREEITEMW>& subtree_;
    const MenuIndex index_;
    bool ownerDraw_ = false;
    bool paging_ = false;
    LONG rows_ = 0;
    WCHAR more_[kResStringSize];
    std::vector<Level> levels_;
};

// Destroys the submenus of every node of a subtree, children before their parents: in reverse
// pre-order each node follows all of its descendants.
void ReleaseSubmenus(const std::vector<TVSUBTREEITEMW>& subtree) {
    for (auto entry = subtree.rbegin(); entry != subtree.rend(); ++entry)
        if (MenuItem* item = ItemOfEntry(*entry))
            item->ReleaseSubmenu();
}

} // namespace

void MenuTree::ReleaseMenus(HTREEITEM node) {
    if (!node)
        return;
    std::vector<TVSUBTREEITEMW> subtree;
    nodes->Subtree(node, subtree);
    ReleaseSubmenus(subtree);
}

void MenuTree::BuildMenu(MenuIndex index) {
    HTREEITEM root = roots[static_cast<int>(index) == 0 ? 0 : 1];
    if (!root)
        return;
    // Releasing and building read nothing of the tree that the other changes, so one reading
    // serves both.
    std::vector<TVSUBTREEITEMW> subtree;
    nodes->Subtree(root, subtree);
    ReleaseSubmenus(subtree);
    MenuBuilder(*this, index, subtree).Build();
}

HMENU MenuTree::MenuToTrack(MenuIndex index) const {
    MenuItem* item = ItemOfNode(roots[index == MenuIndex::Right ? 0 : 1]);
    if (!item || !item->submenu || item->kind != MenuItemKind::Popup)
        return nullptr;
    return item->submenu;
}

MenuItem* MenuTree::TrackMenu(MenuIndex index, HWND ownerWindow) {
    HMENU menu = MenuToTrack(index);
    if (!menu)
        return nullptr;
    const bool left = index != MenuIndex::Right;
    const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN | (left ? 0 : TPM_RIGHTALIGN);
    const int x = left ? 0 : GetSystemMetrics(SM_CXSCREEN);
    // The bottom edge sits just over the soft-key bar.
    const int y = GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(DisplayScale() * 20.0);
    const UINT_PTR chosen = TrackPopupMenu(menu, flags, x, y, 0, ownerWindow, nullptr);
    return chosen > 0 ? reinterpret_cast<MenuItem*>(chosen) : nullptr;
}
