// The editor's commands on the menu tree: where inserts go, delete and its questions, cut and
// paste within and between the menus, moving entries, the Edit menu's greying, and what a
// failed save leaves in the files and the tree.
#include "talvo/menu/menu_tree.h"

#include "platform/kernel/host_io.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/resources.h"
#include "platform/menus/menus.h"
#include "talvo/menu/editor_commands.h"
#include "talvo/menu/menu_file.h"
#include "talvo/res/resource_ids.h"
#include "tests/support/message_box_answerer.h"
#include "tests/talvo/menu/menu_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace menu_test;
using Answer = testing_support::MessageBoxAnswerer::Answer;

// Right: R(A P(P1 P2) [--] B); left: L(C).
const std::string kRightFile = Record(1, u"R", u"") + Record(0, u"A", u"\\a.exe") +
                               Record(1, u"P", u"") + Record(0, u"P1", u"\\p1.exe") +
                               Record(0, u"P2", u"\\p2.exe") + kZero + Record(2, u"[--]", u"") +
                               Record(0, u"B", u"\\b.exe") + kZero + kZero;
// The first zero word ends the children of L, the second ends the file. In the right file the zero
// word after P2 closes P, so the separator and B belong to R again.
const std::string kLeftFile = Record(1, u"L", u"") + Record(0, u"C", u"\\c.exe") + kZero + kZero;
constexpr const char* kRightShape = "R(A P(P1 P2) [--] B)";
constexpr const char* kLeftShape = "L(C)";

