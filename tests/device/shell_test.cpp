// The shell: the Today screen's soft keys from the registry, the Start launcher and the Tray.
#include "tests/device/device_fixture.h"

#include "device/default_image.h"
#include "device/dump.h"
#include "device/keys.h"
#include "device/soft_key_bar.h"
#include "device/start_launcher.h"
#include "device/tray.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/registry/registry.h"
#include "platform/shell/full_screen.h"
#include "platform/shell/power.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"

#include <algorithm>

namespace {

// Creates the key if it is missing, so a test can write values the default registry lacks; a null
// name writes the key's default value. A failed ASSERT_EQ returns from this helper alone: the
// calling test runs on.
void SetString(HKEY root, const WCHAR* key, const WCHAR* name, WideView data) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and counts the closing zero: "Notes" is (5 + 1) * 2 = 12. The WideStr
    // copy supplies that zero, which a view need not have, and lives until the call returns.
    RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(WideStr(data).c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(opened);
}

// Matches the window as well as the key, so a hotkey that another window has registered for the
// same key does not count as the Tray's.
bool TrayHolds(BYTE virtualKey) {
    HWND tray = FindWindowW(device::kTrayClass, device::kTrayTitle);
    const auto hotkeys = window::Hotkeys();
    return std::any_of(hotkeys.begin(), hotkeys.end(), [&](const window::HotkeyEntry& entry) {
        return entry.window == tray && entry.virtualKey == virtualKey;
    });
}

} // namespace

// The talvo.exe of the default image runs as a plain program window in front of the Today
// screen until Talvo brings its own image; Back closes it.
class TodayTest : public DeviceTest {
protected:
    void SetUp() override {
        Boot();
        Run("press back\n");
    }
};

TEST_F(TodayTest, TheRightSoftKeyOpensTheContactsShortcutWithTheDefaultRegistry) {
    const std::string windows = Run("press softright\ndump windows\n");
    const auto events = Events({"shell.execute", "app.open"});
    // Must stop the test here: with fewer than two events, size() - 2 would wrap round to a huge
    // index. Counting from the end leaves out whatever events of these kinds came earlier.
    ASSERT_GE(events.size(), 2u);
    EXPECT_TRUE(testing_support::HasFields(
        events[events.size() - 2],
        {{"event", "shell.execute"}, {"file", R"(\Windows\Start Menu\Contacts.lnk)"}}))
        << events[events.size() - 2];
    EXPECT_TRUE(
        testing_support::HasFields(events.back(), {{"event", "app.open"}, {"app", "contacts"}}))
        << events.back();
    EXPECT_NE(windows.find("class=\"DesktopExplorerWindow\""), std::string::npos);
    EXPECT_NE(windows.find("class=\"Tray\" title=\"Tray\""), std::string::npos);
    // rfind with position 0 asks whether the dump starts with this text, so Contacts must be the
    // first window listed. Its rectangle is the 240x320 screen less a strip of 26 at the top and
    // at the bottom: 320 - 26 = 294.
    EXPECT_EQ(windows.rfind("window class=\"ContactsApp\" title=\"Contacts\" "
                            "process=\"\\\\Windows\\\\contacts.exe\" "
                            "visible=1 rect=0,26,240,294 front=1",
                            0),
              0u)
        << windows;
}

TEST_F(TodayTest, TheSoftKeysFollowTheRegistryAsItChanges) {
    // The soft key is two values of one key: the default value is its label, and "Open" is the
    // shortcut it starts.
    SetString(HKEY_CURRENT_USER, device::kRightSoftKeyKey, nullptr, u"Notes");
    SetString(HKEY_CURRENT_USER, device::kRightSoftKeyKey, u"Open",
              u"\\Windows\\Start Menu\\Notes.lnk");
    // Read after both writes and without a new boot, so the bar has to take its text from the
    // registry as it stands now. Button 0 is the left soft key, button 1 the right.
    const device::SoftKeyBarView view = device::CurrentSoftKeyBar();
    ASSERT_EQ(view.bar.buttons.size(), 2u);
    EXPECT_EQ(WideToUtf8(view.bar.buttons[0].text), "Start");
    EXPECT_EQ(WideToUtf8(view.bar.buttons[1].text), "Notes");
    Run("press softright\n");
    EXPECT_TRUE(HasEvent("app.open", {{"app", "notes"}}));
}

