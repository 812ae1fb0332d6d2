// Building the pop-up menus of a soft-key menu (paging, row numbers, the bits the renderer
// reads, owner-drawn item data) and tracking one above its soft key.
#include "platform/kernel/journal.h"
#include "platform/menus/menus.h"
#include "talvo/app/show_menu.h"
#include "talvo/menu/execute_item.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/menu/popup_item_data.h"
#include "tests/talvo/menu/main_dialog_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace menu_test;

// Builds the children of parent from a compact text: a word is a command of that caption, "-" a
// separator, and "P{...}" a pop-up P with the children inside the braces ("P{}" has none).
// Commands get the path "\<caption>.exe".
class TreeText {
public:
    TreeText(MenuTree& tree, const std::string& text) : tree_(tree), text_(text) {}

    void Into(HTREEITEM parent) {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ') {
                ++at_;
            } else if (c == '}') {
                ++at_;
                return;
            } else if (c == '-') {
                ++at_;
                Insert(parent, u"[--]", u"", MenuItemKind::Separator, kImageSeparator);
            } else {
                std::size_t end = at_;
                while (end < text_.size() && std::isalnum(static_cast<unsigned char>(text_[end])))
                    ++end;
                const WideStr caption = Utf8ToWide(text_.substr(at_, end - at_));
                at_ = end;
                if (at_ < text_.size() && text_[at_] == '{') {
                    ++at_;
                    Into(Insert(parent, caption, u"", MenuItemKind::Popup, kImageFolder));
                } else {
                    Insert(parent, caption, u"\\" + caption + u".exe", MenuItemKind::Command,
                           kImageGeneric);
                }
            }
        }
    }

private:
    HTREEITEM Insert(HTREEITEM parent, const WideStr& caption, const WideStr& path,
                     MenuItemKind kind, int image) {
        auto* item = new MenuItem(caption.c_str(), path.c_str(), u"", kind);
        return tree_.nodes->InsertNode(parent, TVI_LAST, caption.c_str(), image, item);
    }

    MenuTree& tree_;
    std::string text_;
    std::size_t at_ = 0;
};

// A root for menu index with the given children.
HTREEITEM MakeMenu(MenuTree& tree, MenuIndex index, const std::string& children) {
    auto* item = new MenuItem(u"Root", u"", u"", MenuItemKind::Popup);
    HTREEITEM root = tree.nodes->InsertNode(nullptr, TVI_LAST, u"Root", kImageApplication, item);
    tree.roots[static_cast<int>(index)] = root;
    TreeText(tree, children).Into(root);
    return root;
}

std::string Commands(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i / 26) + " ";
    return text;
}

// A built menu as text: entries in order, separated by blanks; a command or pop-up is its text
// and, when it was counted, "#" and its row; "-" is a separator; a submenu follows in braces;
// "!" marks a grayed entry.
std::string Describe(HMENU menu) {
    std::string text;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        WCHAR caption[128] = {0};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STATE;
        info.dwTypeData = caption;
        info.cch = 128;
        if (!GetMenuItemInfoW(menu, static_cast<UINT_PTR>(i), TRUE, &info))
            return text + "<unreadable>";
        if (!text.empty())
            text += " ";
        if (info.fState & MFS_GRAYED)
            text += "!";
        if (info.fType & MFT_SEPARATOR) {
            text += "-";
            continue;
        }
        text += WideToUtf8(caption);
        if (info.hSubMenu) {
            // A pop-up's identifier is its submenu; its item is found through the caption.
            text += "{" + Describe(info.hSubMenu) + "}";
            continue;
        }
        const auto* item = reinterpret_cast<const MenuItem*>(info.wID);
        if (item && item->Position() != 0)
            text += "#" + std::to_string(item->Position());
    }
    return text;
}

// The row numbers of pop-ups live in their items, which Describe cannot reach through the
// submenu; this outline of the tree shows every item's position.
std::string Positions(const MenuTree& tree, HTREEITEM parent) {
    std::string text;
    for (HTREEITEM node = tree.nodes->FirstChild(parent); node;
         node = tree.nodes->NextSibling(node)) {
        const MenuItem* item = tree.ItemOfNode(node);
        text += (text.empty() ? "" : " ") + WideToUtf8(item->caption.Text()) + "#" +
                std::to_string(item->Position());
        if (tree.nodes->FirstChild(node))
            text += "{" + Positions(tree, node) + "}";
    }
    return text;
}