// Each case starts from Reset, selects an entry by its text, runs one or more editor commands and
// compares shapes. A shape is taken from the tree in memory and from the file read into a separate
// tree, so a command that changes only one of them is caught.
class MenuTreeEditTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::filesystem::create_directories(folder.Path() / "fs/Windows/Start Menu");
        // The number before "#" is the length of the target behind it: "contacts.exe" has 12
        // characters.
        const std::string shortcut = "12#contacts.exe";
        ASSERT_TRUE(storage::WriteFileAtomically(u"\\Windows\\Start Menu\\Contacts.lnk",
                                                 shortcut.data(), shortcut.size()));
        // The shortcut is written once per test and Reset does not restore it, so a test that
        // deletes it must do so after its last use.
        Reset();
    }

    // Both files as the fixture writes them, writable, and a tree loaded from them.
    void Reset() {
        // The old tree goes before its files are replaced, so no tree is left holding nodes from
        // the earlier contents. Cut mark and selection go with it.
        tree.reset();
        for (const char* name : {"default.menu", "left.menu"})
            if (MenuExists(name))
                std::filesystem::permissions(HostPath(name), std::filesystem::perms::owner_all);
        // The modes were restored just before, because a file left read-only by the previous case
        // could not be written here.
        WriteMenu("default.menu", kRightFile);
        WriteMenu("left.menu", kLeftFile);
        tree = NewTree();
        ASSERT_TRUE(tree->LoadMenus(MenuIndex::Right));
        // Boxes reads the journal, so clearing it makes a case see only the message boxes of its
        // own commands.
        journal::ClearRecent();
    }

    void ReadOnly(const char* name) const {
        // The mode is replaced, not added to, so that no write permission remains and a save of
        // this menu fails. It must follow Reset, which makes the file writable again.
        std::filesystem::permissions(HostPath(name), std::filesystem::perms::owner_read,
                                     std::filesystem::perm_options::replace);
    }

    // The first node in pre-order whose text is text.
    HTREEITEM Node(std::u16string_view text) const {
        // The last element is the next node to visit. Siblings are therefore put in reverse: for P
        // the children are held as P2, P1 and P1 is taken first. That order decides which node is
        // found when two share a text.
        std::vector<HTREEITEM> pending;
        for (HTREEITEM top = tree->nodes->FirstTopLevel(); top; top = tree->nodes->NextSibling(top))
            pending.insert(pending.begin(), top);
        while (!pending.empty()) {
            HTREEITEM node = pending.back();
            pending.pop_back();
            WCHAR buffer[kPathSize];
            tree->nodes->TextOf(node, buffer, kPathSize);
            if (WideView(buffer) == text)
                return node;
            std::vector<HTREEITEM> children;
            for (HTREEITEM child = tree->nodes->FirstChild(node); child;
                 child = tree->nodes->NextSibling(child))
                children.insert(children.begin(), child);
            pending.insert(pending.end(), children.begin(), children.end());
        }
        // A missing text fails the test without stopping it, and the caller goes on with a null
        // node.
        ADD_FAILURE() << "no node " << WideToUtf8(WideStr(text).c_str());
        return nullptr;
    }
    void Select(std::u16string_view text) const { tree->nodes->Select(Node(text)); }
    std::string SelectedText() const {
        WCHAR buffer[kPathSize] = {0};
        tree->nodes->TextOf(tree->nodes->Selection(), buffer, kPathSize);
        return WideToUtf8(buffer);
    }

    // A menu as its node texts, children in parentheses: "R(A P(P1 P2))".
    static std::string Shape(const MenuTree& menus, HTREEITEM node) {
        if (!node)
            return "<none>";
        WCHAR buffer[kPathSize];
        menus.nodes->TextOf(node, buffer, kPathSize);
        std::string text = WideToUtf8(buffer);
        HTREEITEM child = menus.nodes->FirstChild(node);
        // A node without children gets no parentheses, so an empty pop-up or root looks like a
        // command: the root left by Delete All is just "Talvo".
        if (!child)
            return text;
        text += "(";
        for (; child; child = menus.nodes->NextSibling(child))
            text += Shape(menus, child) + (menus.nodes->NextSibling(child) ? " " : "");
        return text + ")";
    }
    std::string Shape(int index) const { return Shape(*tree, tree->roots[index]); }
    // What a menu's file holds, read into a tree of its own.
    std::string FileShape(int index) const {
        // Loading into a tree of its own leaves the nodes, selection and cut mark of the tree
        // under test alone.
        auto loaded = NewTree();
        WCHAR path[kPathSize];
        MenuTree::MenuFilePath(static_cast<MenuIndex>(index), path);
        return Shape(*loaded, loaded->LoadMenuFile(path, static_cast<MenuIndex>(index)));
    }
    // The tree and both files, which a committed change keeps alike.
    void ExpectSaved(const std::string& right, const std::string& left) const {
        // Index 0 is the right menu, kept in default.menu, and index 1 the left one, kept in
        // left.menu.
        EXPECT_EQ(Shape(0), right);
        EXPECT_EQ(FileShape(0), right);
        EXPECT_EQ(Shape(1), left);
        EXPECT_EQ(FileShape(1), left);
    }

    // The texts of the message boxes shown since the last Reset.
    static std::vector<std::string> Boxes() { return testing_support::ShownMessageBoxTexts(); }
    static std::string Text(UINT id) {
        // The expected text comes from the program's own string resources, so a reworded message
        // does not break the tests.
        WCHAR text[kResStringSize];
        LoadResString(text, id);
        return WideToUtf8(text);
    }

    // The nodes that show the cut state.
    std::vector<HTREEITEM> CutNodes() const {
        std::vector<HTREEITEM> cut;
        // The stack holds first siblings, and the inner loop follows each chain to its end. A leaf
        // pushes null, which ends that loop at once. The result is not in pre-order, which matters
        // only if more than one node is marked.
        std::vector<HTREEITEM> pending{tree->nodes->FirstTopLevel()};
        while (!pending.empty()) {
            HTREEITEM node = pending.back();
            pending.pop_back();
            for (; node; node = tree->nodes->NextSibling(node)) {
                if (tree->nodes->StateOf(node) & TVIS_CUT)
                    cut.push_back(node);
                pending.push_back(tree->nodes->FirstChild(node));
            }
        }
        return cut;
    }

    testing_support::MessageBoxAnswerer answerer;
    std::unique_ptr<MenuTree> tree;
};

