// The editor's main dialog as a user meets it: the tree filling the screen, the Back key, and
// the commands of its menus.
#include "platform/controls/tree_view.h"
#include "platform/kernel/scheduler.h"
#include "platform/menus/menus.h"
#include "platform/shell/menu_bar.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "talvo/app/main_window.h"
#include "tests/talvo/app/running_talvo.h"
#include "tests/talvo/menu/menu_test_support.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class MainWindowTest : public RunningTalvo {
protected:
    void TearDown() override {
        window::SetScreen(240, 320, 96);
        RunningTalvo::TearDown();
    }

    // Starts the editor and returns its dialog.
    HWND StartEditor() {
        Start(u"");
        HWND main = RunningMainWindow();
        EXPECT_NE(main, nullptr);
        return main;
    }
    static HWND Tree(HWND main) { return GetDlgItem(main, kTreeControlId); }
    static HTREEITEM Next(HWND tree, UINT relation, HTREEITEM from = nullptr) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
    }
    static void Select(HWND tree, HTREEITEM node) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    }
    static void Key(BYTE key, DWORD flags) {
        keybd_event(key, 0, flags, 0);
        kernel::WaitForIdle();
    }
    static void Press(BYTE key) {
        Key(key, 0);
        Key(key, KEYEVENTF_KEYUP);
    }

    // The menus the editor starts with: right R(A P(P1) B), left L(C).
    void WriteMenus() const {
        using namespace menu_test;
        folder.WriteFile(kMenuFolder / "default.menu",
                         Record(1, u"R", u"") + Record(0, u"A", u"\\a.exe") + Record(1, u"P", u"") +
                             Record(0, u"P1", u"\\p1.exe") + kZero + Record(0, u"B", u"\\b.exe") +
                             kZero + kZero);
        folder.WriteFile(kMenuFolder / "left.menu",
                         Record(1, u"L", u"") + Record(0, u"C", u"\\c.exe") + kZero + kZero);
    }
    static inline const std::filesystem::path kMenuFolder = "fs/Program Files/Talvo";

    static std::string TextOf(HWND tree, HTREEITEM node) {
        WCHAR text[260] = {0};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = node;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return WideToUtf8(text);
    }
    static UINT StateOf(HWND tree, HTREEITEM node) {
        TVITEMW item{};
        item.mask = TVIF_STATE | TVIF_HANDLE;
        item.hItem = node;
        item.stateMask = ~0u;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.state;
    }
    // Every top-level node as its texts, children in parentheses: "R(A P(P1) B) L(C)".
    static std::string Shape(HWND tree, HTREEITEM first = nullptr) {
        std::string text;
        for (HTREEITEM node = first ? first : Next(tree, TVGN_ROOT); node;
             node = Next(tree, TVGN_NEXT, node)) {
            text += (text.empty() ? "" : " ") + TextOf(tree, node);
            if (HTREEITEM child = Next(tree, TVGN_CHILD, node))
                text += "(" + Shape(tree, child) + ")";
        }
        return text;
    }
    static HTREEITEM Find(HWND tree, const std::string& text, HTREEITEM first = nullptr) {
        for (HTREEITEM node = first ? first : Next(tree, TVGN_ROOT); node;
             node = Next(tree, TVGN_NEXT, node)) {
            if (TextOf(tree, node) == text)
                return node;
            if (HTREEITEM child = Next(tree, TVGN_CHILD, node))
                if (HTREEITEM found = Find(tree, text, child))
                    return found;
        }
        return nullptr;
    }
    // The centre of a node in screen coordinates.
    static POINT CentreOf(HWND tree, HTREEITEM node) {
        // TVM_GETITEMRECT takes the node in the rectangle's place.
        RECT item{};
        std::memcpy(&item, &node, sizeof node);
        SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item));
        POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(tree, &point);
        return point;
    }
    // Each entry of the innermost open menu as "text" or "text (greyed)", separators left out.
    static std::vector<std::string> Entries() {
        std::vector<std::string> shown;
        const auto levels = menus::OpenMenus();
        if (levels.empty())
            return shown;
        for (const menus::OpenEntry& entry : levels.back().entries)
            if (!(entry.type & MF_SEPARATOR))
                shown.push_back(WideToUtf8(entry.text) + (entry.grayed ? " (greyed)" : ""));
        return shown;
    }
    // Taps the entry of the innermost open menu that shows text.
    static void Choose(const std::string& text) {
        const auto levels = menus::OpenMenus();
        ASSERT_FALSE(levels.empty());
        for (const menus::OpenEntry& entry : levels.back().entries) {
            if (WideToUtf8(entry.text) != text)
                continue;
            const POINT centre{(entry.rect.left + entry.rect.right) / 2,
                               (entry.rect.top + entry.rect.bottom) / 2};
            window::StylusDown(centre.x, centre.y);
            window::StylusUp(centre.x, centre.y);
            kernel::WaitForIdle();
            return;
        }
        ADD_FAILURE() << "no entry " << text;
    }
};

