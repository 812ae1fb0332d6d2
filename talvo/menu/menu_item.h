// MenuItem: one entry of a soft-key menu, carried by one node of the editor's tree.
#pragma once

#include "platform/window/window.h"
#include "talvo/base/menu_index.h"
#include "talvo/util/wide_string.h"

#include <memory>
#include <unordered_set>

// Stored as a signed 32-bit value; a file may hold any value, which is kept as read and treated
// like Command wherever the kind is turned into menu flags.
enum class MenuItemKind : LONG { Command = 0, Popup = 1, Separator = 2 };

class MenuItem {
public:
    // Null texts are stored as empty texts: an item's three texts are never absent.
    MenuItem(const WCHAR* caption, const WCHAR* path, const WCHAR* parameter, MenuItemKind kind);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    void SetCaption(const WCHAR* text) { caption = text ? text : u""; }
    void SetPath(const WCHAR* text) { path = text ? text : u""; }
    void SetParameter(const WCHAR* text) { parameter = text ? text : u""; }

    // Destroys the submenu of a pop-up that holds one; the item becomes a command. The builder
    // makes every item with children a pop-up again at its next build.
    void ReleaseSubmenu();

    // The fields of flags, which the menu builder writes and the owner-drawn renderer reads:
    // bits 0 and 1 the menu the item was last built into, bit 2 set when its parent is a root,
    // bits 3 to 7 its row on its menu page (modulo 32, 0 when never counted).
    MenuIndex BuiltMenu() const { return static_cast<MenuIndex>(flags & 0x03); }
    bool IsTopLevel() const { return (flags & 0x04) != 0; }
    int Position() const { return flags >> 3; }
    // Sets the menu and the top-level bit and keeps the position.
    void Stamp(MenuIndex menu, bool topLevel) {
        flags = static_cast<BYTE>((flags & 0xF8) | (static_cast<int>(menu) & 0x03) |
                                  (topLevel ? 0x04 : 0));
    }
    void SetPosition(int row) {
        flags = static_cast<BYTE>((flags & 0x07) | ((static_cast<unsigned>(row) & 0x1F) << 3));
    }

    MenuItemKind kind;
    WideString caption;
    WideString path;
    WideString parameter;
    BYTE flags = 0;
    // The pop-up menu built for this item; owned by the item while it is a pop-up.
    HMENU submenu = nullptr;
    // The picture of the entry, an index into the icon cache's image list, as its node shows it;
    // the nodes keep it in step, and the owner-drawn renderer draws it.
    int image = 0;

private:
    // The live items of the program that made this one, which this item leaves when destroyed
    // (see IsLiveMenuItem). Shared, since an item may outlive the simulated process that made it.
    std::shared_ptr<std::unordered_set<const MenuItem*>> live_;
};