TEST_F(MenuTreeEditTest, InsertsGoAboveACommandAndAtTheEndOfAPopupOrRoot) {
    const auto separator = [](MenuTree& menus) { menus.InsertSeparator(); };
    // The argument is the number of the built-in command; 1 gives the entry shown as Shut Down.
    const auto shutDown = [](MenuTree& menus) { menus.InsertBuiltin(1); };
    const auto contacts = [](MenuTree& menus) { menus.InsertContacts(); };
    const struct {
        const char16_t* selected;
        std::function<void(MenuTree&)> insert;
        const char* shape;
    } cases[] = {
        {u"A", separator, "R([--] A P(P1 P2) [--] B)"},
        {u"P", separator, "R(A P(P1 P2 [--]) [--] B)"},
        {u"R", separator, "R(A P(P1 P2) [--] B [--])"},
        {u"B", shutDown, "R(A P(P1 P2) [--] Shut Down B)"},
        {u"P2", shutDown, "R(A P(P1 Shut Down P2) [--] B)"},
        {u"P", contacts, "R(A P(P1 P2 Contacts) [--] B)"},
        {u"R", contacts, "R(A P(P1 P2) [--] B Contacts)"},
        // Contacts goes only into a pop-up or a root.
        {u"A", contacts, kRightShape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.selected) + std::string(" ") + c.shape);
        Reset();
        Select(c.selected);
        c.insert(*tree);
        // Inserts save at once, so the file must already hold the new entry. With P2 selected,
        // Shut Down goes between P1 and P2 in both.
        ExpectSaved(c.shape, kLeftShape);
        EXPECT_TRUE(Boxes().empty());
    }

    // The entries themselves: the separator's text and picture, the built-in path and picture,
    // the shortcut's path.
    Reset();
    Select(u"P");
    tree->InsertSeparator();
    tree->InsertBuiltin(1);
    // Contacts is accepted only with a pop-up or root selected, so finding it later also shows
    // that the two inserts before it left P selected.
    tree->InsertContacts();
    // Two separators exist now. Pre-order enters P before it reaches the root's own separator, so
    // this finds the new one.
    HTREEITEM inserted = Node(u"[--]");
    EXPECT_EQ(tree->nodes->ImageOf(inserted), kImageSeparator);
    EXPECT_EQ(tree->ItemOfNode(inserted)->kind, MenuItemKind::Separator);
    const MenuItem* builtin = tree->ItemOfNode(Node(u"Shut Down"));
    // A built-in has no file path: its path is a bar followed by one character whose value is the
    // number given to InsertBuiltin, here 1.
    EXPECT_EQ(WideView(builtin->path.Text()), WideView(u"|\u0001"));
    EXPECT_EQ(tree->nodes->ImageOf(Node(u"Shut Down")), kIconPower);
    EXPECT_EQ(WideView(tree->ItemOfNode(Node(u"Contacts"))->path.Text()),
              WideView(u"\\Windows\\Start Menu\\Contacts.lnk"));

    // Without the Start menu's shortcut there is nothing to insert.
    Reset();
    ASSERT_TRUE(DeleteFileW(u"\\Windows\\Start Menu\\Contacts.lnk"));
    Select(u"P");
    tree->InsertContacts();
    ExpectSaved(kRightShape, kLeftShape);
}

