// Tests of the menu bar: creation from a resource, soft-key presses, drop-downs and the Back key.
#include "platform/shell/menu_bar.h"

#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/scheduler.h"
#include "platform/menus/menus.h"
#include "platform/shell/screen_areas.h"
#include "platform/window/window_manager.h"
#include "tests/platform/shell/shell_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A program image with the resources a program's dialogs use: an editor bar of two drop-downs
// opening the submenus of menu 103, and a bar of two plain buttons captioned from strings.
constexpr MenuTemplateItem kFileItems[] = {
    {u"Preview", 40015, 0, nullptr, 0},
    {u"", 0, MF_SEPARATOR, nullptr, 0},
    {u"Exit", 40012, 0, nullptr, 0},
};
constexpr MenuTemplateItem kOtherItems[] = {{u"Cut[4]", 40036, 0, nullptr, 0}};
// Insert Shortcut comes first and is the item the keyboard test picks; moving it would change the
// command that test expects.
constexpr MenuTemplateItem kEditItems[] = {
    {u"Insert Shortcut", 40022, 0, nullptr, 0},
    {u"Delete", 40023, 0, nullptr, 0},
    {u"Other", 0, MF_POPUP, kOtherItems, std::size(kOtherItems)},
};
// The position counts here: the buttons of bar 103 name these submenus by index, 0 for File and 1
// for Edit.
constexpr MenuTemplateItem kMenu103Items[] = {
    {u"File", 0, MF_POPUP, kFileItems, std::size(kFileItems)},
    {u"Edit", 0, MF_POPUP, kEditItems, std::size(kEditItems)},
};
constexpr MenuTemplate kMenu103{kMenu103Items, std::size(kMenu103Items)};

// Each button has a command id and a separate id for its caption string. Drop-downs are identified
// by the command id, for example 40019 for Edit, both in messages to the owner and in requests for
// their submenu.
constexpr MenuBarButtonTemplate kBar103Buttons[] = {
    {.command = 40013, .stringId = 40014, .subMenu = 0},
    {.command = 40019, .stringId = 40020, .subMenu = 1},
};
// The first value is the id of the menu that holds the submenus. It equals the bar's own resource
// id just because both are 103 in the resource list.
constexpr MenuBarTemplate kBar103{103, kBar103Buttons, std::size(kBar103Buttons)};

// No submenu is given, so these are plain buttons that send their command at once. Command and
// caption string share one id.
constexpr MenuBarButtonTemplate kBar105Buttons[] = {
    {.command = 40032, .stringId = 40032},
    {.command = 40033, .stringId = 40033},
};
// Plain buttons need no menu, so the menu id is 0.
constexpr MenuBarTemplate kBar105{0, kBar105Buttons, std::size(kBar105Buttons)};

// A bar whose drop-down names a submenu its menu lacks, and one whose menu is missing.
constexpr MenuBarButtonTemplate kBrokenButtons[] = {
    {.command = 1, .text = u"Nowhere", .subMenu = 7},
    {.command = 2, .text = u"Plain"},
};
// Menu 103 exists but has just two submenus, so index 7 is out of range. This bar can still be
// created.
constexpr MenuBarTemplate kBar106{103, kBrokenButtons, std::size(kBrokenButtons)};
// No menu 999 is in the resource list, so creating this bar must fail as a whole.
constexpr MenuBarTemplate kBar107{999, kBrokenButtons, std::size(kBrokenButtons)};

constexpr kernel::StringResource kStrings[] = {
    {40014, u"File"}, {40020, u"Edit"}, {40032, u"OK"}, {40033, u"Cancel"}};
// A resource is found by type and id together, which lets a menu and a menu bar both use 103.
constexpr kernel::Resource kResources[] = {
    {kernel::ResourceType::Menu, 103, &kMenu103},   {kernel::ResourceType::MenuBar, 103, &kBar103},
    {kernel::ResourceType::MenuBar, 105, &kBar105}, {kernel::ResourceType::MenuBar, 106, &kBar106},
    {kernel::ResourceType::MenuBar, 107, &kBar107},
};
constexpr kernel::ResourceTable kTable{kStrings, std::size(kStrings), kResources,
                                       std::size(kResources)};

