// Menus and their items: kinds, identifiers, item data, state, destruction and resources.
#include "platform/kernel/resources.h"
#include "platform/menus/menus.h"

#include <gtest/gtest.h>

namespace {

// Checks what menus store and own without showing any: item kinds, identifiers, states and data,
// the lifetime of submenus, and menus built from resource templates. Tests mostly build a small
// menu, change it through one call and read it back through another, so that a value is not merely
// echoed. Info() prepares the struct for those reads with its size and mask set and the rest zero,
// which leaves the text buffer null until a test supplies one. The constant templates further down
// serve only the LoadMenuW test, which attaches a program image that points to them.
MENUITEMINFOW Info(UINT mask) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = mask;
    return info;
}

class MenuModelTest : public ::testing::Test {
protected:
    kernel::AttachedProcess self{u"\\Windows\\menumodel.exe"};
};

TEST_F(MenuModelTest, ItemsKeepKindsPointerSizedIdentifiersAndItemData) {
    static int itemObject;
    // An address needs more than 32 bits on most 64-bit systems, so an identifier cut to 32 bits
    // would show up here.
    const auto bigId = reinterpret_cast<UINT_PTR>(&itemObject);
    HMENU submenu = CreatePopupMenu();
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, bigId, u"Mail"));
    ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 7, nullptr));
    // With MF_OWNERDRAW the last argument is the item's data, not text. Adding 4 keeps it distinct
    // from the first item's identifier.
    ASSERT_TRUE(
        AppendMenuW(menu, MF_STRING | MF_OWNERDRAW, 8, reinterpret_cast<LPCWSTR>(bigId + 4)));
    ASSERT_TRUE(
        AppendMenuW(menu, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(submenu), u"More"));
    EXPECT_EQ(GetMenuItemCount(menu), 4);

    MENUITEMINFOW info = Info(MIIM_ID | MIIM_DATA | MIIM_TYPE | MIIM_STATE | MIIM_SUBMENU);
    WCHAR text[16];
    info.dwTypeData = text;
    // On input cch is the buffer's size with the terminator; on return it is the length without
    // it, 4 for "Mail".
    info.cch = 16;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(info.wID, bigId);
    EXPECT_EQ(info.fType, MFT_STRING);
    EXPECT_EQ(info.dwItemData, 0u);
    EXPECT_EQ(WideStr(text), u"Mail");
    EXPECT_EQ(info.cch, 4u);

    info = Info(MIIM_DATA | MIIM_TYPE);
    ASSERT_TRUE(GetMenuItemInfoW(menu, 2, TRUE, &info));
    EXPECT_EQ(info.fType, MFT_OWNERDRAW);
    EXPECT_EQ(info.dwItemData, bigId + 4); // the lpNewItem pointer value

    info = Info(MIIM_ID | MIIM_STATE | MIIM_SUBMENU);
    ASSERT_TRUE(GetMenuItemInfoW(menu, 3, TRUE, &info));
    EXPECT_EQ(info.hSubMenu, submenu);
    // A pop-up entry's identifier is its submenu's handle, which is what lets a lookup by command
    // find such an entry.
    EXPECT_EQ(info.wID, reinterpret_cast<UINT_PTR>(submenu));
    EXPECT_TRUE(info.fState & MFS_GRAYED);
    EXPECT_EQ(GetSubMenu(menu, 3), submenu);
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
    EXPECT_EQ(GetMenuItemID(menu, 0), bigId);
    // GetMenuItemID gives -1 for an entry that opens a submenu, although the item info above
    // reports the handle as its identifier.
    EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT_PTR>(-1));

    // Walking by position ends at the first position past the last item.
    info = Info(MIIM_DATA);
    // Cleared so that the code read below can only come from the call that follows.
    SetLastError(0);
    EXPECT_FALSE(GetMenuItemInfoW(menu, 4, TRUE, &info));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
    // Too small for the struct, so the call must fail even though position 0 exists.
    info.cbSize = 12;
    EXPECT_FALSE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    DestroyMenu(menu);
}

TEST_F(MenuModelTest, TextIsCutToTheCallersBufferAndOverLongTextsToTheLimit) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"Backlight");
    MENUITEMINFOW info = Info(MIIM_TYPE);
    WCHAR text[5];
    info.dwTypeData = text;
    // Five characters include the terminator, which leaves room for four of the nine in
    // "Backlight".
    info.cch = 5;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, FALSE, &info));
    EXPECT_EQ(WideStr(text), u"Back");
    info = Info(MIIM_STRING);
    // Position 0 is the same item that the read above found by its identifier 1.
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(info.cch, 9u); // no buffer: the length

    const WideStr huge(100000, u'x');
    AppendMenuW(menu, MF_STRING, 2, huge.c_str());
    info = Info(MIIM_STRING);
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &info));
    // The text was cut when stored: the length reported is 1024, not 100000.
    EXPECT_EQ(info.cch, 1024u);
    DestroyMenu(menu);
}