// The client area of a window in screen coordinates.
RECT ClientOnScreen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT topLeft{client.left, client.top};
    ClientToScreen(window, &topLeft);
    return RECT{topLeft.x, topLeft.y, topLeft.x + client.right - client.left,
                topLeft.y + client.bottom - client.top};
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The tree fills the dialog but for two pixels on every side.
std::string ExpectedTreeRect(HWND main) {
    const RECT client = ClientOnScreen(main);
    return Describe(RECT{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2});
}

std::string TreeRect(HWND main) {
    RECT rect{};
    GetWindowRect(GetDlgItem(main, kTreeControlId), &rect);
    return Describe(rect);
}

TEST_F(MainWindowTest, TheTreeFillsTheEditorOnEveryScreenAndAfterASizeChange) {
    const struct { int width, height, dpi; } screens[] = {{240, 320, 96}, {480, 640, 192}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        window::SetScreen(screen.width, screen.height, screen.dpi);
        HWND main = StartEditor();
        ASSERT_NE(main, nullptr);
        RECT client{};
        GetClientRect(main, &client);
        EXPECT_EQ(client.right, screen.width);
        EXPECT_EQ(TreeRect(main), ExpectedTreeRect(main));

        RECT window{};
        GetWindowRect(main, &window);
        MoveWindow(main, window.left, window.top, window.right - window.left,
                   window.bottom - window.top - 40, TRUE);
        kernel::WaitForIdle();
        EXPECT_EQ(TreeRect(main), ExpectedTreeRect(main));

        PostMessageW(main, WM_CLOSE, 0, 0);
        kernel::WaitForIdle();
        ASSERT_EQ(RunningMainWindow(), nullptr);
    }
}

