// The menus in the editor's tree-view control: loading into it, writing from it, and items
// freed through the control's delete notices.
#include "talvo/menu/tree_view_menu_nodes.h"

#include "platform/gdi/picture.h"
#include "platform/window/window_manager.h"
#include "talvo/menu/menu_tree.h"
#include "tests/support/shots.h"
#include "tests/talvo/menu/menu_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <tuple>
#include <vector>

namespace {

using namespace menu_test;

// Runs the menu nodes over a live tree-view control whose parent window frees the items. A node's
// lParam holds a heap MenuItem; when the control drops the node it notifies OwnerProc, which
// deletes the item and adds one to this counter. SetUp builds the parent and the control and
// zeroes the count. One test takes a whole MenuTree to a file and back; the other drives
// TreeViewMenuNodes alone and compares its two ways of listing a subtree.
int deletedItems = 0;

// The main dialog's part in the nodes' ownership: each deleted node's item is destroyed.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        if (notice->hdr.code == TVN_DELETEITEMW) {
            delete reinterpret_cast<MenuItem*>(notice->itemOld.lParam);
            ++deletedItems;
        }
        // 0 lets the control go on: for notices that ask first, such as TVN_ITEMEXPANDING, another
        // answer would stop the change.
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class TreeViewMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        window::SetScreen(240, 320, 96);
        WNDCLASSW ownerClass{};
        ownerClass.lpfnWndProc = &OwnerProc;
        ownerClass.lpszClassName = u"MenuTreeTestOwner";
        ownerClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        // When the class is left from an earlier test this fails, and CreateWindowExW uses the
        // earlier one, which has the same OwnerProc.
        RegisterClassW(&ownerClass);
        owner = CreateWindowExW(0, u"MenuTreeTestOwner", u"owner", WS_VISIBLE, 0, 0, 240, 320,
                                nullptr, nullptr, nullptr, nullptr);
        tree =
            CreateWindowExW(0, WC_TREEVIEWW, u"",
                            WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                            0, 0, 240, 320, owner, reinterpret_cast<HMENU>(1007), nullptr, nullptr);
        ASSERT_NE(tree, nullptr);
        deletedItems = 0;
    }
    void TearDown() override {
        DestroyWindow(owner);
        MenuFixture::TearDown();
    }

    HWND owner = nullptr;
    HWND tree = nullptr;
};

TEST_F(TreeViewMenuTest, DefaultMenusLoadIntoTheControlAndFreeTheirItems) {
    std::filesystem::create_directories(folder.Path() / "fs/Windows/Start Menu");
    {
        // The block ends menus before the checks at the bottom, which count what its destruction
        // freed.
        MenuTree menus(owner, tree);
        EXPECT_EQ(menus.tree, tree);
        ASSERT_TRUE(menus.LoadMenus(MenuIndex::Right));
        // Two roots with one Talvo Editor entry each make 4 nodes, and the same 4 must come back
        // as freed items at the end.
        EXPECT_EQ(TreeView_GetCount(tree), 4u);
        EXPECT_EQ(TreeView_GetRoot(tree), menus.roots[0]);
        EXPECT_EQ(TreeView_GetSelection(tree), menus.roots[0]);
        EXPECT_EQ(OutlineOf(menus, menus.roots[1]),
                  "1 Left Menu||\n  0 Talvo Editor|\\Program Files\\Talvo\\talvo.exe|\n");

        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_STATE | TVIF_HANDLE;
        item.hItem = TreeView_GetChild(tree, menus.roots[0]);
        WCHAR text[64];
        item.pszText = text;
        item.cchTextMax = 64;
        item.stateMask = TVIS_EXPANDED;
        ASSERT_TRUE(TreeView_GetItem(tree, &item));
        EXPECT_EQ(WideStr(text), u"Talvo Editor");
        EXPECT_EQ(item.iImage, kImageApplication);
        EXPECT_TRUE(menus.nodes->IsExpanded(menus.roots[0]));

        // The file written from the control is the one the format describes.
        EXPECT_EQ(ReadMenu("left.menu").size(), 138u);
        // The caption stands in both the MenuItem and the control's node, so a rename sets both.
        menus.ItemOfNode(item.hItem)->SetCaption(u"Editor");
        menus.nodes->SetText(item.hItem, u"Editor");
        WCHAR shown[4];
        // A buffer of 4 takes three characters and the terminator, and the result is the 3 copied,
        // not the 6 of "Editor".
        EXPECT_EQ(menus.nodes->TextOf(item.hItem, shown, 4), 3);
        EXPECT_EQ(WideStr(shown), u"Edi");
        ASSERT_TRUE(menus.CommitMenu(0));
        // A second tree reads the committed file back. Its nodes are not in this control, so they
        // add nothing to the count of 4.
        auto loaded = NewTree();
        EXPECT_EQ(OutlineOf(*loaded, loaded->LoadMenuFile(u"\\Program Files\\Talvo\\default.menu",
                                                          MenuIndex::Right)),
                  OutlineOf(menus, menus.roots[0]));

        if (const auto png = testing_support::ShotPath("menu_tree.png"); !png.empty()) {
            UpdateWindow(owner);
            gdi::PixelBuffer screen(240, 320);
            window::ComposeScreen(screen);
            std::string bytes;
            ASSERT_TRUE(gdi::EncodePng(screen, bytes));
            std::ofstream(png, std::ios::binary) << bytes;
        }
    }
    // Destroying the editor deleted both roots; the owner freed every item on the notices.
    EXPECT_EQ(TreeView_GetCount(tree), 0u);
    EXPECT_EQ(deletedItems, 4);
}