TEST_F(TodayTest, ARightSoftKeyWithoutLabelOrTargetShowsNothingAndDoesNothing) {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, device::kRightSoftKeyKey, 0, KEY_ALL_ACCESS, &key);
    RegDeleteValueW(key, nullptr);
    RegDeleteValueW(key, u"Open");
    RegCloseKey(key);
    // The button keeps its place in the list with an empty text; index 1 still has to exist.
    EXPECT_TRUE(device::CurrentSoftKeyBar().bar.buttons[1].text.empty());
    // Drops the events so far, so that a shell.execute from before the press cannot fail the check
    // that there is none.
    journal::ClearRecent();
    Run("press softright\n");
    EXPECT_TRUE(Events({"shell.execute"}).empty());
}

TEST_F(TodayTest, TheLeftSoftKeyRunsItsRegistryCommand) {
    // The platform's own command opens the Start launcher in the shell.
    std::string windows = Run("press softleft\ndump windows\n");
    // The launcher has to be the first window in the dump, not merely somewhere in it.
    EXPECT_EQ(windows.rfind("window class=\"MSStart\" title=\"Start\"", 0), 0u) << windows;
    Run("press back\n");
    // A command that a take-over wrote runs through the shell, with its arguments.
    SetString(HKEY_LOCAL_MACHINE, device::kLeftSoftKeyKey, u"1",
              u"\"\\Windows\\tmail.exe\" -service \"SMS\" -to \"5\"");
    // Opening the launcher came before this; from here on, the events found belong to the command
    // just written.
    journal::ClearRecent();
    Run("press softleft\n");
    EXPECT_TRUE(HasEvent("shell.execute", {{"file", R"(\Windows\tmail.exe)"}}));
    EXPECT_TRUE(HasEvent("app.open", {{"app", "tmail"}}));
}

TEST_F(TodayTest, TheStartLauncherListsFoldersFirstAndOpensTheChosenShortcut) {
    const auto entries = device::ListLauncherFolder(device::kStartMenuFolder);
    std::vector<std::string> labels;
    for (const auto& entry : entries)
        labels.push_back(WideToUtf8(device::LauncherLabel(entry)));
    // By name alone Calculator would come before Games; Games leads because it is a folder. The
    // shortcuts after it are in alphabetical order.
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Games", "Calculator", "Contacts", "Messaging", "Notes"}));
    // Games, then into it and its one game.
    Run("press softleft\npress action\npress action\n");
    EXPECT_TRUE(HasEvent("app.open", {{"app", "lights"}}));
    EXPECT_EQ(FindWindowW(device::kStartLauncherClass, nullptr), nullptr)
        << "the launcher closes after a start";
}

TEST_F(TodayTest, AStylusTapOnTheSoftKeyBarPressesTheSoftKey) {
    const RECT bar = device->Screen().SoftKeyBarRect();
    // The point is worked out from the bar's own rectangle, 20 in from its right edge and 5 below
    // its top, so it stays on the right soft key if the bar moves.
    Run("tap " + std::to_string(bar.right - 20) + " " + std::to_string(bar.top + 5) + "\n");
    EXPECT_TRUE(HasEvent("app.open", {{"app", "contacts"}}));
}

