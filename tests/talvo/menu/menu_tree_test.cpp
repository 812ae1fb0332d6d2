// The menu tree: default menus, start-up loading, saving that never loses the old file, and
// entries too long to be stored.
#include "talvo/menu/menu_tree.h"

#include "platform/kernel/journal.h"
#include "talvo/menu/menu_file.h"
#include "tests/support/journal_reader.h"
#include "tests/support/message_box_answerer.h"
#include "tests/talvo/menu/menu_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace menu_test;

// Reads in binary mode, because the comparisons are byte for byte. A file that cannot be opened
// gives an empty string, so a missing golden file shows up as a failed comparison and not as an
// error of its own.
std::string Golden(const char* name) {
    std::ifstream in(testing_support::TestDataPath(std::filesystem::path("talvo/menu/data") / name),
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class MenuTreeTest : public MenuFixture {
protected:
    // The caller creates the Start Menu folder first. ASSERT_TRUE leaves only this helper when it
    // fails; the calling test records the failure and goes on.
    void CreateContactsShortcut() {
        const std::string shortcut = "12#contacts.exe";
        ASSERT_TRUE(storage::WriteFileAtomically(u"\\Windows\\Start Menu\\Contacts.lnk",
                                                 shortcut.data(), shortcut.size()));
    }
    // A right menu of a root and one command, committed to default.menu.
    std::unique_ptr<MenuTree> SavedMenu(HTREEITEM& command) {
        // The root must stand in roots[0] before the command goes in, because that insertion is
        // what commits the menu to default.menu; no CommitMenu call follows. The check after it is
        // an EXPECT because ASSERT macros cannot be used in a function that returns a value.
        auto tree = NewTree();
        HTREEITEM root = tree->InsertItem(nullptr, u"R", u"", u"", MenuItemKind::Popup, -1);
        tree->roots[0] = root;
        command = tree->InsertItem(root, u"A", u"\\a.exe", u"", MenuItemKind::Command, -1);
        EXPECT_TRUE(MenuExists("default.menu"));
        return tree;
    }
    // Notices shown, from the journal; the answerer closes each one.
    int NoticeCount() const {
        // Counts since the last journal::ClearRecent(), so a test that wants the notices of one
        // step clears the journal just before it.
        return static_cast<int>(testing_support::CountEvents(
            testing_support::ParseJournal(journal::Recent()), "message.box"));
    }
    // A fixture member, so that it is in place for the whole test body: an insertion in the middle
    // of a test may already show a notice.
    testing_support::MessageBoxAnswerer answerer;
};

TEST_F(MenuTreeTest, MissingFilesBecomeTheDefaultMenusByteForByte) {
    // The order matters: nothing removes Contacts.lnk again, so the pass without it has to run
    // first.
    for (bool withContacts : {false, true}) {
        SCOPED_TRACE(withContacts ? "with Contacts.lnk" : "without Contacts.lnk");
        // The first pass leaves both menu files behind, and with them in place the second would
        // load those instead of building defaults. Removing a file that is not there is no error.
        std::filesystem::remove(HostPath("default.menu"));
        std::filesystem::remove(HostPath("left.menu"));
        std::filesystem::create_directories(folder.Path() / "fs/Windows/Start Menu");
        if (withContacts)
            CreateContactsShortcut();

        auto tree = NewTree();
        ASSERT_TRUE(tree->LoadMenus(MenuIndex::Right));
        EXPECT_EQ(ReadMenu("default.menu"),
                  Golden(withContacts ? "default_contacts.menu" : "default.menu"));
        EXPECT_EQ(ReadMenu("left.menu"), Golden("left.menu"));

        // The right root comes first, both roots are open and the first is selected.
        MenuNodes& nodes = *tree->nodes;
        EXPECT_EQ(nodes.FirstTopLevel(), tree->roots[0]);
        EXPECT_EQ(nodes.NextSibling(tree->roots[0]), tree->roots[1]);
        EXPECT_TRUE(nodes.IsExpanded(tree->roots[0]));
        EXPECT_TRUE(nodes.IsExpanded(tree->roots[1]));
        EXPECT_EQ(nodes.Selection(), tree->roots[0]);
        EXPECT_EQ(nodes.ImageOf(nodes.FirstChild(tree->roots[1])), kImageApplication);
    }
}

TEST_F(MenuTreeTest, RightRootComesFirstWhateverTheFiles) {
    // Files swapped by hand: each root keeps the caption stored in its file.
    WriteMenu("default.menu", Record(1, u"Was left", u"") + kZero + kZero);
    WriteMenu("left.menu", Record(1, u"Was right", u"") + kZero + kZero);
    auto tree = NewTree();
    ASSERT_TRUE(tree->LoadMenus(MenuIndex::Right));
    EXPECT_EQ(tree->nodes->FirstTopLevel(), tree->roots[0]);
    EXPECT_EQ(WideToUtf8(tree->ItemOfNode(tree->roots[0])->caption.Text()), "Was left");
    EXPECT_EQ(WideToUtf8(tree->ItemOfNode(tree->roots[1])->caption.Text()), "Was right");
}

TEST_F(MenuTreeTest, EmptyFileLeavesItsMenuOutUntilTheNextStart) {
    // An empty file is not treated like a missing one: no default menu replaces it, and its root
    // stays null.
    WriteMenu("default.menu", "");
    auto tree = NewTree();
    ASSERT_TRUE(tree->LoadMenus(MenuIndex::Right));
    EXPECT_EQ(tree->roots[0], nullptr);
    EXPECT_NE(tree->roots[1], nullptr);
    // With a null root both calls must refuse without touching the file, which is why it is read
    // again afterwards and still has to be empty.
    EXPECT_FALSE(tree->CommitMenu(0));
    EXPECT_FALSE(tree->SaveMenu(0));
    EXPECT_EQ(ReadMenu("default.menu"), "");
    EXPECT_EQ(tree->nodes->FirstTopLevel(), tree->roots[1]);
}

TEST_F(MenuTreeTest, MenuOfNodeWalksUpToItsRoot) {
    auto tree = NewTree();
    ASSERT_TRUE(tree->LoadMenus(MenuIndex::Right));
    HTREEITEM rightEntry = tree->nodes->FirstChild(tree->roots[0]);
    HTREEITEM leftEntry = tree->nodes->FirstChild(tree->roots[1]);
    // A top-level node that is in neither slot of roots. MenuOfNode answers 1 for it, so 1 means
    // "not under roots[0]" and does not prove that the node belongs to the left menu.
    HTREEITEM stray = tree->InsertItem(nullptr, u"Stray", u"", u"", MenuItemKind::Popup, -1);
    EXPECT_EQ(tree->MenuOfNode(rightEntry), 0);
    EXPECT_EQ(tree->MenuOfNode(tree->roots[0]), 0);
    EXPECT_EQ(tree->MenuOfNode(leftEntry), 1);
    EXPECT_EQ(tree->MenuOfNode(stray), 1);
    // No node gives -1, and CommitMenu refuses -1, so the result of MenuOfNode can be handed on
    // without a check in between.
    EXPECT_EQ(tree->MenuOfNode(nullptr), -1);
    EXPECT_FALSE(tree->CommitMenu(-1));
}

TEST_F(MenuTreeTest, InsertedEntriesGoIntoPopupsAndAboveCommands) {
    HTREEITEM command = nullptr;
    auto tree = SavedMenu(command);
    HTREEITEM root = tree->roots[0];
    // The first argument decides the place: given a command, the new entry becomes its sibling
    // just above it; given a pop-up, it becomes the last child. So "Above" lands before "A", while
    // "P", inserted into the root, lands after it.
    tree->InsertItem(command, u"Above", u"\\b.exe", u"", MenuItemKind::Command, -1);
    HTREEITEM popup = tree->InsertItem(root, u"P", u"", u"", MenuItemKind::Popup, -1);
    tree->InsertItem(popup, kSeparatorText, u"", u"", MenuItemKind::Separator, -1);
    // Each outline line is indented two spaces per level and holds the kind (0 command, 1 pop-up,
    // 2 separator), then caption, path and parameter divided by bars.
    EXPECT_EQ(OutlineOf(*tree, root), "1 R||\n"
                                      "  0 Above|\\b.exe|\n"
                                      "  0 A|\\a.exe|\n"
                                      "  1 P||\n"
                                      "    2 [--]||\n");
    EXPECT_EQ(tree->nodes->ImageOf(popup), kImageFolder);
    EXPECT_TRUE(tree->nodes->IsExpanded(popup));
    // Every insertion committed the menu.
    auto loaded = NewTree();
    EXPECT_EQ(OutlineOf(*loaded, loaded->LoadMenuFile(u"\\Program Files\\Talvo\\default.menu",
                                                      MenuIndex::Right)),
              OutlineOf(*tree, root));
}

TEST_F(MenuTreeTest, FailedWriteKeepsTheOldFile) {
    HTREEITEM command = nullptr;
    auto tree = SavedMenu(command);
    const std::string before = ReadMenu("default.menu");

    // A read-only file cannot be replaced: the commit fails and the file stays whole.
    std::filesystem::permissions(HostPath("default.menu"), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    // Makes the tree differ from the file, so that a write that went through in spite of the
    // permissions would be noticed.
    tree->ItemOfNode(command)->SetCaption(u"Changed");
    EXPECT_FALSE(tree->CommitMenu(0));
    EXPECT_EQ(ReadMenu("default.menu"), before);
    // This test writes no menu but default.menu, so a leftover temporary file would raise the
    // count to 2.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(HostPath("default.menu").parent_path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    // A file in a folder that does not exist cannot be created.
    EXPECT_FALSE(tree->WriteMenuFile(u"\\Missing\\x.menu", tree->roots[0]));
    EXPECT_FALSE(tree->WriteMenuFile(u"", tree->roots[0]));
}

TEST_F(MenuTreeTest, EntryTooLongToStoreStopsTheSaveAndKeepsTheOldFile) {
    struct Case {
        int captionLength;
        int pathLength;
        int parameterLength;
        bool saved;
    };
    // The lengths of caption, path and parameter count together, up to 317: 100 + 217 + 0 and 10 +
    // 200 + 107 just fit, and one character more in the path or in the parameter makes 318 and
    // fails. The last case is far over, at 386.
    const Case cases[] = {
        {100, 217, 0, true},   {100, 218, 0, false}, {10, 200, 107, true},
        {10, 200, 108, false}, {127, 259, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captionLength + c.pathLength + c.parameterLength);
        HTREEITEM command = nullptr;
        // Builds and commits the small menu anew, so each case compares against a file holding
        // only R and A, whatever the case before it saved.
        auto tree = SavedMenu(command);
        const std::string before = ReadMenu("default.menu");
        journal::ClearRecent();

        const WideStr caption(static_cast<std::size_t>(c.captionLength), u'c');
        const WideStr path(static_cast<std::size_t>(c.pathLength), u'p');
        const WideStr parameter(static_cast<std::size_t>(c.parameterLength), u'a');
        // The insertion commits by itself. It returns the new node even when that commit fails, so
        // the entry can still be found and shortened below.
        HTREEITEM entry = tree->InsertItem(tree->roots[0], caption.c_str(), path.c_str(),
                                           parameter.c_str(), MenuItemKind::Command, -1);
        auto loaded = NewTree();
        HTREEITEM root =
            loaded->LoadMenuFile(u"\\Program Files\\Talvo\\default.menu", MenuIndex::Right);
        if (c.saved) {
            EXPECT_EQ(OutlineOf(*loaded, root), OutlineOf(*tree, tree->roots[0]));
            EXPECT_EQ(NoticeCount(), 0);
            continue;
        }
        // The entry stays in the tree and is pointed out; the file keeps its last contents.
        EXPECT_EQ(ReadMenu("default.menu"), before);
        EXPECT_EQ(tree->nodes->Selection(), entry);
        // Counted before SaveMenu is called, so the one notice belongs to the insertion. SaveMenu
        // names the offending node through its second argument.
        EXPECT_EQ(NoticeCount(), 1);
        HTREEITEM unsaved = nullptr;
        EXPECT_FALSE(tree->SaveMenu(0, &unsaved));
        EXPECT_EQ(unsaved, entry);

        // Shortening it lets the next commit save everything.
        tree->ItemOfNode(entry)->SetPath(u"\\short.exe");
        EXPECT_TRUE(tree->CommitMenu(0));
        EXPECT_NE(ReadMenu("default.menu"), before);
    }
}

TEST_F(MenuTreeTest, OverlongPopupIsNotWrittenWithoutItsChildren) {
    HTREEITEM command = nullptr;
    auto tree = SavedMenu(command);
    const std::string before = ReadMenu("default.menu");
    // One character over the limit with path and parameter empty, so the caption alone makes the
    // record too long.
    const WideStr caption(static_cast<std::size_t>(kMenuRecordTextLimit + 1), u'p');
    HTREEITEM popup =
        tree->InsertItem(tree->roots[0], caption.c_str(), u"", u"", MenuItemKind::Popup, -1);
    // This insertion commits again and meets the same pop-up. The file must stay as it was,
    // without the child, and the selection must be the pop-up that is at fault, not the entry just
    // added.
    tree->InsertItem(popup, u"Child", u"\\c.exe", u"", MenuItemKind::Command, -1);
    EXPECT_EQ(ReadMenu("default.menu"), before);
    EXPECT_EQ(tree->nodes->Selection(), popup);
}

TEST_F(MenuTreeTest, NestingDeeperThanTheReaderTakesIsNotWritten) {
    HTREEITEM command = nullptr;
    auto tree = SavedMenu(command);
    HTREEITEM node = tree->roots[0];
    // Nodes are added directly to the node store, so no commit runs on the way down. With the root
    // at depth 0, the last pop-up sits exactly at kMenuDepthLimit, which can still be saved.
    for (int depth = 1; depth <= kMenuDepthLimit; ++depth)
        node = tree->nodes->InsertNode(node, TVI_LAST, u"N", kImageFolder,
                                       new MenuItem(u"N", u"", u"", MenuItemKind::Popup));
    HTREEITEM unsaved = nullptr;
    EXPECT_TRUE(tree->SaveMenu(0, &unsaved));
    // One level past the limit: the whole save fails, and the node reported is this one and not
    // its parent.
    HTREEITEM tooDeep = tree->nodes->InsertNode(node, TVI_LAST, u"N", kImageFolder,
                                                new MenuItem(u"N", u"", u"", MenuItemKind::Popup));
    EXPECT_FALSE(tree->SaveMenu(0, &unsaved));
    EXPECT_EQ(unsaved, tooDeep);
}

} // namespace
