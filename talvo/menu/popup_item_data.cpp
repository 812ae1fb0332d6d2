// The item data of owner-drawn pop-up entries, made and read in this one place.
#include "talvo/menu/popup_item_data.h"

#include "talvo/menu/menu_item.h"

namespace {

ULONG_PTR MenuBits(MenuIndex menu, bool topLevel) {
    return 2 * (static_cast<ULONG_PTR>(menu) & 1) + (topLevel ? 1 : 0);
}

} // namespace

ULONG_PTR MoreItemData(MenuIndex menu, bool topLevel) {
    return kMoreItemData + MenuBits(menu, topLevel);
}

ULONG_PTR SeparatorItemData(MenuIndex menu, bool topLevel) {
    return kSeparatorItemData + MenuBits(menu, topLevel);
}

ULONG_PTR EntryItemData(const MenuItem& item) {
    return reinterpret_cast<ULONG_PTR>(&item);
}

DecodedItemData DecodeItemData(ULONG_PTR itemData) {
    DecodedItemData decoded;
    if (itemData <= kMoreItemData + 3) {
        decoded.kind = MenuEntryKind::More;
        decoded.menuIndex = static_cast<int>(itemData >> 1);
        decoded.topLevel = (itemData & 1) != 0;
        return decoded;
    }
    if (itemData >= kSeparatorItemData && itemData <= kSeparatorItemData + 3) {
        decoded.kind = MenuEntryKind::Separator;
        decoded.menuIndex = static_cast<int>((itemData - kSeparatorItemData) >> 1);
        decoded.topLevel = ((itemData - kSeparatorItemData) & 1) != 0;
        return decoded;
    }
    const auto* item = reinterpret_cast<const MenuItem*>(itemData);
    if (!IsLiveMenuItem(item))
        return decoded;
    decoded.item = item;
    decoded.image = item->image;
    decoded.menuIndex = static_cast<int>(item->BuiltMenu());
    decoded.topLevel = item->IsTopLevel();
    return decoded;
}