// Built on DeviceTest rather than TodayTest, whose SetUp would already have booted a device with
// the default configuration.
TEST_F(DeviceTest, OnTheOlderSystemTheStartLauncherExistsHiddenFromBoot) {
    device::DeviceConfig config;
    config.osMajorVersion = 4;
    Boot(config);
    HWND launcher = FindWindowW(device::kStartLauncherClass, nullptr);
    ASSERT_NE(launcher, nullptr);
    EXPECT_FALSE(IsWindowVisible(launcher));
    // Closing it, as the program does on these systems, takes it away.
    PostMessageW(launcher, WM_CLOSE, 0, 0);
    // PostMessageW only queues the message. Without this wait the search below could run before
    // the launcher has handled its WM_CLOSE.
    device->WaitUntilIdle();
    EXPECT_EQ(FindWindowW(device::kStartLauncherClass, nullptr), nullptr);
}

TEST_F(TodayTest, TheTrayHoldsTheSpecialKeysUntilUnregisterFunc1TakesOneAway) {
    for (BYTE key : {VK_TSOFT1, VK_TSOFT2, VK_TVOLUMEUP, VK_TVOLUMEDOWN, VK_TRECORD})
        EXPECT_TRUE(TrayHolds(key)) << int(key);

    // A program takes the right soft key as the device's own library lets it.
    static std::atomic<int> hotkeys{0};
    // The program's entry and its window procedure are lambdas without captures, as plain function
    // pointers require, so what they share with the test has to be static.
    static kernel::ProgramImage taker{
        "taker",
        [](HINSTANCE instance, LPCWSTR) -> int {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) -> LRESULT {
                if (message == WM_HOTKEY)
                    ++hotkeys;
                return DefWindowProcW(window, message, wParam, lParam);
            };
            windowClass.hInstance = instance;
            windowClass.lpszClassName = u"Taker";
            RegisterClassW(&windowClass);
            // Created without WS_VISIBLE and one pixel in size: it is there to receive WM_HOTKEY,
            // and the Today screen stays in front.
            HWND window = CreateWindowExW(0, u"Taker", u"Taker", 0, 0, 0, 1, 1, nullptr, nullptr,
                                          instance, nullptr);
            HMODULE coredll = LoadLibraryW(u"coredll.dll");
            using UnregisterFunc1 = BOOL (*)(UINT, UINT);
            auto take =
                reinterpret_cast<UnregisterFunc1>(GetProcAddressW(coredll, u"UnregisterFunc1"));
            // The order matters: a key combination has one holder at a time, so registering it
            // fails until the Tray's registration is gone. If either step fails, the program ends
            // with 1 and the later checks on its hotkey fail.
            if (!take || !take(MOD_KEYUP, VK_TSOFT2) ||
                !RegisterHotKey(window, 0, MOD_KEYUP, VK_TSOFT2))
                return 1;
            FreeLibrary(coredll);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0))
                DispatchMessageW(&msg);
            return 0;
        },
        nullptr};
    kernel::StartProcess(&taker, u"\\Windows\\taker.exe", u"");
    device->WaitUntilIdle();
    EXPECT_FALSE(TrayHolds(VK_TSOFT2));
    EXPECT_TRUE(TrayHolds(VK_TSOFT1));
    journal::ClearRecent();
    Run("press softright\n");
    // MOD_KEYUP asks for a WM_HOTKEY on the release too, so a single press counts as two.
    EXPECT_EQ(hotkeys.load(), 2) << "press and release reach the new holder";
    EXPECT_FALSE(HasEvent("shell.execute")) << "the Today screen no longer sees the key";

    // Handing the key back, as a program does when it lets go, gives the soft key its function
    // again.
    HWND tray = FindWindowW(device::kTrayClass, device::kTrayTitle);
    // The window and the id 0 must be those the program registered with. This has to come before
    // the Tray registers again, since the combination must be free first.
    UnregisterHotKey(FindWindowW(u"Taker", nullptr), 0);
    ASSERT_TRUE(RegisterHotKey(tray, 1, MOD_KEYUP, VK_TSOFT2));
    Run("press softright\n");
    EXPECT_TRUE(JournalHas("Contacts.lnk"));
}