TEST_F(MenuModelTest, EnableAndCheckByCommandReachIntoSubmenus) {
    HMENU inner = CreatePopupMenu();
    AppendMenuW(inner, MF_STRING, 40036, u"Cut[4]");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 40022, u"Insert Shortcut");
    AppendMenuW(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), u"Other");

    // The return value is the state before the call, so this reports enabled and the next line
    // reports the gray set here. The item sits in inner, and the search starts at edit.
    EXPECT_EQ(EnableMenuItem(edit, 40036, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(edit, 40036, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(edit, 0, MF_BYPOSITION | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(GetMenuState(edit, 40022, MF_BYCOMMAND), MF_GRAYED);
    // Both ways of missing an item give -1: an identifier found in neither menu, and position 2
    // where only 0 and 1 exist.
    EXPECT_EQ(EnableMenuItem(edit, 99999, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(edit, 2, MF_BYPOSITION | MF_GRAYED), -1);

    // MF_BYCOMMAND is zero, so leaving it out still searches by identifier. Reading the item
    // through inner proves that the nested item itself was changed.
    EXPECT_EQ(CheckMenuItem(edit, 40036, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(inner, 0, MF_BYPOSITION), MF_CHECKED);
    // A pop-up's state carries its submenu's item count in the second byte.
    EXPECT_EQ(GetMenuState(edit, 1, MF_BYPOSITION), MF_POPUP | (1u << 8));
    // Destroys inner too, since it is still attached.
    DestroyMenu(edit);
}

TEST_F(MenuModelTest, DestroyingAMenuDestroysEverySubmenuBeneathIt) {
    HMENU leaf = CreatePopupMenu();
    HMENU middle = CreatePopupMenu();
    HMENU root = CreatePopupMenu();
    AppendMenuW(middle, MF_POPUP, reinterpret_cast<UINT_PTR>(leaf), u"leaf");
    AppendMenuW(root, MF_POPUP, reinterpret_cast<UINT_PTR>(middle), u"middle");
    // Only the root is destroyed by hand; middle and leaf go with it because each is attached to
    // the one above.
    ASSERT_TRUE(DestroyMenu(root));
    EXPECT_FALSE(IsMenu(root));
    EXPECT_FALSE(IsMenu(middle));
    EXPECT_FALSE(IsMenu(leaf));
    SetLastError(0);
    // A dead handle gives -1 rather than 0, which keeps it apart from an empty menu.
    EXPECT_EQ(GetMenuItemCount(leaf), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_FALSE(DestroyMenu(root));
}

TEST_F(MenuModelTest, DeleteDestroysTheRemovedSubmenuAndRemoveKeepsIt) {
    HMENU kept = CreatePopupMenu();
    HMENU dropped = CreatePopupMenu();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), u"kept");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(dropped), u"dropped");
    // The handle serves as the identifier here. Once this entry is gone, dropped moves from
    // position 1 to 0, where the next line deletes it.
    ASSERT_TRUE(RemoveMenu(menu, reinterpret_cast<UINT_PTR>(kept), MF_BYCOMMAND));
    ASSERT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    EXPECT_TRUE(IsMenu(kept));
    EXPECT_FALSE(IsMenu(dropped));
    DestroyMenu(menu);
    // A removed submenu has no parent to destroy it, so it outlives the menu and the test must
    // destroy it.
    EXPECT_TRUE(IsMenu(kept));
    DestroyMenu(kept);
}

TEST_F(MenuModelTest, AMenuCannotBecomeItsOwnSubmenu) {
    HMENU child = CreatePopupMenu();
    HMENU parent = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(child), u"child"));
    // A loop would leave a recursive search or destruction without an end, so attaching an
    // ancestor is refused, as is attaching a menu to itself.
    EXPECT_FALSE(AppendMenuW(child, MF_POPUP, reinterpret_cast<UINT_PTR>(parent), u"loop"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(AppendMenuW(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(parent), u"self"));
    MENUITEMINFOW info = Info(MIIM_SUBMENU);
    info.hSubMenu = parent;
    // The same rule holds when the submenu is set on an existing item instead of a new one.
    EXPECT_FALSE(SetMenuItemInfoW(parent, 0, TRUE, &info));
    EXPECT_EQ(GetMenuItemCount(child), 0);
    DestroyMenu(parent);
}

TEST_F(MenuModelTest, InsertPlacesItemsByPositionOrBeforeACommand) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"one");
    AppendMenuW(menu, MF_STRING, 3, u"three");
    // The identifiers go from 1, 3 to 1, 2, 3, then 0, 1, 2, 3, and last 0 to 4, so each ends up
    // equal to its position.
    ASSERT_TRUE(InsertMenuW(menu, 3, MF_BYCOMMAND, 2, u"two"));
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION, 0, u"zero"));
    // Position 0xFFFFFFFF, which is -1, means the end of the menu.
    ASSERT_TRUE(InsertMenuW(menu, 0xFFFFFFFFu, MF_BYPOSITION, 4, u"four"));
    // An unknown command is an error and does not fall back to appending.
    EXPECT_FALSE(InsertMenuW(menu, 77, MF_BYCOMMAND, 5, u"nowhere"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetMenuItemID(menu, i), static_cast<UINT_PTR>(i));
    DestroyMenu(menu);
}