TEST_F(MenuTreeEditTest, CutMarksOneEntryThatPasteMovesBelowACommandOrIntoAPopup) {
    // Paste goes below a selected command, where an insert goes above it: A onto B ends up after
    // B. P onto A counts as a move although the shape stays the same, since P already stands right
    // after A.
    const struct {
        const char16_t* cut;
        const char16_t* selected;
        bool moves;
        const char* shape;
    } cases[] = {
        {u"A", u"B", true, "R(P(P1 P2) [--] B A)"},
        {u"A", u"P", true, "R(P(P1 P2 A) [--] B)"},
        {u"A", u"R", true, "R(P(P1 P2) [--] B A)"},
        {u"P1", u"A", true, "R(A P1 P(P2) [--] B)"},
        {u"P", u"A", true, kRightShape},
        // Onto itself and into its own subtree nothing happens.
        {u"P", u"P", false, kRightShape},
        {u"P", u"P2", false, kRightShape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.cut) + std::string(" onto ") + WideToUtf8(c.selected));
        Reset();
        Select(c.cut);
        tree->CutItem();
        HTREEITEM cut = Node(c.cut);
        // Cut leaves the entry in the tree and only marks it, so the node found by text is still
        // the one remembered.
        EXPECT_EQ(tree->cutItem, cut);
        EXPECT_EQ(CutNodes(), std::vector<HTREEITEM>{cut});

        HTREEITEM selected = Node(c.selected);
        tree->nodes->Select(selected);
        EXPECT_EQ(tree->CanPaste(selected), c.moves);
        tree->PasteItem();
        ExpectSaved(c.shape, kLeftShape);
        EXPECT_EQ(tree->nodes->Selection(), selected);
        if (c.moves) {
            EXPECT_EQ(tree->cutItem, nullptr);
            EXPECT_TRUE(CutNodes().empty());
        } else {
            // A refused paste keeps the mark, so the user can select another place and paste
            // there.
            EXPECT_EQ(CutNodes(), std::vector<HTREEITEM>{cut});
        }
    }

    // A second Cut moves the mark; a root takes none.
    Reset();
    Select(u"A");
    tree->CutItem();
    Select(u"B");
    tree->CutItem();
    Select(u"R");
    // Cutting a root is ignored rather than clearing the mark, so B stays the entry that Paste
    // would move.
    tree->CutItem();
    EXPECT_EQ(CutNodes(), std::vector<HTREEITEM>{Node(u"B")});
    EXPECT_EQ(tree->cutItem, Node(u"B"));
}

TEST_F(MenuTreeEditTest, PasteIntoTheOtherMenuRewritesBothFiles) {
    Select(u"P");
    tree->CutItem();
    Select(u"C");
    tree->PasteItem();
    // C is a command, so P goes below it, together with its children.
    ExpectSaved("R(A [--] B)", "L(C P(P1 P2))");
    // The shape shows texts only; the path proves that the moved child kept its contents.
    EXPECT_EQ(WideView(tree->ItemOfNode(Node(u"P1"))->path.Text()), WideView(u"\\p1.exe"));

    Select(u"P1");
    tree->CutItem();
    Select(u"R");
    tree->PasteItem();
    // The root R takes the entry at its end, and P stays in the left menu with P2 alone.
    ExpectSaved("R(A [--] B P1)", "L(C P(P2))");
}

TEST_F(MenuTreeEditTest, MovingExchangesNeighboursAndKeepsChildrenAndTheSelection) {
    // A pop-up with children moving down: its neighbour is re-created above it.
    HTREEITEM popup = Node(u"P");
    tree->nodes->Select(popup);
    tree->MoveDown();
    ExpectSaved("R(A [--] P(P1 P2) B)", kLeftShape);
    // The same node is still selected, because the neighbour was re-created and not the pop-up
    // with its children.
    EXPECT_EQ(tree->nodes->Selection(), popup);

    tree->MoveUp();
    tree->MoveUp();
    // The first move takes P back above the separator, the second above A.
    ExpectSaved("R(P(P1 P2) A [--] B)", kLeftShape);
    EXPECT_EQ(SelectedText(), "P");
    // At the top, and on a root, Up and Down do nothing.
    tree->MoveUp();
    Select(u"B");
    tree->MoveDown();
    Select(u"R");
    tree->MoveUp();
    tree->MoveDown();
    ExpectSaved("R(P(P1 P2) A [--] B)", kLeftShape);

    // A command moving down past a pop-up is re-created below it, still selected.
    Reset();
    Select(u"A");
    tree->MoveDown();
    ExpectSaved("R(P(P1 P2) A [--] B)", kLeftShape);
    // The entry moved is a new node here, so it is recognised by text and path instead of by the
    // old handle.
    EXPECT_EQ(SelectedText(), "A");
    EXPECT_EQ(WideView(tree->ItemOfNode(tree->nodes->Selection())->path.Text()),
              WideView(u"\\a.exe"));
}