// Back pressed while one of the editor's menus is open closes that menu and does nothing else:
// its release must not also take the selection to the parent, or hide the editor on a root.
TEST_F(MainWindowTest, BackThatClosesAMenuHasNoOtherEffect) {
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    HWND tree = Tree(main);
    HWND bar = SHFindMenuBar(main);
    ASSERT_NE(bar, nullptr);
    HTREEITEM root = Next(tree, TVGN_ROOT);
    HTREEITEM command = Next(tree, TVGN_CHILD, root);
    ASSERT_NE(command, nullptr);

    const struct {
        const char* menu;
        HTREEITEM selected;
        std::function<void()> open;
    } cases[] = {
        {"File", command, [&] { shell::PressSoftKey(bar, 0); }},
        {"Edit", command, [&] { shell::PressSoftKey(bar, 1); }},
        {"Edit on a root", root, [&] { shell::PressSoftKey(bar, 1); }},
        {"context menu", command,
         [&] {
             // TVM_GETITEMRECT takes the node in the rectangle's place.
             RECT item{};
             std::memcpy(&item, &command, sizeof command);
             SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item));
             POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
             ClientToScreen(tree, &point);
             PostMessageW(tree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree),
                          MAKELPARAM(point.x, point.y));
         }},
        {"Preview", command, [&] { PostMessageW(main, WM_COMMAND, 40015, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        Select(tree, c.selected);
        c.open();
        kernel::WaitForIdle();
        ASSERT_FALSE(menus::OpenMenus().empty());
        Key(VK_ESCAPE, 0);
        EXPECT_TRUE(menus::OpenMenus().empty());
        Key(VK_ESCAPE, KEYEVENTF_KEYUP);
        EXPECT_EQ(Next(tree, TVGN_CARET), c.selected);
        EXPECT_TRUE(IsWindowVisible(main));
    }

    // With no menu open, Back still takes the selection up to the parent.
    Select(tree, command);
    Key(VK_ESCAPE, 0);
    Key(VK_ESCAPE, KEYEVENTF_KEYUP);
    EXPECT_EQ(Next(tree, TVGN_CARET), root);
}

// The File and Edit menus offer what the selection allows, in the drop-downs as in the tree's
// context menu.
TEST_F(MainWindowTest, TheMenusOfferWhatTheSelectionAllows) {
    WriteMenus();
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    HWND tree = Tree(main);
    HWND bar = SHFindMenuBar(main);
    ASSERT_NE(bar, nullptr);
    const auto close = [] {
        Key(VK_ESCAPE, 0);
        Key(VK_ESCAPE, KEYEVENTF_KEYUP);
    };

    Select(tree, Find(tree, "A"));
    shell::PressSoftKey(bar, 0);
    kernel::WaitForIdle();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Preview", "Hide", "Option",
                                                   "Import Shortcut (greyed)", "About", "Exit"}));
    close();

    shell::PressSoftKey(bar, 1);
    kernel::WaitForIdle();
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"Insert Shortcut", "Insert Popup", "Insert Separator",
                                        "Delete", "Edit", "Other", "Toolkit"}));
    Choose("Other");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Cut[4]", "Paste[6] (greyed)", "Up[2] (greyed)",
                                                   "Down[8]", "Delete All", "Batch Editor"}));
    close();
    close();
    ASSERT_TRUE(menus::OpenMenus().empty());

    // On a pop-up the import is offered.
    Select(tree, Find(tree, "P"));
    shell::PressSoftKey(bar, 0);
    kernel::WaitForIdle();
    EXPECT_EQ(Entries()[3], "Import Shortcut");
    close();
    EXPECT_TRUE(menus::OpenMenus().empty());
}

// The digits act as Up[2], Cut[4], Paste[6] and Down[8], and the arrows collapse and expand.
TEST_F(MainWindowTest, TheTreesKeysMoveCutPasteAndFold) {
    WriteMenus();
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    HWND tree = Tree(main);

    Select(tree, Find(tree, "A"));
    Press('8');
    EXPECT_EQ(Shape(tree), "R(P(P1) A B) L(C)");
    EXPECT_EQ(TextOf(tree, Next(tree, TVGN_CARET)), "A");
    Press('2');
    EXPECT_EQ(Shape(tree), "R(A P(P1) B) L(C)");
    // On a root, 2 and 8 do nothing.
    Select(tree, Find(tree, "R"));
    Press('2');
    Press('8');
    EXPECT_EQ(Shape(tree), "R(A P(P1) B) L(C)");

    Select(tree, Find(tree, "A"));
    Press('4');
    EXPECT_TRUE(StateOf(tree, Find(tree, "A")) & TVIS_CUT);
    Select(tree, Find(tree, "C"));
    Press('6');
    EXPECT_EQ(Shape(tree), "R(P(P1) B) L(C A)");
    EXPECT_FALSE(StateOf(tree, Find(tree, "A")) & TVIS_CUT);
    using namespace menu_test;
    EXPECT_EQ(folder.ReadFile(kMenuFolder / "default.menu"),
              Record(1, u"R", u"") + Record(1, u"P", u"") + Record(0, u"P1", u"\\p1.exe") + kZero +
                  Record(0, u"B", u"\\b.exe") + kZero + kZero);
    EXPECT_EQ(folder.ReadFile(kMenuFolder / "left.menu"),
              Record(1, u"L", u"") + Record(0, u"C", u"\\c.exe") + Record(0, u"A", u"\\a.exe") +
                  kZero + kZero);

    HTREEITEM popup = Find(tree, "P");
    Select(tree, popup);
    Press(VK_RIGHT);
    EXPECT_TRUE(StateOf(tree, popup) & TVIS_EXPANDED);
    // Left on an entry without children folds its parent.
    Select(tree, Find(tree, "P1"));
    Press(VK_LEFT);
    EXPECT_FALSE(StateOf(tree, popup) & TVIS_EXPANDED);
    EXPECT_EQ(Next(tree, TVGN_CARET), popup);
}