// Runs the shell window fixture with the resource table above, so that bars can be created by id
// and their effect on the owner read from Heard().
class MenuBarTest : public ShellWindowTest {
protected:
    MenuBarTest() : ShellWindowTest(&kTable) {}

    // Returns the new bar, or null on failure. The size parameter lets a test act as a program
    // built with another size of the record.
    HWND CreateBar(HWND owner, UINT id, DWORD size = kShMenuBarInfoDeviceSize) {
        SHMENUBARINFO info{};
        info.cbSize = size;
        info.hwndParent = owner;
        info.nToolBarId = id;
        // A false handle is put in beforehand to prove that a failed call clears the field and
        // does not leave the caller with a stale value.
        info.hwndMB = reinterpret_cast<HWND>(1);
        if (!SHCreateMenuBar(&info)) {
            EXPECT_EQ(info.hwndMB, nullptr);
            return nullptr;
        }
        return info.hwndMB;
    }
    // Turns each button into one line, its text followed by markers: " v" for a drop-down, then "
    // disabled" and " open" where they apply. An open Edit button reads "Edit v open". A window
    // without soft keys gives an empty list.
    static std::vector<std::string> Captions(HWND bar) {
        std::vector<std::string> captions;
        if (auto keys = shell::SoftKeysOf(bar)) {
            for (const auto& button : keys->buttons)
                captions.push_back(WideToUtf8(button.text) + (button.dropDown ? " v" : "") +
                                   (button.enabled ? "" : " disabled") +
                                   (button.open ? " open" : ""));
        }
        return captions;
    }
};

TEST_F(MenuBarTest, ABarIsMadeFromItsResourceAndBelongsToItsWindow) {
    HWND owner = MakeOwner();
    HWND bar = CreateBar(owner, 105);
    ASSERT_NE(bar, nullptr);
    WCHAR className[32] = {0};
    GetClassNameW(bar, className, 32);
    EXPECT_EQ(WideStr(className), kMenuBarClassName);
    EXPECT_EQ(GetWindow(bar, GW_OWNER), owner);
    EXPECT_FALSE(IsWindowVisible(bar)) << "the device draws the soft-key bar itself";
    EXPECT_EQ(SHFindMenuBar(owner), bar);
    EXPECT_EQ(Captions(bar), (std::vector<std::string>{"OK", "Cancel"}));

    // The second bar uses the host's sizeof while the first used the device's size; both must be
    // accepted.
    HWND editor = CreateBar(owner, 103, sizeof(SHMENUBARINFO));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(SHFindMenuBar(owner), editor) << "the newest bar of a window is its bar";
    EXPECT_EQ(Captions(editor), (std::vector<std::string>{"File v", "Edit v"}));

    const std::uint64_t before = shell::MenuBarGeneration();
    // Both bars are owned by this window, so destroying it must remove them, the older one
    // included, and change the generation counter.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(SHFindMenuBar(owner), nullptr);
    EXPECT_FALSE(shell::SoftKeysOf(editor));
    EXPECT_NE(shell::MenuBarGeneration(), before);
}