class MenuBuilderTest : public MainDialogFixture {
protected:
    void Paging(LONG rows) {
        settings->MultiRowsEnabled = 1;
        settings->RowsNum = rows;
    }
    HMENU Built(MenuTree& tree, MenuIndex index = MenuIndex::Right) {
        tree.BuildMenu(index);
        return tree.ItemOfNode(tree.roots[static_cast<int>(index)])->submenu;
    }
};

TEST_F(MenuBuilderTest, LongLevelsArePagedWithMore) {
    const struct {
        LONG rows; // 0: paging off
        std::string children;
        std::string built;
    } cases[] = {
        // A page that ends in "More" holds one row less than the page size.
        {5, "A B C D E F G H I", "A#1 B#2 C#3 D#4 More{E#1 F#2 G#3 H#4 I#5}"},
        // A separator takes no row and does not count toward the page.
        {5, "A B - C D E", "A#1 B#2 - C#3 D#4 E#5"},
        {5, "A B C D - E", "A#1 B#2 C#3 D#4 More{- E#1}"},
        // The last child would open a new page on its own: no "More".
        {5, "A B C D E", "A#1 B#2 C#3 D#4 E#5"},
        {5, "A B C D E F", "A#1 B#2 C#3 D#4 More{E#1 F#2}"},
        // The tenth row of a page that ends in "More" answers to "0" no more: "More" does.
        {12, "A B C D E F G H I J K L M N O",
         "A#1 B#2 C#3 D#4 E#5 F#6 G#7 H#8 I#9 J#11 K#11 More{L#1 M#2 N#3 O#4}"},
        {11, "A B C D E F G H I J K L", "A#1 B#2 C#3 D#4 E#5 F#6 G#7 H#8 I#9 J#11 More{K#1 L#2}"},
        // An empty pop-up takes no row, is dimmed, and opens nothing.
        {5, "A P{} B", "A#1 !P B#2"},
        {0, "A P{} B", "A#1 !P B#2"},
        // Every level is paged on its own.
        {3, "A P{X Y Z W} B", "A#1 P{X#1 Y#2 More{Z#1 W#2}} B#3"},
        {0, "A - P{X - Y} B", "A#1 - P{X#1 - Y#2} B#3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children + " rows " + std::to_string(c.rows));
        settings->MultiRowsEnabled = c.rows != 0;
        settings->RowsNum = c.rows != 0 ? c.rows : 5;
        auto tree = NewTree();
        MakeMenu(*tree, MenuIndex::Right, c.children);
        EXPECT_EQ(Describe(Built(*tree)), c.built);
    }
}

TEST_F(MenuBuilderTest, PopupsCountAsRowsAndRowsWrapAt32WithoutPaging) {
    auto tree = NewTree();
    HTREEITEM root = MakeMenu(*tree, MenuIndex::Right, "A P{X} - Q{} B");
    Built(*tree);
    EXPECT_EQ(Positions(*tree, root), "A#1 P#2{X#1} [--]#0 Q#0 B#3");

    auto wide = NewTree();
    HTREEITEM wideRoot = MakeMenu(*wide, MenuIndex::Right, Commands(40));
    Built(*wide);
    std::vector<int> positions;
    for (HTREEITEM node = wide->nodes->FirstChild(wideRoot); node;
         node = wide->nodes->NextSibling(node))
        positions.push_back(wide->ItemOfNode(node)->Position());
    ASSERT_EQ(positions.size(), 40u);
    EXPECT_EQ(positions[30], 31);
    EXPECT_EQ(positions[31], 0); // row 32
    EXPECT_EQ(positions[32], 1); // row 33
    EXPECT_EQ(positions[39], 8);
}

TEST_F(MenuBuilderTest, StampsTheMenuAndTheTopLevelBit) {
    Paging(3);
    auto tree = NewTree();
    HTREEITEM root = MakeMenu(*tree, MenuIndex::Left, "A P{X Y} B C");
    Built(*tree, MenuIndex::Left);
    MenuNodes& nodes = *tree->nodes;
    auto flagsOf = [&](HTREEITEM node) { return tree->ItemOfNode(node)->flags & 0x07; };
    // menuIndex 1 in bits 0 and 1; topLevel in bit 2 for the root's children only, also for
    // the ones moved onto a "More" page (B and C).
    EXPECT_EQ(flagsOf(root), 1);
    HTREEITEM a = nodes.FirstChild(root);
    HTREEITEM p = nodes.NextSibling(a);
    HTREEITEM b = nodes.NextSibling(p);
    HTREEITEM c = nodes.NextSibling(b);
    for (HTREEITEM child : {a, p, b, c})
        EXPECT_EQ(flagsOf(child), 5);
    for (HTREEITEM grandchild = nodes.FirstChild(p); grandchild;
         grandchild = nodes.NextSibling(grandchild))
        EXPECT_EQ(flagsOf(grandchild), 1);

    // The same nodes built into the right menu carry menuIndex 0.
    tree->roots[1] = nullptr;
    tree->roots[0] = root;
    Built(*tree, MenuIndex::Right);
    EXPECT_EQ(flagsOf(root), 0);
    EXPECT_EQ(flagsOf(b), 4);
    EXPECT_EQ(flagsOf(nodes.FirstChild(p)), 0);
}

TEST_F(MenuBuilderTest, OwnerDrawnEntriesCarryWhatTheRendererTellsApart) {
    settings->OwnerDrawEnabled2 = 1;
    Paging(3);
    auto tree = NewTree();
    HTREEITEM root = MakeMenu(*tree, MenuIndex::Left, "A - P{X - Y Z W} E{} B");
    HMENU menu = Built(*tree, MenuIndex::Left);
    MenuNodes& nodes = *tree->nodes;
    HTREEITEM a = nodes.FirstChild(root);
    HTREEITEM separator = nodes.NextSibling(a);
    HTREEITEM p = nodes.NextSibling(separator);
    HTREEITEM empty = nodes.NextSibling(p);

    struct Entry {
        UINT type;
        ULONG_PTR data;
        bool grayed;
        HMENU submenu;
    };
    auto entries = [](HMENU of) {
        std::vector<Entry> list;
        for (int i = 0; i < GetMenuItemCount(of); ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE | MIIM_SUBMENU;
            GetMenuItemInfoW(of, static_cast<UINT_PTR>(i), TRUE, &info);
            list.push_back(
                Entry{info.fType, info.dwItemData, (info.fState & MFS_GRAYED) != 0, info.hSubMenu});
        }
        return list;
    };
    // An entry's item data names its node's item.
    auto node = [&](HTREEITEM handle) { return EntryItemData(*tree->ItemOfNode(handle)); };

    // Page 1 of the left menu's top level: A (row 1), the separator, P (row 2) and "More",
    // which comes before the empty pop-up E since the page is full.
    const auto top = entries(menu);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].data, node(a));
    EXPECT_EQ(top[0].type & MFT_OWNERDRAW, MFT_OWNERDRAW);
    EXPECT_EQ(top[1].data, 0x803u); // 0x800 + 2 x left + topLevel
    EXPECT_EQ(top[1].type & MFT_SEPARATOR, MFT_SEPARATOR);
    EXPECT_EQ(top[2].data, node(p));
    EXPECT_NE(top[2].submenu, nullptr);
    EXPECT_EQ(top[3].data, 3u); // "More" on the top level of the left menu
    ASSERT_NE(top[3].submenu, nullptr);
    const auto second = entries(top[3].submenu);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].data, node(empty));
    EXPECT_TRUE(second[0].grayed);
    EXPECT_EQ(second[0].type & MFT_OWNERDRAW, MFT_OWNERDRAW);
    EXPECT_EQ(GetMenuState(top[3].submenu, 0, MF_BYPOSITION) & MF_POPUP, MF_POPUP);
    EXPECT_EQ(second[0].submenu, nullptr);
    EXPECT_EQ(second[1].data, node(nodes.NextSibling(empty)));

    // Inside P: a nested separator and a nested "More" have topLevel 0.
    const auto inner = entries(top[2].submenu);
    ASSERT_EQ(inner.size(), 4u);
    EXPECT_EQ(inner[1].data, 0x802u);
    EXPECT_EQ(inner[3].data, 2u);
    // No item data can be mistaken for an entry.
    for (HTREEITEM each : {a, separator, p, empty}) {
        EXPECT_GT(node(each), 0x803u);
        EXPECT_EQ(DecodeItemData(node(each)).item, tree->ItemOfNode(each));
    }
    // The picture the renderer draws follows the node's, as the icon pass changes it.
    nodes.SetImage(a, 7);
    EXPECT_EQ(DecodeItemData(node(a)).image, 7);
}

