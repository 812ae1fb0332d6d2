// The editor's main dialog as a user meets it: the tree filling the screen, the Back key, and
// the commands of its menus.
#include "app/main_window.h"
#include "platform/controls/tree_view.h"
#include "platform/kernel/scheduler.h"
#include "platform/menus/menus.h"
#include "platform/shell/menu_bar.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "tests/app/running_talvo.h"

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
    const struct {
        int width, height, dpi;
    } screens[] = {{240, 320, 96}, {480, 640, 192}};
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
        {"context menu",
         command,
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

// The commands whose operations are not there yet look so: greyed in both drop-downs and in
// the tree's context menu, where the built ones stay enabled.
TEST_F(MainWindowTest, CommandsNotBuiltYetAreGreyed) {
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    HWND tree = Tree(main);
    HWND bar = SHFindMenuBar(main);
    ASSERT_NE(bar, nullptr);
    Select(tree, Next(tree, TVGN_CHILD, Next(tree, TVGN_ROOT)));

    // Each entry of the open menu as "text" or "text (greyed)", separators left out.
    auto entries = [] {
        std::vector<std::string> shown;
        const auto levels = menus::OpenMenus();
        if (levels.empty())
            return shown;
        for (const menus::OpenEntry& entry : levels.back().entries)
            if (!(entry.type & MF_SEPARATOR))
                shown.push_back(WideToUtf8(entry.text) + (entry.grayed ? " (greyed)" : ""));
        return shown;
    };
    const std::vector<std::string> file{"Preview", "Hide", "Option (greyed)",
                                        "Import Shortcut (greyed)", "About (greyed)", "Exit"};
    shell::PressSoftKey(bar, 0);
    kernel::WaitForIdle();
    EXPECT_EQ(entries(), file);
    Key(VK_ESCAPE, 0);
    Key(VK_ESCAPE, KEYEVENTF_KEYUP);

    const std::vector<std::string> edit{"Insert Shortcut (greyed)", "Insert Popup (greyed)",
                                        "Insert Separator (greyed)", "Delete (greyed)",
                                        "Edit (greyed)", "Other", "Toolkit"};
    shell::PressSoftKey(bar, 1);
    kernel::WaitForIdle();
    EXPECT_EQ(entries(), edit);
    // Every command of the Other and Toolkit submenus is greyed too.
    for (int submenu : {6, 8}) {
        const auto levels = menus::OpenMenus();
        ASSERT_FALSE(levels.empty());
        HMENU inner = GetSubMenu(levels.back().menu, submenu);
        ASSERT_NE(inner, nullptr);
        for (int i = 0; i < GetMenuItemCount(inner); ++i) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STATE | MIIM_FTYPE;
            ASSERT_TRUE(GetMenuItemInfoW(inner, static_cast<UINT>(i), TRUE, &info));
            if (!(info.fType & MFT_SEPARATOR)) {
                EXPECT_TRUE(info.fState & MFS_GRAYED) << "submenu " << submenu << " entry " << i;
            }
        }
    }
    Key(VK_ESCAPE, 0);
    Key(VK_ESCAPE, KEYEVENTF_KEYUP);
    EXPECT_TRUE(menus::OpenMenus().empty());
}

} // namespace