// Covers a null record, a wrong record size, a parent that is not a window, an unknown bar id and
// a bar whose menu is missing. The final lookup shows that no failed attempt left a bar attached
// to the owner.
TEST_F(MenuBarTest, CreationFailsForBadRequests) {
    HWND owner = MakeOwner();
    EXPECT_FALSE(SHCreateMenuBar(nullptr));
    EXPECT_EQ(CreateBar(owner, 105, 35), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateBar(reinterpret_cast<HWND>(0x1234), 105), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateBar(owner, 555), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(CreateBar(owner, 107), nullptr) << "its menu resource is missing";
    EXPECT_EQ(SHFindMenuBar(owner), nullptr);
    DestroyWindow(owner);
}

TEST_F(MenuBarTest, SoftKeysSendTheirCommandsToTheOwner) {
    HWND owner = MakeOwner();
    HWND bar = CreateBar(owner, 105);
    // The right key is pressed before the left, so the result also shows that commands arrive in
    // press order. Indexes 2 and -1 lie outside the two buttons and must be ignored.
    shell::PressSoftKey(bar, 1);
    shell::PressSoftKey(bar, 0);
    shell::PressSoftKey(bar, 2);
    shell::PressSoftKey(bar, -1);
    Pump();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 40033", "command 40032"}));

    heard.Clear();
    const std::uint64_t before = shell::MenuBarGeneration();
    // The button is named by its command id, not by its position. An id that the bar lacks makes
    // the call return FALSE.
    EXPECT_TRUE(SendMessageW(bar, TB_ENABLEBUTTON, 40033, FALSE));
    EXPECT_FALSE(SendMessageW(bar, TB_ENABLEBUTTON, 12345, FALSE));
    EXPECT_NE(shell::MenuBarGeneration(), before);
    EXPECT_EQ(Captions(bar), (std::vector<std::string>{"OK", "Cancel disabled"}));
    shell::PressSoftKey(bar, 1);
    Pump();
    EXPECT_TRUE(Heard().empty()) << "a disabled button does nothing";

    // While the owner is disabled (a modal dialog of its own is open) its bar does nothing.
    EnableWindow(owner, FALSE);
    shell::PressSoftKey(bar, 0);
    Pump();
    EXPECT_TRUE(Heard().empty());
    DestroyWindow(owner);
}

TEST_F(MenuBarTest, ADropDownTellsTheOwnerItsButtonAndOpensAboveTheSoftKey) {
    HWND owner = MakeOwner();
    HWND bar = CreateBar(owner, 103);
    // The submenu is asked for by the button's command id. It must be the same handle as position
    // 1 of the bar's whole menu, not a copy.
    HMENU editMenu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40019));
    ASSERT_NE(editMenu, nullptr);
    EXPECT_EQ(GetSubMenu(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0)), 1),
              editMenu);
    // 40032 belongs to bar 105, so this bar has no submenu for it.
    EXPECT_EQ(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40032), 0);

    std::vector<menus::OpenLevel> seen;
    std::vector<std::string> captionsWhileOpen;
    // The menu is observed from the idle hook, because by the time Pump() returns it has already
    // closed. Once a menu has been recorded, the hook does nothing more, so the keys are not sent
    // again.
    onIdle = [&] {
        if (!seen.empty())
            return;
        seen = menus::OpenMenus();
        captionsWhileOpen = Captions(bar);
        // A menu opens with nothing selected, so one Down selects the first item, Insert Shortcut,
        // and Return chooses it: command 40022.
        keybd_event(VK_DOWN, 0, 0, 0);
        keybd_event(VK_DOWN, 0, KEYEVENTF_KEYUP, 0);
        keybd_event(VK_RETURN, 0, 0, 0);
        keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
    };
    shell::PressSoftKey(bar, 1);
    Pump();
    ASSERT_FALSE(Heard().empty());
    // The owner is told the button's command id, 40019, where an ordinary menu would give the
    // submenu's position. A program uses it to see which drop-down is about to open.
    EXPECT_EQ(Heard().front(), "initmenupopup 40019");
    EXPECT_EQ(InitMenus().front(), editMenu);
    const std::vector<std::string> heardLines = Heard();
    // Counted, not just searched for, so a command delivered twice would fail too.
    EXPECT_EQ(std::count(heardLines.begin(), heardLines.end(), "command 40022"), 1);
    EXPECT_EQ(captionsWhileOpen, (std::vector<std::string>{"File v", "Edit v open"}));
    EXPECT_EQ(Captions(bar), (std::vector<std::string>{"File v", "Edit v"}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].menu, editMenu);
    EXPECT_EQ(seen[0].owner, owner);
    const RECT strip = shell::SoftKeyBarRect();
    EXPECT_EQ(seen[0].rect.bottom, strip.top) << "bottom-aligned on the soft-key bar";
    EXPECT_EQ(seen[0].rect.right, strip.right) << "the right button's menu ends at its right edge";

    // The left button's menu starts at the left edge.
    seen.clear();
    heard.Clear();
    onIdle = [&] {
        if (!seen.empty())
            return;
        seen = menus::OpenMenus();
        keybd_event(VK_ESCAPE, 0, 0, 0);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    };
    shell::PressSoftKey(bar, 0);
    Pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rect.left, strip.left);
    EXPECT_EQ(seen[0].rect.bottom, strip.top);
    EXPECT_EQ(Heard().front(), "initmenupopup 40013");
    // 40015 is Preview, the first item of the File menu; Escape must close the menu without
    // choosing it.
    const std::vector<std::string> afterCancel = Heard();
    EXPECT_EQ(std::count(afterCancel.begin(), afterCancel.end(), "command 40015"), 0)
        << "cancelled";
    DestroyWindow(owner);
}