TEST_F(MenuBuilderTest, EachBuildReleasesTheLastAndRederivesKinds) {
    auto tree = NewTree();
    HTREEITEM root = MakeMenu(*tree, MenuIndex::Right, "P{X} Q{} A");
    HMENU first = Built(*tree);
    MenuNodes& nodes = *tree->nodes;
    HTREEITEM p = nodes.FirstChild(root);
    HTREEITEM q = nodes.NextSibling(p);
    HMENU popup = tree->ItemOfNode(p)->submenu;
    ASSERT_TRUE(IsMenu(popup));

    // A menu's file is written before the build that goes with it, with the kinds that build
    // gives: the kinds of its records in order, "end" for the zero that closes a level.
    const auto fileKinds = [&] {
        std::vector<BYTE> bytes;
        EXPECT_TRUE(tree->WriteMenuSubtree(bytes, root, nullptr));
        const auto word = [&](std::size_t at) {
            return static_cast<DWORD>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                      bytes[at + 3] << 24);
        };
        std::vector<std::string> kinds;
        for (std::size_t at = 0; at + 4 <= bytes.size();) {
            const DWORD size = word(at);
            if (size == 0) {
                kinds.push_back("end");
                at += 4;
                continue;
            }
            const auto kind = static_cast<MenuItemKind>(word(at + 4));
            kinds.push_back(kind == MenuItemKind::Popup     ? "popup"
                            : kind == MenuItemKind::Command ? "command"
                                                            : "other");
            at += size;
        }
        return kinds;
    };
    using Kinds = std::vector<std::string>;

    // P loses its only child: from the next build on it is a command with an empty path.
    nodes.DeleteNode(nodes.FirstChild(p));
    const Kinds lostChild{"popup", "command", "popup", "end", "command", "end"};
    EXPECT_EQ(fileKinds(), lostChild);
    HMENU second = Built(*tree);
    EXPECT_EQ(fileKinds(), lostChild);
    EXPECT_FALSE(IsMenu(first));
    EXPECT_FALSE(IsMenu(popup));
    EXPECT_TRUE(IsMenu(second));
    EXPECT_EQ(tree->ItemOfNode(p)->kind, MenuItemKind::Command);
    EXPECT_EQ(tree->ItemOfNode(p)->submenu, nullptr);
    // A pop-up that never had children keeps its kind.
    EXPECT_EQ(tree->ItemOfNode(q)->kind, MenuItemKind::Popup);
    EXPECT_EQ(Describe(second), "P#1 !Q A#2");

    // A command that gains a child becomes a pop-up.
    auto* item = new MenuItem(u"N", u"\\n.exe", u"", MenuItemKind::Command);
    nodes.InsertNode(nodes.NextSibling(q), TVI_LAST, u"N", kImageGeneric, item);
    const Kinds gainedChild{"popup", "command", "popup", "end", "popup", "command", "end", "end"};
    EXPECT_EQ(fileKinds(), gainedChild);
    EXPECT_EQ(Describe(Built(*tree)), "P#1 !Q A{N#1}");
    EXPECT_EQ(fileKinds(), gainedChild);
    EXPECT_EQ(tree->ItemOfNode(nodes.NextSibling(q))->kind, MenuItemKind::Popup);
}