TEST_F(MenuTreeEditTest, DeleteAsksForEntriesButNotForSeparatorsAndNeverDeletesARoot) {
    const std::string question = Text(IDS_DELETE_ITEM_QUESTION);
    // The answers are set against the expected result where no question is due: the separator goes
    // although Back is ready, and the root stays although Action is. The last field then confirms
    // that no box was shown.
    const struct {
        const char16_t* selected;
        Answer answer;
        const char* shape;
        bool asked;
    } cases[] = {
        {u"A", Answer::Back, kRightShape, true},
        {u"A", Answer::Action, "R(P(P1 P2) [--] B)", true},
        {u"P", Answer::Action, "R(A [--] B)", true},
        {u"[--]", Answer::Back, "R(A P(P1 P2) B)", false},
        {u"R", Answer::Action, kRightShape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.selected));
        Reset();
        answerer.AnswerWith(c.answer);
        Select(c.selected);
        tree->DeleteItem();
        ExpectSaved(c.shape, kLeftShape);
        EXPECT_EQ(Boxes(),
                  c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
    }
}

TEST_F(MenuTreeEditTest, DeleteAllLeavesTheMenuAnEmptyRootLastInTheTree) {
    // Any entry of a menu will do as the selection: Delete All works on the whole menu that holds
    // it.
    Select(u"P1");
    tree->DeleteAll();
    // No answer has been set yet, so the question is shown and the menu stays as it was.
    ExpectSaved(kRightShape, kLeftShape);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Text(IDS_DELETE_ALL_QUESTION)});

    answerer.AnswerWith(Answer::Action);
    tree->DeleteAll();
    EXPECT_EQ(ReadMenu("default.menu"), Record(1, u"Talvo", u"") + kZero + kZero);
    ExpectSaved("Talvo", kLeftShape);
    // The new root is added behind the left one, so the order in the tree no longer matches the
    // menu numbers. Code must find a menu through roots or MenuOfNode, not by its position among
    // the top-level nodes.
    EXPECT_EQ(tree->nodes->FirstTopLevel(), tree->roots[1]);
    EXPECT_EQ(tree->nodes->NextSibling(tree->roots[1]), tree->roots[0]);
    EXPECT_EQ(tree->MenuOfNode(tree->roots[0]), 0);
}

TEST_F(MenuTreeEditTest, ArrowKeysExpandAndCollapseTheSelectionOrTheParentOfALeaf) {
    HTREEITEM popup = Node(u"P");
    tree->nodes->Expand(popup, true);
    Select(u"P1");
    // P1 has no children to hide, so collapsing acts on P, which was opened first to make the
    // change visible.
    tree->ExpandOrCollapse(false);
    EXPECT_FALSE(tree->nodes->IsExpanded(popup));
    tree->nodes->Select(popup);
    tree->ExpandOrCollapse(true);
    EXPECT_TRUE(tree->nodes->IsExpanded(popup));
    tree->ExpandOrCollapse(false);
    EXPECT_FALSE(tree->nodes->IsExpanded(popup));
}

