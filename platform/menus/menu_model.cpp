// Menus and their items: creation, destruction, item lists and item state.
#include "platform/menus/menu_model.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace menus::detail {
namespace {

// Keeps menus as heap objects in one process-wide map keyed by the number of their handle, and
// answers the Win32-style menu calls from it. Entry points take the model's lock and work through
// helpers that expect it to be held; the lock is not recursive, so a helper must not call back
// into an entry point. Edits find their menu, alter its items and finish with Changed, which moves
// the generation on. Readers watch ModelGeneration and fetch a shared list with ItemsOf, in which
// submenu handles whose menu is gone read as null.
constexpr std::size_t kMaxItemText = 1024;
constexpr UINT kTypeBits = MF_POPUP | MF_SEPARATOR | MF_OWNERDRAW;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE;
// Doubles as the position AppendMenuW passes to mean past the end and as GetMenuItemID's answer
// for no plain item.
constexpr UINT_PTR kNotFound = static_cast<UINT_PTR>(-1);

// Owned by Model's map and touched only under its lock. The kept layout and the list are caches:
// Changed drops both, while whoever fetched them earlier keeps a shared reference.
struct Menu {
    bool popup = false;
    std::vector<Item> items;
    // The model generation of the menu's last change.
    std::uint64_t version = 0;
    // What the tracker last measured the menu to, for the owner and screen it was measured for;
    // dropped with any change to the menu.
    HWND keptOwner = nullptr;
    int keptScreen = 0;
    std::shared_ptr<const LevelLayout> keptLayout;
    // The items as ItemsOf last listed them, while neither this menu changed nor any menu was
    // destroyed (which turns the submenu handles naming it stale) since.
    ItemList listed;
    // Compared with Model::destroys, because destroying a submenu does not stamp the menus that
    // name it.
    std::uint64_t listedDestroys = 0;
};

struct Model {
    std::mutex lock;
    std::unordered_map<UINT_PTR, std::unique_ptr<Menu>> menus;
    // Menu handles live in a range of their own and are never handed out twice.
    UINT_PTR nextHandle = 0xC00000;
    std::atomic<std::uint64_t> generation{1};
    std::uint64_t destroys = 0; // under the lock
};

Model& M() {
    static Model model;
    return model;
}

UINT_PTR Key(HMENU menu) {
    return reinterpret_cast<UINT_PTR>(menu);
}

// The pointer stays good while the lock is held and the menu is not destroyed: the map owns each
// Menu through a unique_ptr, so adding other menus does not move it.
Menu* FindLocked(HMENU menu) {
    auto it = M().menus.find(Key(menu));
    return it == M().menus.end() ? nullptr : it->second.get();
}

// Every change moves the generation on; a change to one menu also stamps it and lets its kept
// layout go.
void Changed(Menu* menu = nullptr) {
    const std::uint64_t generation = M().generation.fetch_add(1) + 1;
    if (menu) {
        menu->version = generation;
        menu->keptLayout.reset();
        menu->listed.reset();
    }
}

// For calls that report to the application; ItemsOf and the layout functions use FindLocked and
// leave the last error alone.
Menu* FindOrFail(HMENU menu) {
    Menu* found = FindLocked(menu);
    if (!found)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return found;
}

// Whether target is menu itself or lies anywhere beneath it.
bool ReachesLocked(HMENU menu, HMENU target, std::unordered_set<UINT_PTR>& seen) {
    if (menu == target)
        return true;
    // Each menu is searched once, which bounds the walk when submenus are shared or form a loop.
    if (!seen.insert(Key(menu)).second)
        return false;
    const Menu* found = FindLocked(menu);
    if (!found)
        return false;
    for (const Item& item : found->items)
        if (item.submenu && ReachesLocked(item.submenu, target, seen))
            return true;
    return false;
}

// An item has a submenu only while that menu exists: stale handles read as none.
Item Live(const Item& item) {
    Item copy = item;
    if (copy.submenu && !FindLocked(copy.submenu))
        copy.submenu = nullptr;
    return copy;
}

WideStr ClippedText(LPCWSTR text) {
    WideStr result;
    if (!text)
        return result;
    for (std::size_t i = 0; text[i] && i < kMaxItemText; ++i)
        result.push_back(text[i]);
    return result;
}

// Builds the item AppendMenuW and InsertMenuW describe; false for a submenu that would make the
// menu contain itself.
bool MakeItemLocked(HMENU parent, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem, Item& item) {
    item.type = flags & kTypeBits;
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    item.id = idNewItem;
    if (item.IsPopup()) {
        HMENU submenu = reinterpret_cast<HMENU>(idNewItem);
        // An unknown handle is not an error: the item stays a pop-up without a submenu, which the
        // tracker's Activate does not open.
        if (FindLocked(submenu)) {
            std::unordered_set<UINT_PTR> seen;
            // The parent must not be reachable from the new submenu. Adding a menu to itself fails
            // at the first comparison in ReachesLocked.
            if (ReachesLocked(submenu, parent, seen)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            item.submenu = submenu;
        }
    }
    // An owner-drawn item keeps the pointer itself as its data and copies no characters, so
    // whatever it points to remains the owner's to keep alive.
    if (item.IsOwnerDraw())
        item.data = reinterpret_cast<ULONG_PTR>(newItem);
    else if (!item.IsSeparator())
        item.text = ClippedText(newItem);
    return true;
}

// Where an item lives: its menu and position.
struct Location {
    Menu* menu = nullptr;
    std::size_t position = 0;
    Item& Get() const { return menu->items[position]; }
};

// Matches this menu's own items before going into any submenu, so an identifier used on two levels
// resolves to the outer one; among equals in one menu the first wins.
std::optional<Location> FindCommandLocked(HMENU menu, UINT_PTR command,
                                          std::unordered_set<UINT_PTR>& seen) {
    if (!seen.insert(Key(menu)).second)
        return std::nullopt;
    Menu* found = FindLocked(menu);
    if (!found)
        return std::nullopt;
    for (std::size_t i = 0; i < found->items.size(); ++i) {
        if (Live(found->items[i]).CommandId() == command)
            return Location{found, i};
    }
    for (const Item& item : found->items) {
        if (!item.submenu)
            continue;
        if (auto inner = FindCommandLocked(item.submenu, command, seen))
            return inner;
    }
    return std::nullopt;
}

// The item a call names, by position or by command; sets the last error when there is none.
std::optional<Location> LocateLocked(HMENU menu, UINT_PTR item, bool byPosition) {
    // By position only this menu is looked at, while a command may be found in a menu beneath it,
    // so the Location's menu can differ from the one passed in. Edits must therefore stamp the
    // Location's menu.
    Menu* found = FindOrFail(menu);
    if (!found)
        return std::nullopt;
    if (byPosition) {
        if (item >= found->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return std::nullopt;
        }
        return Location{found, static_cast<std::size_t>(item)};
    }
    std::unordered_set<UINT_PTR> seen;
    auto location = FindCommandLocked(menu, item, seen);
    if (!location)
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return location;
}

// Destroys a menu and everything beneath it.
void DestroyLocked(HMENU menu) {
    // A work list in place of recursion. A handle met twice is no longer in the map the second
    // time and is skipped, so shared or looping submenus still let the walk end.
    std::vector<HMENU> pending{menu};
    while (!pending.empty()) {
        HMENU next = pending.back();
        pending.pop_back();
        auto it = M().menus.find(Key(next));
        if (it == M().menus.end())
            continue;
        // The children are noted before the erase, which frees the item list that names them.
        for (const Item& item : it->second->items)
            if (item.submenu)
                pending.push_back(item.submenu);
        M().menus.erase(it);
    }
    // Menus elsewhere that name a destroyed one keep the old handle and version; this count makes
    // ItemsOf rebuild their lists.
    ++M().destroys;
}

HMENU Create(bool popup) {
    std::lock_guard guard(M().lock);
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    HMENU handle = reinterpret_cast<HMENU>(M().nextHandle);
    // The first handles are 0xC00000 and 0xC00004. As the numbers are not reused, a stale handle
    // cannot come to mean a newer menu.
    M().nextHandle += 4;
    M().menus.emplace(Key(handle), std::move(menu));
    Changed();
    return handle;
}

BOOL Remove(HMENU menu, UINT_PTR position, UINT flags, bool destroySubmenu) {
    std::lock_guard guard(M().lock);
    auto location = LocateLocked(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!location)
        return FALSE;
    // Read before the erase, after which Get would name the following item or run past the end.
    const HMENU submenu = location->Get().submenu;
    location->menu->items.erase(location->menu->items.begin() +
                                static_cast<std::ptrdiff_t>(location->position));
    if (destroySubmenu && submenu)
        DestroyLocked(submenu);
    Changed(location->menu);
    return TRUE;
}

// With cch at 5 and the text Options, Opti and a terminator are written and cch becomes 4. Without
// a buffer, or with cch at 0, only the full length 7 is reported, so a caller can ask for the size
// first and then add one for the terminator.
void CopyText(const WideStr& text, MENUITEMINFOW& info) {
    if (info.dwTypeData && info.cch > 0) {
        const std::size_t room = info.cch - 1;
        const std::size_t count = std::min(room, text.size());
        std::copy_n(text.data(), count, info.dwTypeData);
        info.dwTypeData[count] = 0;
        info.cch = static_cast<UINT>(count);
    } else {
        info.cch = static_cast<UINT>(text.size());
    }
}

} // namespace

ItemList ItemsOf(HMENU menu, std::uint64_t* version) {
    std::lock_guard guard(M().lock);
    Menu* found = FindLocked(menu);
    if (!found)
        return nullptr;
    // Read under the same lock as the items, so the version belongs to exactly this list.
    if (version)
        *version = found->version;
    if (found->listed && found->listedDestroys == M().destroys)
        return found->listed;
    auto items = std::make_shared<std::vector<Item>>();
    items->reserve(found->items.size());
    for (const Item& item : found->items)
        items->push_back(Live(item));
    found->listed = std::move(items);
    found->listedDestroys = M().destroys;
    return found->listed;
}

std::uint64_t ModelGeneration() {
    return M().generation.load();
}

std::shared_ptr<const LevelLayout> KeptLayout(HMENU menu, std::uint64_t version, HWND owner,
                                              int screen) {
    std::lock_guard guard(M().lock);
    const Menu* found = FindLocked(menu);
    // A layout counts only for the exact version, owner and screen it was stored for; a change to
    // the menu in between yields null, and the caller has to measure again.
    if (!found || found->version != version || found->keptOwner != owner ||
        found->keptScreen != screen)
        return nullptr;
    return found->keptLayout;
}

void KeepLayout(HMENU menu, std::uint64_t version, HWND owner, int screen,
                std::shared_ptr<const LevelLayout> layout) {
    std::lock_guard guard(M().lock);
    Menu* found = FindLocked(menu);
    // A menu its owner changed while it was measured is measured again next time.
    if (!found || found->version != version)
        return;
    found->keptOwner = owner;
    found->keptScreen = screen;
    found->keptLayout = std::move(layout);
}

} // namespace menus::detail