TEST_F(MenuBuilderTest, DeepNestingBuildsWithoutRecursion) {
    auto tree = NewTree();
    HTREEITEM parent = MakeMenu(*tree, MenuIndex::Right, "");
    for (int depth = 0; depth < 20000; ++depth) {
        auto* item = new MenuItem(u"P", u"", u"", MenuItemKind::Popup);
        parent = tree->nodes->InsertNode(parent, TVI_LAST, u"P", kImageFolder, item);
    }
    TreeText(*tree, "A").Into(parent);
    tree->BuildMenu(MenuIndex::Right);
    EXPECT_EQ(tree->ItemOfNode(parent)->kind, MenuItemKind::Popup);
    EXPECT_TRUE(IsMenu(tree->ItemOfNode(parent)->submenu));
    tree->ReleaseMenus(tree->roots[0]);
    EXPECT_EQ(tree->ItemOfNode(parent)->submenu, nullptr);
}

TEST_F(MenuBuilderTest, AMenuWithoutEntriesHasNoSubmenuAndShowsNothing) {
    settings->Enabled = 1;
    settings->Key = 0xC1;
    RegisterHotkeys();
    auto tree = std::make_unique<MenuTree>(dialog, std::make_unique<MemoryMenuNodes>());
    MakeMenu(*tree, MenuIndex::Right, "");
    EXPECT_EQ(Built(*tree), nullptr);
    EXPECT_EQ(tree->TrackMenu(MenuIndex::Right, dialog), nullptr);
    main->menuTree = tree.get();
    ShowMenu(false, MenuIndex::Right);
    ShowMenu(false, MenuIndex::Left); // no root at all
    main->menuTree = nullptr;
    EXPECT_TRUE(menus::OpenMenus().empty());
    EXPECT_FALSE(Script().ranOut);
    // The hotkeys were never touched.
    EXPECT_EQ(HotkeysOf(dialog), (std::vector<std::string>{"0:193"}));
}