// The control lists a subtree in one message exactly as the node-by-node walk does: pre-order,
// each entry with its parent, item, image and the size of its own subtree, and nothing past the
// subtree's last node.
TEST_F(TreeViewMenuTest, TheSubtreeInOneMessageIsTheOneWalkedNodeByNode) {
    TreeViewMenuNodes nodes(tree);
    int nextImage = 20;
    // Gives each node its own image number and a new MenuItem, which belongs to the node from here
    // on; OwnerProc deletes it.
    auto add = [&](HTREEITEM parent, const WCHAR* caption) {
        return nodes.InsertNode(parent, TVI_LAST, caption, nextImage++,
                                new MenuItem(caption, u"", u"", MenuItemKind::Command));
    };
    HTREEITEM a = add(nullptr, u"A");
    HTREEITEM b = add(a, u"B");
    add(b, u"B1");
    HTREEITEM b2 = add(b, u"B2");
    add(b2, u"B2a");
    HTREEITEM c = add(a, u"C");
    HTREEITEM d = add(a, u"D");
    add(d, u"D1");
    // A second root right after A's subtree: a listing of A that ran too far would pick it up.
    add(nullptr, u"E");

    const auto fields = [](const std::vector<TVSUBTREEITEMW>& list) {
        std::vector<std::tuple<HTREEITEM, HTREEITEM, LPARAM, int, UINT>> out;
        for (const TVSUBTREEITEMW& entry : list)
            out.emplace_back(entry.hItem, entry.hParent, entry.lParam, entry.iImage, entry.size);
        return out;
    };
    for (HTREEITEM top : {a, b, b2, c, d}) {
        std::vector<TVSUBTREEITEMW> listed;
        std::vector<TVSUBTREEITEMW> walked;
        nodes.Subtree(top, listed);
        // The qualified name skips the override and calls the base class's node-by-node walk on
        // the same object.
        nodes.MenuNodes::Subtree(top, walked);
        EXPECT_EQ(fields(listed), fields(walked));
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed.front().hItem, top);
        // The top's size counts itself and its descendants: 8 for A, 1 for the leaf C.
        EXPECT_EQ(listed.front().size, listed.size());
    }
    std::vector<TVSUBTREEITEMW> whole;
    nodes.Subtree(a, whole);
    ASSERT_EQ(whole.size(), 8u);
    EXPECT_EQ(whole[1].hItem, b);
    EXPECT_EQ(whole[1].size, 4u);
    EXPECT_EQ(whole[5].hItem, c); // B's next sibling, four entries on
    EXPECT_EQ(whole[5].hParent, a);
    EXPECT_EQ(whole[0].hParent, nullptr);

    // The list still holds A's 8 entries, so this also shows that it is emptied, not added to.
    nodes.Subtree(nullptr, whole);
    EXPECT_TRUE(whole.empty());
    nodes.DeleteNode(c);
    nodes.Subtree(c, whole);
    EXPECT_TRUE(whole.empty()) << "a deleted node has no subtree";
}

} // namespace
