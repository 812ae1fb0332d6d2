// The item data of owner-drawn pop-up entries: what the menu builder gives each entry and the
// renderer reads back. A page's "More" entry is 0 to 3 and a separator 0x800 to 0x803, each
// 2 x menu index + top-level flag above its base; any other entry carries the address of its
// MenuItem, which names the entry only while that item lives.
#pragma once

#include "platform/types.h"
#include "talvo/base/menu_index.h"

class MenuItem;

constexpr ULONG_PTR kMoreItemData = 0;
constexpr ULONG_PTR kSeparatorItemData = 0x800;

enum class MenuEntryKind { More, Separator, Item };

ULONG_PTR MoreItemData(MenuIndex menu, bool topLevel);
ULONG_PTR SeparatorItemData(MenuIndex menu, bool topLevel);
ULONG_PTR EntryItemData(const MenuItem& item);

// What an owner-drawn entry's item data stands for.
struct DecodedItemData {
    MenuEntryKind kind = MenuEntryKind::Item;
    int menuIndex = 0; // 0 the right soft-key menu, 1 the left one
    bool topLevel = false;
    // Items only: the entry's icon and its MenuItem; null (and icon 0) when the data names no
    // item that still lives.
    int image = 0;
    const MenuItem* item = nullptr;
};

DecodedItemData DecodeItemData(ULONG_PTR itemData);

// Whether item is a MenuItem of the calling program that has not been destroyed. The items
// record themselves here, so that item data kept in a menu after its entry went away is told
// from a live entry without reading freed memory.
bool IsLiveMenuItem(const MenuItem* item);