class TrackMenuTest : public MenuBuilderTest {
protected:
    void SetUp() override {
        MenuBuilderTest::SetUp();
        // The hardware hotkey of the right menu, released while a menu is open.
        settings->Enabled = 1;
        settings->Key = 0xC1;
        RegisterHotkeys();
        tree = std::make_unique<MenuTree>(dialog, std::make_unique<MemoryMenuNodes>());
        main->menuTree = tree.get();
    }
    void TearDown() override {
        main->menuTree = nullptr;
        tree.reset();
        UnregisterHotkeys();
        MenuBuilderTest::TearDown();
    }
    std::unique_ptr<MenuTree> tree;
};

TEST_F(TrackMenuTest, OpensAboveItsSoftKeyAtEveryScale) {
    const struct { int width, height, dpi; } screens[] = {{240, 320, 96}, {480, 640, 192}};
    for (const auto& screen : screens) {
        Screen(screen.width, screen.height, screen.dpi);
        const int bottom = screen.height - 20 * screen.dpi / 96;
        for (MenuIndex index : {MenuIndex::Left, MenuIndex::Right}) {
            SCOPED_TRACE(std::to_string(screen.dpi) + " dpi, menu " +
                         std::to_string(static_cast<int>(index)));
            MakeMenu(*tree, index, "Alpha Beta");
            Built(*tree, index);
            RECT rect{};
            Then([&] {
                rect = menus::OpenMenus().at(0).rect;
                Press(VK_ESCAPE);
            });
            tree->TrackMenu(index, dialog);
            EXPECT_FALSE(Script().ranOut);
            EXPECT_EQ(rect.bottom, bottom);
            if (index == MenuIndex::Left)
                EXPECT_EQ(rect.left, 0);
            else
                EXPECT_EQ(rect.right, screen.width);
            EXPECT_GT(rect.bottom - rect.top, 0);
        }
    }
}

TEST_F(TrackMenuTest, APagedMenuAsTheUserSeesIt) {
    for (int dpi : {96, 192}) {
        Screen(240 * dpi / 96, 320 * dpi / 96, dpi);
        Paging(5);
        MakeMenu(*tree, MenuIndex::Right,
                 "Contacts Calendar - Games{Solitaire Chess} Notes Tasks Calc");
        Built(*tree);
        std::size_t levels = 0;
        ThenPress({VK_UP, VK_RETURN}); // "More" is the last entry of the first page
        Then([&] {
            levels = menus::OpenMenus().size();
            KeepShot("paged_menu_" + std::to_string(dpi) + ".png");
            Press(VK_ESCAPE);
            Press(VK_ESCAPE);
        });
        tree->TrackMenu(MenuIndex::Right, dialog);
        EXPECT_EQ(levels, 2u);
        EXPECT_FALSE(Script().ranOut);
    }
}