TEST_F(MenuTreeEditTest, EditMenuGreysWhatTheSelectionCannotTake) {
    HMENU loaded = LoadMenuW(ProgramInstance(), MAKEINTRESOURCEW(103));
    ASSERT_NE(loaded, nullptr);
    HMENU file = GetSubMenu(loaded, 0);
    HMENU edit = GetSubMenu(loaded, 1);
    const std::pair<UINT, const char*> commands[] = {
        {kCommandInsertShortcut, "InsertShortcut"},
        {kCommandInsertPopup, "InsertPopup"},
        {kCommandInsertSeparator, "InsertSeparator"},
        {kCommandDelete, "Delete"},
        {kCommandEdit, "Edit"},
        {kCommandCut, "Cut"},
        {kCommandPaste, "Paste"},
        {kCommandUp, "Up"},
        {kCommandDown, "Down"},
        {kCommandDeleteAll, "DeleteAll"},
        {kCommandBatchEditor, "BatchEditor"},
        {kCommandInsertShutDown, "Toolkit"},
        {kCommandInsertContacts, "Contacts"},
        {kCommandInsertShift, "Shift"},
    };
    // Names come in the order of the commands table. Import stands in the File menu, so it is
    // asked for there and added last in parentheses.
    auto greyed = [&] {
        std::string names;
        for (const auto& [id, name] : commands)
            if (GetMenuState(edit, id, MF_BYCOMMAND) & MF_GRAYED)
                names += std::string(names.empty() ? "" : " ") + name;
        if (GetMenuState(file, kCommandImportShortcut, MF_BYCOMMAND) & MF_GRAYED)
            names += " (Import)";
        return names;
    };

    // The cases without a cut come first because the tree is not reset between them and a mark
    // stays until the next cut. With A cut, B can take a paste but is last and cannot move down.
    // P1 cannot take its own parent P. C can take P from the other menu, but is the only entry
    // there and can move neither way.
    const struct {
        const char16_t* selected; // null: no selection
        const char16_t* cut;
        const char* greyed;
    } cases[] = {
        {nullptr, nullptr,
         "InsertShortcut InsertPopup Delete Edit Cut Paste Up Down Toolkit Contacts Shift "
         "(Import)"},
        {u"R", nullptr, "Delete Cut Paste Up Down"},
        {u"A", nullptr, "Paste Up (Import)"},
        {u"[--]", nullptr, "Edit Paste (Import)"},
        {u"B", u"A", "Down (Import)"},
        {u"P", u"A", ""},
        {u"P1", u"P", "Paste Up (Import)"},
        {u"A", u"A", "Paste Up (Import)"},
        {u"C", u"P", "Up Down (Import)"},
    };
    // One menu through all the cases, as the menu bar keeps its drop-down: what one case
    // greys, the next one enables again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected ? WideToUtf8(c.selected) : "no selection");
        if (c.cut) {
            Select(c.cut);
            tree->CutItem();
        }
        tree->nodes->Select(c.selected ? Node(c.selected) : nullptr);
        tree->UpdateEditMenu(edit);
        tree->UpdateEditMenu(file);
        EXPECT_EQ(greyed(), c.greyed);
    }
    // Destroying the loaded menu also destroys the File and Edit submenus, which must not be used
    // afterwards.
    DestroyMenu(loaded);
}

TEST_F(MenuTreeEditTest, CutMarkDoesNotOutliveItsNode) {
    answerer.AnswerWith(Answer::Action);
    const auto deleteItem = [](MenuTree& menus) { menus.DeleteItem(); };
    const auto deleteAll = [](MenuTree& menus) { menus.DeleteAll(); };
    // The marked node goes in four ways: deleted itself, deleted with its pop-up, or removed with
    // either whole menu. A mark left behind would point at a node that no longer exists.
    const struct {
        const char16_t* cut;
        const char16_t* selected;
        std::function<void(MenuTree&)> remove;
    } cases[] = {
        {u"A", u"A", deleteItem},
        {u"P1", u"P", deleteItem},
        {u"P2", u"A", deleteAll},
        {u"C", u"L", deleteAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.cut));
        Reset();
        Select(c.cut);
        tree->CutItem();
        Select(c.selected);
        c.remove(*tree);
        EXPECT_EQ(tree->cutItem, nullptr);
        EXPECT_TRUE(CutNodes().empty());
        // Paste then has nothing to move, wherever it is tried.
        const std::string right = Shape(0);
        const std::string left = Shape(1);
        for (HTREEITEM root : tree->roots) {
            tree->nodes->Select(root);
            EXPECT_FALSE(tree->CanPaste(root));
            tree->PasteItem();
        }
        ExpectSaved(right, left);
    }

    // An entry re-created by a move keeps its mark, and Paste still finds it.
    Reset();
    Select(u"A");
    tree->CutItem();
    Select(u"P");
    tree->MoveUp();
    ExpectSaved("R(P(P1 P2) A [--] B)", kLeftShape);
    // Moving P up re-creates A below it, so cutItem must follow to the new node. A mark still
    // holding the old one would make the paste after this fail.
    EXPECT_EQ(tree->cutItem, Node(u"A"));
    EXPECT_EQ(CutNodes(), std::vector<HTREEITEM>{Node(u"A")});
    Select(u"C");
    tree->PasteItem();
    ExpectSaved("R(P(P1 P2) [--] B)", "L(C A)");
}