// A tap-and-hold on a node selects it and opens the Edit menu for it there; one beside the
// nodes opens nothing.
TEST_F(MainWindowTest, TheContextMenuActsOnTheNodeItOpensOn) {
    WriteMenus();
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    HWND tree = Tree(main);
    HTREEITEM root = Find(tree, "R");
    Select(tree, root);

    // Beside the nodes: below the last one.
    RECT client{};
    GetClientRect(tree, &client);
    POINT below{client.right / 2, client.bottom - 4};
    ClientToScreen(tree, &below);
    window::StylusTapAndHold(below.x, below.y);
    kernel::WaitForIdle();
    EXPECT_TRUE(menus::OpenMenus().empty());
    EXPECT_EQ(Next(tree, TVGN_CARET), root);

    const POINT onB = CentreOf(tree, Find(tree, "B"));
    PostMessageW(tree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(onB.x, onB.y));
    kernel::WaitForIdle();
    EXPECT_EQ(TextOf(tree, Next(tree, TVGN_CARET)), "B");
    ASSERT_EQ(menus::OpenMenus().size(), 1u);
    EXPECT_EQ(Entries()[3], "Delete");
    Choose("Delete");
    EXPECT_TRUE(menus::OpenMenus().empty());
    // The question, answered Yes.
    HWND question = FindWindowW(u"MessageBox", nullptr);
    ASSERT_NE(question, nullptr);
    PostMessageW(question, WM_KEYDOWN, VK_RETURN, 0);
    kernel::WaitForIdle();
    EXPECT_FALSE(IsWindow(question));
    EXPECT_EQ(Shape(tree), "R(A P(P1)) L(C)");

    // On a root the menu opens with Delete greyed.
    const POINT onRoot = CentreOf(tree, root);
    window::StylusTapAndHold(onRoot.x, onRoot.y);
    kernel::WaitForIdle();
    EXPECT_EQ(Next(tree, TVGN_CARET), root);
    ASSERT_EQ(menus::OpenMenus().size(), 1u);
    EXPECT_EQ(Entries()[3], "Delete (greyed)");
    Key(VK_ESCAPE, 0);
    Key(VK_ESCAPE, KEYEVENTF_KEYUP);
    EXPECT_TRUE(menus::OpenMenus().empty());
}