TEST_F(TrackMenuTest, TheChosenEntryIsCarriedOutWithTheHotkeysSwapped) {
    MakeMenu(*tree, MenuIndex::Right, "Alpha P{Inner} Beta");
    tree->ItemOfNode(tree->nodes->FirstChild(tree->roots[0]))->SetParameter(u"-x 1");
    Built(*tree);
    std::vector<std::string> whileOpen;
    Then([&] {
        whileOpen = HotkeysOf(dialog);
        Press(VK_DOWN);
        Press(VK_DOWN);
        Press(VK_RIGHT); // opens P
    });
    ThenPress({VK_RETURN}); // Inner
    ShowMenu(false, MenuIndex::Right);
    EXPECT_FALSE(Script().ranOut);
    // While the menu was open only the close key was held; afterwards only the hardware key.
    EXPECT_EQ(whileOpen, (std::vector<std::string>{"100:120"}));
    EXPECT_EQ(HotkeysOf(dialog), (std::vector<std::string>{"0:193"}));
    const auto opened = Events("shell.execute");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(testing_support::TextField(opened[0], "file"), "\\Inner.exe") << opened[0];

    // The first entry, with its parameter.
    journal::ClearRecent();
    ThenPress({VK_DOWN, VK_RETURN});
    ShowMenu(false, MenuIndex::Right);
    const auto withParameter = Events("shell.execute");
    ASSERT_EQ(withParameter.size(), 1u);
    EXPECT_TRUE(testing_support::HasFields(
        withParameter[0],
        {{"file", "\\Alpha.exe"}, {"params", "-x 1"}, {"dir", "\\"}, {"show", 5}}))
        << withParameter[0];
}

TEST_F(TrackMenuTest, ReleasingF9ClosesTheMenuAndNothingIsCarriedOut) {
    MakeMenu(*tree, MenuIndex::Left, "Alpha Beta");
    Built(*tree, MenuIndex::Left);
    ThenPress({VK_DOWN, VK_F9});
    ShowMenu(false, MenuIndex::Left);
    EXPECT_FALSE(Script().ranOut);
    EXPECT_TRUE(Events("shell.execute").empty());
    EXPECT_EQ(HotkeysOf(dialog), (std::vector<std::string>{"0:193"}));
}

TEST_F(TrackMenuTest, ARequestWhileAMenuIsOpenIsDropped) {
    MakeMenu(*tree, MenuIndex::Right, "Alpha");
    MakeMenu(*tree, MenuIndex::Left, "Beta");
    Built(*tree, MenuIndex::Right);
    Built(*tree, MenuIndex::Left);
    std::vector<std::string> afterNested;
    Then([&] {
        // As a second soft-key press does, through the open menu's message loop.
        ShowMenu(false, MenuIndex::Left);
        afterNested = HotkeysOf(dialog);
        Press(VK_F9);
    });
    ShowMenu(false, MenuIndex::Right);
    EXPECT_FALSE(Script().ranOut);
    EXPECT_EQ(afterNested, (std::vector<std::string>{"100:120"}));
    EXPECT_EQ(HotkeysOf(dialog), (std::vector<std::string>{"0:193"}));
}

TEST_F(TrackMenuTest, ChoosingAnEmptyPopupCarriesNothingOut) {
    MakeMenu(*tree, MenuIndex::Right, "E{} Alpha");
    Built(*tree);
    Then([&] {
        const RECT r = menus::OpenMenus().at(0).entries.at(0).rect;
        window::StylusDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        window::StylusUp((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    });
    // The dimmed entry cannot be reached with the keys either: down goes to Alpha.
    ThenPress({VK_ESCAPE});
    ShowMenu(false, MenuIndex::Right);
    EXPECT_TRUE(Events("shell.execute").empty());
    EXPECT_FALSE(Script().ranOut);
}

} // namespace