// The hook acts in two steps: with Edit open it presses the File key, and once a different menu is
// open it presses that key again. The menus must open in the order Edit, File, and none may be
// left at the end.
TEST_F(MenuBarTest, PressingAnotherSoftKeyWhileADropDownIsOpenSwitchesMenus) {
    HWND owner = MakeOwner();
    HWND bar = CreateBar(owner, 103);
    int idles = 0;
    HMENU firstOpen = nullptr;
    HMENU secondOpen = nullptr;
    onIdle = [&] {
        auto open = menus::OpenMenus();
        if (open.empty())
            return;
        // Idle calls without an open menu have returned above and are not counted, so 1 is the
        // first call that sees a menu.
        if (++idles == 1) {
            firstOpen = open[0].menu;
            shell::PressSoftKey(bar, 0); // the other button: the Edit menu closes, File opens
        } else if (!secondOpen && open[0].menu != firstOpen) {
            secondOpen = open[0].menu;
            shell::PressSoftKey(bar, 0); // the same button again: its menu closes
        }
    };
    shell::PressSoftKey(bar, 1);
    Pump();
    EXPECT_EQ(firstOpen, reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40019)));
    EXPECT_EQ(secondOpen, reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, 40013)));
    EXPECT_TRUE(menus::OpenMenus().empty());
    const std::vector<std::string> inits{"initmenupopup 40019", "initmenupopup 40013"};
    std::vector<std::string> barInits;
    const std::vector<std::string> heardLines = Heard();
    // The prefix keeps only the lines that carry a button's command id, 40013 or 40019 here. An
    // initmenupopup with an ordinary position would not match.
    std::copy_if(heardLines.begin(), heardLines.end(), std::back_inserter(barInits),
                 [](const std::string& line) { return line.starts_with("initmenupopup 400"); });
    EXPECT_EQ(barInits, inits);
    DestroyWindow(owner);
}

TEST_F(MenuBarTest, ADropDownWithoutItsSubmenuOpensNothing) {
    HWND owner = MakeOwner();
    HWND bar = CreateBar(owner, 106);
    ASSERT_NE(bar, nullptr);
    // The broken drop-down does nothing and sends no command of its own, while the plain button
    // beside it still works.
    shell::PressSoftKey(bar, 0);
    shell::PressSoftKey(bar, 1);
    Pump();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 2"}));
    DestroyWindow(owner);
}

// The low word of the flags says which bits to change and the high word gives their values. NOTIFY
// sends the owner a hotkey message and NODEFAULT keeps the key from the focused control. 0x30003
// sets both; the last row names both bits with value 0, so the key behaves as usual.
TEST_F(MenuBarTest, TheBackKeyOverrideReportsPressAndReleaseToTheOwner) {
    const struct {
        LPARAM flags;
        std::vector<std::string> expected;
    } cases[] = {
        {0x30003, {"hotkey 27 0 27", "hotkey 27 4096 27"}},
        {MAKELPARAM(SHMBOF_NOTIFY, SHMBOF_NOTIFY),
         {"hotkey 27 0 27", "keydown 27", "hotkey 27 4096 27", "keyup 27"}},
        {MAKELPARAM(SHMBOF_NODEFAULT, SHMBOF_NODEFAULT), {}},
        {MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, 0), {"keydown 27", "keyup 27"}},
    };
    // "override" is special in C++ only after a member function's declarator, so it is a legal
    // variable name here.
    for (const auto& override : cases) {
        SCOPED_TRACE(override.flags);
        HWND owner = MakeOwner();
        HWND focus = MakeChild(owner);
        HWND bar = CreateBar(owner, 105);
        // The override applies only while the bar's owner is in front, so this has to come before
        // the key press.
        SetForegroundWindow(owner);
        SetFocus(focus);
        EXPECT_TRUE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, override.flags));
        // Drops the messages caused by creating and focusing the windows, leaving just those of
        // the key.
        heard.Clear();
        keybd_event(VK_ESCAPE, 0, 0, 0);
        Pump();
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
        Pump();
        EXPECT_EQ(Heard(), override.expected);
        // Each case makes its own owner and bar, so an override cannot carry over to the next
        // case.
        DestroyWindow(owner);
    }
}