TEST_F(MenuModelTest, SetMenuItemInfoChangesTextStateAndData) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 5, u"old");
    MENUITEMINFOW info = Info(MIIM_STRING | MIIM_STATE | MIIM_DATA);
    WCHAR text[] = u"new";
    info.dwTypeData = text;
    info.fState = MFS_GRAYED | MFS_CHECKED;
    info.dwItemData = 0x1234;
    ASSERT_TRUE(SetMenuItemInfoW(menu, 5, FALSE, &info));
    // A second struct is used so that the values compared come from the menu and not from what was
    // passed in.
    MENUITEMINFOW read = Info(MIIM_STRING | MIIM_STATE | MIIM_DATA);
    WCHAR buffer[8];
    read.dwTypeData = buffer;
    read.cch = 8;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &read));
    EXPECT_EQ(WideStr(buffer), u"new");
    EXPECT_EQ(read.fState, MFS_GRAYED | MFS_CHECKED);
    EXPECT_EQ(read.dwItemData, 0x1234u);
    DestroyMenu(menu);
}

TEST_F(MenuModelTest, APopupEntryWithoutALiveSubmenuIsKeptWithoutOne) {
    HMENU menu = CreatePopupMenu();
    // The number names no live menu, so the entry has no submenu but keeps the number as its
    // identifier.
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, 0x7654321, u"empty"));
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
    MENUITEMINFOW info = Info(MIIM_ID);
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(info.wID, 0x7654321u);
    DestroyMenu(menu);
}

// The fields are text, identifier, flags, children and child count. Children are declared before
// the entries that point to them.
const MenuTemplateItem kOther[] = {
    {u"Cut[4]", 40036, 0, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {u"Up[2]", 40026, MF_GRAYED, nullptr, 0},
};
// The count must match the array it goes with, here the 3 entries of kOther, as nothing derives
// it.
const MenuTemplateItem kEdit[] = {
    {u"Insert Shortcut", 40022, 0, nullptr, 0},
    {u"Other", 0, MF_POPUP, kOther, 3},
};
const MenuTemplateItem kFile[] = {{u"Preview", 40015, 0, nullptr, 0}};
const MenuTemplateItem kBar[] = {{u"File", 0, MF_POPUP, kFile, 1},
                                 {u"Edit", 0, MF_POPUP, kEdit, 2}};
const MenuTemplate kMenu103{kBar, 2};

// A template nested past any sensible depth: each level holds the next.
struct DeepTemplate {
    // The entries point at one another inside this array, so a copied object would still point
    // into the first one.
    MenuTemplateItem items[40];
    DeepTemplate() {
        // Item 0 holds item 1 and so on up to item 39, which has neither child nor count and ends
        // the chain.
        for (int i = 0; i < 40; ++i)
            items[i] = MenuTemplateItem{u"deeper", 0, MF_POPUP,
                                        i + 1 < 40 ? &items[i + 1] : nullptr, i + 1 < 40 ? 1u : 0u};
    }
};

TEST_F(MenuModelTest, LoadMenuBuildsTheNestedTemplateOfTheModulesResources) {
    // The table and image hold plain pointers to these objects, so they are static and outlast the
    // attached program.
    static const DeepTemplate deep;
    static const MenuTemplate deepMenu{deep.items, 1};
    static const kernel::Resource resources[] = {{kernel::ResourceType::Menu, 103, &kMenu103},
                                                 {kernel::ResourceType::Menu, 104, &deepMenu}};
    static const kernel::ResourceTable table{nullptr, 0, resources, 2};
    static const kernel::ProgramImage image{"menuresources", nullptr, &table};
    // LoadMenuW with a null module looks in the running program, so the image must be attached
    // before the first load.
    kernel::AttachedProcess program{u"\\Windows\\menuresources.exe", u"", &image};

    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(103));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU edit = GetSubMenu(bar, 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetMenuItemID(edit, 0), 40022u);
    HMENU other = GetSubMenu(edit, 1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(GetMenuItemCount(other), 3);
    EXPECT_EQ(GetMenuState(other, 1, MF_BYPOSITION), MF_SEPARATOR);
    // Identifier 40026 belongs to other, and the search from edit reaches it.
    EXPECT_EQ(GetMenuState(edit, 40026, MF_BYCOMMAND), MF_GRAYED);
    DestroyMenu(bar);
    EXPECT_FALSE(IsMenu(other));

    // No resource has number 105. Number 104 exists but is nested too deep, and the error code
    // checked below belongs to that second load.
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(105)), nullptr);
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(104)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

} // namespace