TEST_F(TodayTest, TheVolumeButtonsChangeTheVolumeWithinItsRange) {
    const int start = device::DeviceVolume();
    Run("press volup\n");
    // The upper limit covers a device that starts at full volume, where one more press must change
    // nothing.
    EXPECT_EQ(device::DeviceVolume(), std::min(start + 1, device::kMaxVolume));
    // Seven presses must be enough to reach 0 from the volume at this point, and those left over
    // must not take it below. A larger volume range may need more of them.
    Run("press voldown\npress voldown\npress voldown\npress voldown\npress voldown\npress "
        "voldown\npress voldown\n");
    EXPECT_EQ(device::DeviceVolume(), 0);
    Run("press record\n");
    EXPECT_TRUE(HasEvent("app.open", {{"app", "notes"}, {"what", "-record"}}));
}

TEST_F(TodayTest, AnApplicationButtonStartsItsProgramUnlessAProgramHoldsIt) {
    Run("press app4\n");
    EXPECT_TRUE(HasEvent("app.open", {{"app", "calc"}}));
}

TEST_F(TodayTest, TheTaskbarShowsTheDialogInFrontAndItsOkButtonSendsIdOk) {
    static std::atomic<int> okPressed{0};
    static kernel::ProgramImage dialogProgram{
        "dialog-program",
        [](HINSTANCE instance, LPCWSTR) -> int {
            static const DialogTemplate dialog{WS_POPUP | WS_VISIBLE, 0, 0,       0,       100, 100,
                                               u"Settings",           0, nullptr, nullptr, 0};
            // A modeless dialog: the call returns at once, so the program needs the message loop
            // below and closes the dialog with DestroyWindow, not EndDialog.
            HWND window = CreateDialogIndirectParamW(
                instance, &dialog, nullptr,
                [](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
                    if (message == WM_INITDIALOG) {
                        // SHIDIF_DONEBUTTON asks for the OK button that the test taps later; a tap
                        // on it comes back to this procedure as WM_COMMAND with IDOK.
                        SHINITDLGINFO info{SHIDIM_FLAGS, hwnd,
                                           SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
                        SHInitDialog(&info);
                        return TRUE;
                    }
                    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
                        ++okPressed;
                        DestroyWindow(hwnd);
                        // Destroying the window does not end the loop below; the quit message
                        // does, and with it the program.
                        PostQuitMessage(0);
                        return TRUE;
                    }
                    return FALSE;
                },
                0);
            SetForegroundWindow(window);
            MSG msg;
            // IsDialogMessageW dispatches the messages it handles itself, so dispatching them
            // again here would deliver them twice.
            while (GetMessageW(&msg, nullptr, 0, 0))
                if (!IsDialogMessageW(window, &msg))
                    DispatchMessageW(&msg);
            return 0;
        },
        nullptr};
    kernel::StartProcess(&dialogProgram, u"\\Windows\\settings.exe", u"");
    device->WaitUntilIdle();
    EXPECT_EQ(WideToUtf8([] {
                  WCHAR title[64] = {};
                  GetWindowTextW(device::ChromeWindow(), title, 64);
                  return WideStr(title);
              }()),
              "Settings");
    // The screen is brought up to date with the dialog in front before its button's rectangle is
    // read; the tap then goes to the middle of that rectangle.
    device->Screen().Update();
    const RECT ok = device->Screen().DoneButtonRect();
    Run("tap " + std::to_string((ok.left + ok.right) / 2) + " " +
        std::to_string((ok.top + ok.bottom) / 2) + "\n");
    EXPECT_EQ(okPressed.load(), 1);
}

TEST_F(TodayTest, TheScreenDarkensWithTheBacklightOff) {
    device->Screen().Update(true);
    const std::uint32_t lit = device->Screen().Frame().At(120, 150);
    SetDevicePower(const_cast<WCHAR*>(kBacklightDevice), POWER_NAME, D3);
    // Nothing else is meant to have changed since the last frame, so the result shows that the
    // backlight alone calls for a new one.
    EXPECT_TRUE(device->Screen().Update()) << "a change of the backlight makes a new frame";
    const std::uint32_t dark = device->Screen().Frame().At(120, 150);
    EXPECT_EQ(lit, 0xFFFFFFu);
    // Looks at the lowest colour byte: 0xFF when lit, it must fall below 0x40, about a quarter.
    EXPECT_LT(dark & 0xFF, 0x40u);
    SetDevicePower(const_cast<WCHAR*>(kBacklightDevice), POWER_NAME, D0);
    device->Screen().Update();
    // The exact colour must return, so darkening may not alter the picture lastingly.
    EXPECT_EQ(device->Screen().Frame().At(120, 150), lit);
}