// A command chosen from a submenu of the Edit drop-down acts on the selection and is saved.
TEST_F(MainWindowTest, ACommandChosenFromTheEditMenuIsCarriedOutAndSaved) {
    WriteMenus();
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    HWND tree = Tree(main);
    HWND bar = SHFindMenuBar(main);
    ASSERT_NE(bar, nullptr);

    Select(tree, Find(tree, "B"));
    shell::PressSoftKey(bar, 1);
    kernel::WaitForIdle();
    Choose("Toolkit");
    Choose("Insert Shut Down");
    EXPECT_TRUE(menus::OpenMenus().empty());
    EXPECT_EQ(Shape(tree), "R(A P(P1) Shut Down B) L(C)");
    EXPECT_EQ(TextOf(tree, Next(tree, TVGN_CARET)), "B");
    using namespace menu_test;
    EXPECT_EQ(folder.ReadFile(kMenuFolder / "default.menu"),
              Record(1, u"R", u"") + Record(0, u"A", u"\\a.exe") + Record(1, u"P", u"") +
                  Record(0, u"P1", u"\\p1.exe") + kZero + Record(0, u"Shut Down", u"|\u0001") +
                  Record(0, u"B", u"\\b.exe") + kZero + kZero);
}

// The commands that ask first: the Setting dialog inserts and edits entries, the SMS number
// dialog makes a New SMS entry, and Cancel changes nothing.
TEST_F(MainWindowTest, TheEditorsDialogsMakeAndChangeEntries) {
    WriteMenus();
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    HWND tree = Tree(main);
    // Runs command on the node text, fills the dialog titled title and ends it with ending.
    const auto run = [&](const char* node, UINT command, const WCHAR* title,
                         std::vector<std::pair<int, const WCHAR*>> boxes, UINT ending) {
        Select(tree, Find(tree, node));
        PostMessageW(main, WM_COMMAND, command, 0);
        kernel::WaitForIdle();
        HWND dialog = FindWindowW(u"Dialog", title);
        ASSERT_NE(dialog, nullptr) << WideToUtf8(title);
        for (const auto& [id, text] : boxes)
            SetDlgItemTextW(dialog, id, text);
        PostMessageW(dialog, WM_COMMAND, ending, 0);
        kernel::WaitForIdle();
        EXPECT_FALSE(IsWindow(dialog));
    };
    constexpr UINT kOk = 40032;
    constexpr UINT kCancel = 40033;

    run("A", 40022, u"Insert Shortcut", {{1001, u"N"}, {1002, u"\\n.exe"}, {1012, u"-x"}}, kOk);
    run("P", 40021, u"Insert Popup", {{1001, u"Q"}}, kOk);
    run("B", 40316, u"SMS Number", {{1028, u"123"}}, kOk);
    run("A", 40024, u"Insert Shortcut", {{1001, u"A2"}}, kOk);
    run("R", 40024, u"Insert Popup", {{1001, u"Right"}}, kOk);
    run("C", 40024, u"Insert Shortcut", {{1001, u"Gone"}}, kCancel);
    run("C", 40022, u"Insert Shortcut", {{1001, u"Gone"}}, kCancel);
    EXPECT_EQ(Shape(tree), "Right(N A2 P(P1 Q) New SMS B) L(C)");

    using namespace menu_test;
    EXPECT_EQ(folder.ReadFile(kMenuFolder / "default.menu"),
              Record(1, u"Right", u"") + Record(0, u"N", u"\\n.exe", u"-x") +
                  Record(0, u"A2", u"\\a.exe") + Record(1, u"P", u"") +
                  Record(0, u"P1", u"\\p1.exe") + Record(1, u"Q", u"") + kZero + kZero +
                  Record(0, u"New SMS", u"\\windows\\tmail.exe", u"-service \"SMS\" -to \"123\"") +
                  Record(0, u"B", u"\\b.exe") + kZero + kZero);
    EXPECT_EQ(folder.ReadFile(kMenuFolder / "left.menu"),
              Record(1, u"L", u"") + Record(0, u"C", u"\\c.exe") + kZero + kZero);

    // About opens its dialog and OK closes it.
    PostMessageW(main, WM_COMMAND, 40028, 0);
    kernel::WaitForIdle();
    HWND about = FindWindowW(u"Dialog", u"About");
    ASSERT_NE(about, nullptr);
    PostMessageW(about, WM_COMMAND, kOk, 0);
    kernel::WaitForIdle();
    EXPECT_FALSE(IsWindow(about));
}

} // namespace
