// Inside the menus: the menu objects behind the handles, as the tracker and the drawing read them.
#pragma once

#include "platform/menus/menus.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace menus::detail {

// One entry of a menu, as copied out of the model.
struct Item {
    UINT type = MF_STRING; // MF_POPUP, MF_SEPARATOR, MF_OWNERDRAW
    UINT state = 0;        // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE
    UINT_PTR id = 0;
    HMENU submenu = nullptr; // only for pop-ups, and only while that menu exists
    WideStr text;
    ULONG_PTR data = 0;

    bool IsSeparator() const { return (type & MF_SEPARATOR) != 0; }
    bool IsOwnerDraw() const { return (type & MF_OWNERDRAW) != 0; }
    bool IsPopup() const { return (type & MF_POPUP) != 0; }
    bool IsGrayed() const { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }
    // What keys and taps may land on: not a separator, not grayed.
    bool IsChoosable() const { return !IsSeparator() && !IsGrayed(); }
    // The identifier calls by command match, and WM_COMMAND would carry.
    UINT_PTR CommandId() const { return submenu ? reinterpret_cast<UINT_PTR>(submenu) : id; }
};

// A menu's items as they are now, or null when the menu does not exist (any more); version, when
// given, receives the menu's version, which any change to the menu moves on. The list is shared
// and never changes: a change to the menu makes a new one for the next call.
using ItemList = std::shared_ptr<const std::vector<Item>>;
ItemList ItemsOf(HMENU menu, std::uint64_t* version = nullptr);

// Changes whenever any menu changes, so that open menus know to look again.
std::uint64_t ModelGeneration();

// The layout a menu was measured to, kept with the menu until it changes: what KeepLayout last
// stored for that version of the menu, that owner and that screen, or null.
struct LevelLayout;
std::shared_ptr<const LevelLayout> KeptLayout(HMENU menu, std::uint64_t version, HWND owner,
                                              int screen);
void KeepLayout(HMENU menu, std::uint64_t version, HWND owner, int screen,
                std::shared_ptr<const LevelLayout> layout);

} // namespace menus::detail
