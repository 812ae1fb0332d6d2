// The program's start-up on a device: single instance, requests between instances, the menu
// files and the soft-key take-over.
#include "platform/kernel/scheduler.h"
#include "platform/menus/menus.h"
#include "platform/registry/registry.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"
#include "platform/window/window.h"
#include "talvo/app/main_window.h"
#include "talvo/app/start_up.h"
#include "talvo/app/talvo_image.h"
#include "tests/talvo/app/running_talvo.h"

#include <string>

namespace {

using StartUpTest = RunningTalvo;

TEST(RequestCode, WholeCommandLineWithoutCase) {
    const struct {
        const WCHAR* line;
        ShowRequestCode code;
    } cases[] = {
        {u"-showmenu", ShowRequestCode::RightMenu},
        {u"-SHOWMENU", ShowRequestCode::RightMenu},
        {u"-startup", ShowRequestCode::Startup},
        {u"-showmenul", ShowRequestCode::LeftMenu},
        {u" -showmenu", ShowRequestCode::Editor},
        {u"-showmenu x", ShowRequestCode::Editor},
        {u"", ShowRequestCode::Editor},
        {nullptr, ShowRequestCode::Editor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestCodeOf(c.line), c.code) << (c.line ? WideToUtf8(c.line) : "null");
}

TEST_F(StartUpTest, BootStartWritesTheMenusAndTakesOverTheRightSoftKey) {
    Start(u"-startup");
    HWND main = RunningMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(IsWindowVisible(main));
    EXPECT_TRUE(PathExists(u"\\Program Files\\Talvo\\default.menu", false));
    EXPECT_TRUE(PathExists(u"\\Program Files\\Talvo\\left.menu", false));
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\home\\keys\\113", nullptr),
              "Talvo");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\home\\keys\\113", u"Open"),
              "\\Program Files\\Talvo\\Osmik.lnk");
    WCHAR target[260];
    ASSERT_TRUE(SHGetShortcutTarget(u"\\Program Files\\Talvo\\Osmik.lnk", target, 260));
    EXPECT_EQ(WideToUtf8(target), "\"\\Program Files\\Talvo\\talvo.exe\" -showmenu");
}

TEST_F(StartUpTest, ASecondStartHandsItsRequestToTheFirstAndEnds) {
    Start(u"-startup");
    ASSERT_NE(RunningMainWindow(), nullptr);
    auto second = Start(u"-showmenul");
    {
        std::lock_guard guard(kernel::KernelLock());
        EXPECT_TRUE(second->HasExited());
        EXPECT_EQ(second->ExitCode(), 0u);
    }
    // The first instance pops up the left menu; no second main window exists.
    const auto levels = menus::OpenMenus();
    ASSERT_EQ(levels.size(), 1u);
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    kernel::WaitForIdle();
    EXPECT_TRUE(menus::OpenMenus().empty());
}

TEST_F(StartUpTest, StartWithoutSwitchShowsTheEditor) {
    Start(u"");
    HWND main = RunningMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(GetForegroundWindow(), main);
}

} // namespace

namespace {

TEST_F(StartUpTest, ExitDuringTheBootDelayEndsTheProcessAndItsWorkersCleanly) {
    auto first = Start(u"-startup");
    HWND main = RunningMainWindow();
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    kernel::WaitForIdle();
    {
        std::lock_guard guard(kernel::KernelLock());
        EXPECT_TRUE(first->HasExited());
        EXPECT_EQ(first->ExitCode(), 0u);
    }
    // The boot delay passes with nothing left to use the freed editor.
    Sleep(30000);
    kernel::WaitForIdle();
    EXPECT_EQ(RunningMainWindow(), nullptr);
}

} // namespace