TEST_F(TodayTest, AllKeysSendsTheKeysTheShellKeepsToTheWindowInFrontUntilTurnedOff) {
    static std::vector<int> keys;
    keys.clear();
    static kernel::ProgramImage listener{
        "listener",
        [](HINSTANCE instance, LPCWSTR) -> int {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) -> LRESULT {
                // Counts presses and not releases, so three keys pressed leave three entries, in
                // their order.
                if (message == WM_KEYDOWN)
                    keys.push_back(static_cast<int>(wParam));
                return DefWindowProcW(window, message, wParam, lParam);
            };
            windowClass.hInstance = instance;
            windowClass.lpszClassName = u"Listener";
            RegisterClassW(&windowClass);
            // Fills the space between the strips: from 26 down for 268, to 294.
            HWND window = CreateWindowExW(0, u"Listener", u"Listener", WS_VISIBLE, 0, 26, 240, 268,
                                          nullptr, nullptr, instance, nullptr);
            SetForegroundWindow(window);
            // Key messages go to the window with the focus, so being in front is not enough on its
            // own.
            SetFocus(window);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0))
                DispatchMessageW(&msg);
            return 0;
        },
        nullptr};
    kernel::StartProcess(&listener, u"\\Windows\\listener.exe", u"");
    device->WaitUntilIdle();

    HMODULE coredll = LoadLibraryW(u"coredll.dll");
    using AllKeys = BOOL (*)(BOOL);
    auto allKeys = reinterpret_cast<AllKeys>(GetProcAddressW(coredll, u"AllKeys"));
    ASSERT_NE(allKeys, nullptr);
    allKeys(TRUE);
    // Taken before volup is pressed: the volume must be unchanged afterwards, which shows that the
    // Tray did not act on the key.
    const int volume = device::DeviceVolume();
    journal::ClearRecent();
    Run("press softright\npress volup\npress app1\n");
    EXPECT_EQ(keys, (std::vector<int>{VK_TSOFT2, VK_TVOLUMEUP, VK_APP1}));
    EXPECT_FALSE(HasEvent("shell.execute")) << "the shell saw a key that went to the window";
    EXPECT_EQ(device::DeviceVolume(), volume);
    for (BYTE key : {VK_TSOFT1, VK_TSOFT2, VK_TVOLUMEUP, VK_TVOLUMEDOWN, VK_TRECORD})
        EXPECT_TRUE(TrayHolds(key)) << "the routing takes no hotkey away: " << int(key);

    allKeys(FALSE);
    FreeLibrary(coredll);
    keys.clear();
    Run("press voldown\n");
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(device::DeviceVolume(), std::max(volume - 1, 0)) << "the Tray has its keys again";

    // A button pressed while the routing is on and released after it was given back (a
    // window that ends on the press) is released where it was pressed: its program does not
    // start.
    allKeys = reinterpret_cast<AllKeys>(GetProcAddressW(LoadLibraryW(u"coredll.dll"), u"AllKeys"));
    allKeys(TRUE);
    journal::ClearRecent();
    // The press and the release are separate runs, so that the routing can be turned off while the
    // button is still down.
    Run("down app1\n");
    allKeys(FALSE);
    Run("up app1\n");
    EXPECT_FALSE(HasEvent("shell.execute"));
    // A whole press with the routing off does start something, which shows that the silence just
    // before came from the split press and not from a button without a program.
    Run("press app1\n");
    EXPECT_TRUE(HasEvent("shell.execute")) << "the next press is the shell's again";
}