TEST_F(MenuTreeEditTest, FailedSaveKeepsTheFileAndTheTreeShowsWhatItHolds) {
    // This runs with B selected: it cuts B, selects the first child of the right root, which is A,
    // and pastes B there.
    const auto cutBOntoA = [](MenuTree& menus) {
        menus.CutItem();
        menus.nodes->Select(menus.nodes->FirstChild(menus.roots[0]));
        menus.PasteItem();
    };
    const struct {
        const char* name;
        const char16_t* selected;
        std::function<void(MenuTree&)> edit;
        const char* selectedAfter;
        // Delete All placed the new root last, and the menu read back takes its place.
        bool rightRootFirst;
    } cases[] = {
        {"insert", u"A", [](MenuTree& menus) { menus.InsertSeparator(); }, "A", true},
        {"delete", u"[--]", [](MenuTree& menus) { menus.DeleteItem(); }, "[--]", true},
        {"move", u"A", [](MenuTree& menus) { menus.MoveDown(); }, "A", true},
        {"paste", u"B", cutBOntoA, "A", true},
        {"delete all", u"P2", [](MenuTree& menus) { menus.DeleteAll(); }, "P2", false},
    };
    // One answer serves all cases. Without it the two deletes would stop at their question and
    // never reach the save that has to fail.
    answerer.AnswerWith(Answer::Action);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        ReadOnly("default.menu");
        Select(c.selected);
        c.edit(*tree);
        EXPECT_EQ(ReadMenu("default.menu"), kRightFile);
        // The edit is undone by reading the menu back from its file, so tree and file agree again.
        ExpectSaved(kRightShape, kLeftShape);
        // The next line takes the last box, which must not be done on an empty list. The last one
        // is wanted because the deletes may show their question before the notice.
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), Text(IDS_MENU_NOT_SAVED));
        EXPECT_EQ(SelectedText(), c.selectedAfter);
        // Even after the failed paste no mark is left: the menu was read back, and the node that
        // was cut went with the old one.
        EXPECT_EQ(tree->cutItem, nullptr);
        // The menu read back is whole and in its place: built, open, and among the roots
        // where the one it replaced was.
        EXPECT_EQ(tree->nodes->FirstTopLevel(), tree->roots[c.rightRootFirst ? 0 : 1]);
        EXPECT_TRUE(tree->nodes->IsExpanded(tree->roots[0]));
        EXPECT_NE(tree->MenuToTrack(MenuIndex::Right), nullptr);
    }
}