using namespace menus::detail;

HMENU CreateMenu() {
    return Create(false);
}

HMENU CreatePopupMenu() {
    return Create(true);
}

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard guard(M().lock);
    if (!FindOrFail(menu))
        return FALSE;
    DestroyLocked(menu);
    Changed();
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    std::lock_guard guard(M().lock);
    return FindLocked(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
    // The lock is left to InsertMenuW, since holding it here as well would deadlock. kNotFound is
    // clamped there to the end of the list: with 3 items it becomes 3.
    return InsertMenuW(menu, kNotFound, flags | MF_BYPOSITION, idNewItem, newItem);
}

BOOL InsertMenuW(HMENU menu, UINT_PTR position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
    std::lock_guard guard(M().lock);
    Menu* found = FindOrFail(menu);
    if (!found)
        return FALSE;
    Item item;
    // The item is built before the place is looked up, so a failure in either step leaves the menu
    // unchanged.
    if (!MakeItemLocked(menu, flags, idNewItem, newItem, item))
        return FALSE;
    if (flags & MF_BYPOSITION) {
        const std::size_t at = std::min<UINT_PTR>(position, found->items.size());
        found->items.insert(found->items.begin() + static_cast<std::ptrdiff_t>(at),
                            std::move(item));
    } else {
        // By command the new item goes before the one with that identifier, in whichever menu
        // holds it.
        std::unordered_set<UINT_PTR> seen;
        auto location = FindCommandLocked(menu, position, seen);
        if (!location) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        auto& items = location->menu->items;
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(location->position),
                     std::move(item));
        found = location->menu;
    }
    Changed(found);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT_PTR position, UINT flags) {
    return Remove(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT_PTR position, UINT flags) {
    return Remove(menu, position, flags, false);
}

HMENU GetSubMenu(HMENU menu, int position) {
    std::lock_guard guard(M().lock);
    const Menu* found = FindOrFail(menu);
    if (!found || position < 0 || static_cast<std::size_t>(position) >= found->items.size())
        return nullptr;
    return Live(found->items[static_cast<std::size_t>(position)]).submenu;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard guard(M().lock);
    const Menu* found = FindOrFail(menu);
    return found ? static_cast<int>(found->items.size()) : -1;
}

UINT_PTR GetMenuItemID(HMENU menu, int position) {
    std::lock_guard guard(M().lock);
    const Menu* found = FindOrFail(menu);
    if (!found || position < 0 || static_cast<std::size_t>(position) >= found->items.size())
        return kNotFound;
    const Item& item = found->items[static_cast<std::size_t>(position)];
    return item.IsPopup() ? kNotFound : item.id;
}

UINT GetMenuState(HMENU menu, UINT_PTR item, UINT flags) {
    std::lock_guard guard(M().lock);
    auto location = LocateLocked(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!location)
        return 0xFFFFFFFFu;
    const Item live = Live(location->Get());
    UINT state = live.type | live.state;
    if (live.submenu) {
        const Menu* submenu = FindLocked(live.submenu);
        const UINT count = static_cast<UINT>(std::min<std::size_t>(submenu->items.size(), 0xFF));
        // The item count moves into the second byte, replacing type bits above 0xFF. A checked
        // pop-up with 3 entries gives 0x18 | 0x300 = 0x318; counts over 255 are reported as 255.
        state = (state & 0xFF) | (count << 8);
    }
    return state;
}

BOOL EnableMenuItem(HMENU menu, UINT_PTR item, UINT enable) {
    std::lock_guard guard(M().lock);
    auto location = LocateLocked(menu, item, (enable & MF_BYPOSITION) != 0);
    if (!location)
        return -1;
    Item& target = location->Get();
    const UINT previous = target.state & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item. The return value holds
    // the old bits, 0 for an item that was enabled, which differs from the -1 for a missing one.
    target.state =
        (target.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    Changed(location->menu);
    return static_cast<BOOL>(previous);
}

DWORD CheckMenuItem(HMENU menu, UINT_PTR item, UINT check) {
    std::lock_guard guard(M().lock);
    auto location = LocateLocked(menu, item, (check & MF_BYPOSITION) != 0);
    if (!location)
        return 0xFFFFFFFFu;
    Item& target = location->Get();
    const DWORD previous = target.state & MF_CHECKED;
    target.state = (target.state & ~MF_CHECKED) | (check & MF_CHECKED);
    Changed(location->menu);
    return previous;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT_PTR item, BOOL byPosition, LPMENUITEMINFOW info) {
    if (!info || info->cbSize < sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(M().lock);
    auto location = LocateLocked(menu, item, byPosition != FALSE);
    if (!location)
        return FALSE;
    const Item live = Live(location->Get());
    const UINT mask = info->fMask;
    if (mask & MIIM_STATE)
        info->fState = live.state;
    if (mask & MIIM_ID)
        info->wID = live.CommandId();
    if (mask & MIIM_SUBMENU)
        info->hSubMenu = live.submenu;
    if (mask & MIIM_CHECKMARKS)
        info->hbmpChecked = info->hbmpUnchecked = nullptr;
    if (mask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = live.type & ~MF_POPUP;
    if (mask & MIIM_DATA)
        info->dwItemData = live.data;
    // MIIM_TYPE reuses dwTypeData: an owner-drawn item hands back its data value there, while a
    // text item copies its characters into the buffer. Separators, and owner-drawn items asked
    // only for MIIM_STRING, report length 0.
    if (mask & (MIIM_TYPE | MIIM_STRING)) {
        if (live.IsOwnerDraw() && (mask & MIIM_TYPE))
            info->dwTypeData = reinterpret_cast<LPWSTR>(live.data);
        else if (!live.IsSeparator() && !live.IsOwnerDraw())
            CopyText(live.text, *info);
        else
            info->cch = 0;
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT_PTR item, BOOL byPosition, LPCMENUITEMINFOW info) {
    if (!info || info->cbSize < sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(M().lock);
    auto location = LocateLocked(menu, item, byPosition != FALSE);
    if (!location)
        return FALSE;
    Item& target = location->Get();
    // Edits gather in a copy that replaces the item only at the end, so a refused submenu leaves
    // the item as it was.
    Item updated = target;
    const UINT mask = info->fMask;
    if (mask & MIIM_SUBMENU) {
        if (info->hSubMenu) {
            std::unordered_set<UINT_PTR> seen;
            // Unlike insertion, an unknown handle is refused here.
            if (!FindLocked(info->hSubMenu) || ReachesLocked(info->hSubMenu, menu, seen)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            updated.type |= MF_POPUP;
        } else {
            updated.type &= ~MF_POPUP;
        }
        updated.submenu = info->hSubMenu;
    }
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) {
        // The pop-up bit follows the submenu settled above; fType cannot set or clear it.
        const UINT popup = updated.type & MF_POPUP;
        updated.type = (info->fType & (MF_SEPARATOR | MF_OWNERDRAW)) | popup;
    }
    if (mask & MIIM_STATE)
        updated.state = info->fState & kStateBits;
    if (mask & MIIM_ID)
        updated.id = info->wID;
    if (mask & MIIM_DATA)
        updated.data = info->dwItemData;
    if (mask & MIIM_TYPE) {
        // Depends on the type settled above. Explicit MIIM_DATA wins over the pointer in
        // dwTypeData.
        if (updated.IsOwnerDraw()) {
            if (!(mask & MIIM_DATA))
                updated.data = reinterpret_cast<ULONG_PTR>(info->dwTypeData);
        } else {
            updated.text = updated.IsSeparator() ? WideStr() : ClippedText(info->dwTypeData);
        }
    } else if (mask & MIIM_STRING) {
        updated.text = ClippedText(info->dwTypeData);
    }
    target = std::move(updated);
    Changed(location->menu);
    return TRUE;
}