// The override is set on the first owner's bar, but another window is in front. That window must
// get plain key messages, and the first owner no hotkey.
TEST_F(MenuBarTest, TheBackKeyGoesItsNormalWayWhenTheOwnerIsNotInFront) {
    HWND owner = MakeOwner();
    HWND bar = CreateBar(owner, 105);
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_ESCAPE, 0x30003);
    HWND other = MakeOwner();
    SetForegroundWindow(other);
    SetFocus(other);
    heard.Clear();
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"keydown 27", "keyup 27"}));
    DestroyWindow(other);
    DestroyWindow(owner);
}

TEST_F(MenuBarTest, EscapeClosesAnOpenMenuOfTheOwnerInsteadOfReachingItAsAHotkey) {
    HWND owner = MakeOwner();
    HWND bar = CreateBar(owner, 103);
    SetForegroundWindow(owner);
    SetFocus(owner);
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_ESCAPE, 0x30003);
    bool sent = false;
    // Waits for the first idle call with an open menu, then sends one Escape; the flag keeps it
    // from being sent again while the menu closes.
    onIdle = [&] {
        if (sent || menus::OpenMenus().empty())
            return;
        sent = true;
        // As a program does to close its menu: a silent Escape from keybd_event.
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_SILENT, 0);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
    };
    shell::PressSoftKey(bar, 1);
    Pump();
    // Without this check the test would pass even if no menu had opened, since the hook would then
    // have sent nothing.
    EXPECT_TRUE(sent);
    EXPECT_TRUE(menus::OpenMenus().empty());
    // Only hotkey lines are ruled out, because opening the menu rightly leaves other lines, such
    // as initmenupopup.
    for (const std::string& line : Heard())
        EXPECT_FALSE(line.starts_with("hotkey")) << line;
    DestroyWindow(owner);
}

// The press closes the menu, and the release comes when no menu is open. The release must be
// swallowed as well, or the owner would get a hotkey release without its press.
TEST_F(MenuBarTest, ABackPressThatClosesTheOwnersMenuIsTheKeysOnlyEffect) {
    HWND owner = MakeOwner();
    HWND bar = CreateBar(owner, 103);
    SetForegroundWindow(owner);
    SetFocus(owner);
    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_ESCAPE, 0x30003);
    // The press while the drop-down is open, the release once it has closed, as a person's
    // thumb does.
    bool pressed = false;
    onIdle = [&] {
        if (pressed || menus::OpenMenus().empty())
            return;
        pressed = true;
        // Removes the lines written while the menu opened, so that the list below can be required
        // to be empty.
        heard.Clear();
        keybd_event(VK_ESCAPE, 0, 0, 0);
    };
    shell::PressSoftKey(bar, 0);
    // Returns after the hook's Escape has closed the menu, so the release that follows really
    // arrives with no menu open.
    Pump();
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(menus::OpenMenus().empty());
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_EQ(Heard(), std::vector<std::string>{});

    // The next press and release are the owner's again.
    keybd_event(VK_ESCAPE, 0, 0, 0);
    Pump();
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    // Swallowing lasts for one press and its release; after that the override reports both to the
    // owner again.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"hotkey 27 0 27", "hotkey 27 4096 27"}));
    DestroyWindow(owner);
}

} // namespace