TEST_F(MenuTreeEditTest, PasteBetweenMenusChangesBothFilesOrNeither) {
    // Either file that cannot be written: neither file changes, the entry goes back where it
    // was, marked again, and the notice says the files were not changed.
    for (const char* readOnly : {"left.menu", "default.menu"}) {
        SCOPED_TRACE(readOnly);
        Reset();
        ReadOnly(readOnly);
        Select(u"P");
        tree->CutItem();
        Select(u"C");
        tree->PasteItem();
        ExpectSaved(kRightShape, kLeftShape);
        EXPECT_EQ(ReadMenu("default.menu"), kRightFile);
        EXPECT_EQ(ReadMenu("left.menu"), kLeftFile);
        // Here the mark does survive the failure, unlike in a failed paste within one menu, so the
        // user can try again without a new cut.
        EXPECT_EQ(tree->cutItem, Node(u"P"));
        EXPECT_EQ(CutNodes(), std::vector<HTREEITEM>{Node(u"P")});
        EXPECT_EQ(SelectedText(), "C");
        EXPECT_EQ(Boxes(), std::vector<std::string>{Text(IDS_MENU_NOT_SAVED)});
        EXPECT_EQ(tree->nodes->NextSibling(tree->roots[0]), tree->roots[1]);
    }

    // An entry too long to be stored, in the destination or in the source, stops both saves:
    // the pasted entry goes back, and the long one stays in the tree, pointed out, to be
    // shortened.
    const WideStr longPath(static_cast<std::size_t>(kMenuRecordTextLimit), u'p');
    const struct {
        // The index of the root that gets the long entry: 1 puts it in the menu pasted into, 0 in
        // the menu the entry is cut from.
        int longIn;
        const char* right;
        const char* left;
    } cases[] = {
        {1, kRightShape, "L(C Long)"},
        {0, "R(A P(P1 P2) [--] B Long)", kLeftShape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longIn);
        Reset();
        // InsertItem changes only the tree. The files keep their first contents, which is why the
        // shapes and the files are compared separately below.
        tree->InsertItem(tree->roots[c.longIn], u"Long", longPath.c_str(), u"",
                         MenuItemKind::Command, -1);
        journal::ClearRecent();
        Select(u"A");
        tree->CutItem();
        Select(u"C");
        tree->PasteItem();
        EXPECT_EQ(Shape(0), c.right);
        EXPECT_EQ(Shape(1), c.left);
        EXPECT_EQ(ReadMenu("default.menu"), kRightFile);
        EXPECT_EQ(ReadMenu("left.menu"), kLeftFile);
        // The selection moves from C to the entry that prevented the save, whichever menu it is
        // in.
        EXPECT_EQ(SelectedText(), "Long");
        EXPECT_EQ(tree->cutItem, Node(u"A"));
        EXPECT_EQ(Boxes().size(), 1u);
    }
}

TEST_F(MenuTreeEditTest, PasteBetweenMenusOnAFullStoreChangesNeitherFileWhereverItFails) {
    // Each step of the two saves (the writes and flushes of both new files, their renames)
    // fails in turn, as a full store fails it.
    int stepsFailed = 0;
    // The loop has no bound of its own. It ends when step is larger than the number of steps a
    // paste takes: if there were 6, the seventh round would fail nothing and the paste would
    // succeed.
    for (std::uint64_t step = 1;; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        Reset();
        Select(u"P");
        tree->CutItem();
        Select(u"C");
        // The counter is read before the paste, because a change in it is what tells whether the
        // chosen step was reached.
        const std::uint64_t failures = kernel::host_io::FailuresInjected();
        // The failure is armed only after Reset and the cut, so it cannot hit the fixture's own
        // writes.
        kernel::host_io::FailStep(step);
        tree->PasteItem();
        // Disarmed before the checks, so that a step not reached by the paste cannot fail in a
        // later file operation.
        kernel::host_io::FailStep(0);
        if (kernel::host_io::FailuresInjected() == failures) {
            // The round without a failure is also a test: the paste must go through, show no box
            // and clear the mark.
            ExpectSaved("R(A [--] B)", "L(C P(P1 P2))");
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(tree->cutItem, nullptr);
            break;
        }
        ++stepsFailed;
        EXPECT_EQ(ReadMenu("default.menu"), kRightFile);
        EXPECT_EQ(ReadMenu("left.menu"), kLeftFile);
        // Beyond the file bytes, this checks that P went back to its old place in the tree with
        // its children.
        ExpectSaved(kRightShape, kLeftShape);
        EXPECT_EQ(tree->cutItem, Node(u"P"));
        EXPECT_EQ(Boxes(), std::vector<std::string>{Text(IDS_MENU_NOT_SAVED)});
    }
    // Guards against a loop that ends too early: if the failures did not reach the saves, the
    // first round would succeed and no failed step would have been tested.
    EXPECT_GE(stepsFailed, 6) << "two writes, two flushes and two renames at least";
}

} // namespace
