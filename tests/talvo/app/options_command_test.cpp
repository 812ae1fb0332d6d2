// The Options command of the running program: the hotkeys let go while the dialog is open, and
// after OK the settings saved, the soft keys taken over or given back and the hotkeys bound again.
#include "tests/talvo/app/running_talvo.h"

#include "platform/controls/button.h"
#include "platform/controls/list_box.h"
#include "platform/kernel/journal.h"
#include "platform/menus/menus.h"
#include "platform/window/dialog.h"
#include "talvo/res/options_dialog.h"
#include "tests/support/message_box_answerer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kOptionCommand = 40321;
constexpr UINT kOk = 40032;
constexpr UINT kCancel = 40033;
constexpr const WCHAR* kSettingsKey = u"\\software\\Osmik";
constexpr const WCHAR* kRightKey = u"\\Software\\Microsoft\\home\\keys\\113";
constexpr const WCHAR* kLeftKey = u"\\SOFTWARE\\Microsoft\\Shell\\Rai\\:MSStart";
constexpr UINT kAppButton = 0xC1;

std::string Number(const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG result =
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::to_string(value) : "<none>";
}

void WriteNumber(const WCHAR* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

class OptionsCommandTest : public RunningTalvo {
protected:
    // The Startup folder of a real device, where "Auto Run" keeps its shortcut.
    void SetUp() override {
        RunningTalvo::SetUp();
        CreateDirectoryW(u"\\Windows", nullptr);
        CreateDirectoryW(u"\\Windows\\StartUp", nullptr);
    }

    HWND StartEditor() {
        Start(u"");
        HWND main = RunningMainWindow();
        EXPECT_NE(main, nullptr);
        return main;
    }

    // Opens the Options dialog from the main window, lets edit change it while it is open, and
    // ends it with ending. Returns false when the dialog did not open.
    static bool RunOptions(HWND main, const std::function<void(HWND)>& edit, UINT ending) {
        PostMessageW(main, WM_COMMAND, kOptionCommand, 0);
        kernel::WaitForIdle();
        HWND dialog = FindWindowW(u"Dialog", u"Option");
        if (!dialog)
            return false;
        edit(dialog);
        PostMessageW(dialog, WM_COMMAND, ending, 0);
        kernel::WaitForIdle();
        EXPECT_FALSE(IsWindow(dialog));
        return true;
    }

    // Whether another window could take the button now: it can only while Talvo has let go.
    static bool ButtonIsFree() {
        HWND probe = CreateWindowExW(0, u"STATIC", u"probe", 0, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr);
        const bool free = RegisterHotKey(probe, 7, MOD_KEYUP, kAppButton) != FALSE;
        if (free)
            UnregisterHotKey(probe, 7);
        DestroyWindow(probe);
        return free;
    }
};

TEST_F(OptionsCommandTest, OkSavesEverySettingAndAppliesTheSoftKeyChoice) {
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    // A first start took the right soft key over.
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kRightKey, u"Open"),
              "\\Program Files\\Talvo\\Osmik.lnk");

    ASSERT_TRUE(RunOptions(
        main,
        [](HWND dialog) {
            CheckDlgButton(dialog, IDC_OPTIONS_PAGING, BST_CHECKED);
            SetDlgItemTextW(dialog, IDC_OPTIONS_ROWS, u"3");
            SetDlgItemTextW(dialog, IDC_OPTIONS_DELAY, u"300");
            SendDlgItemMessageW(dialog, IDC_OPTIONS_SOFT_KEYS, LB_SETCURSEL, 2, 0);
        },
        kOk));
    EXPECT_EQ(Number(u"MultiRowsEnabled"), "1");
    EXPECT_EQ(Number(u"RowsNum"), "3");
    EXPECT_EQ(Number(u"Delay"), "300");
    EXPECT_EQ(Number(u"UsingLeftKey"), "2");
    EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kLeftKey, u"1"),
              "\"\\Program Files\\Talvo\\talvo.exe\" -showmenul");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kRightKey, u"Open"),
              "\\Program Files\\Talvo\\Osmik.lnk");

    // "Use Key" cleared gives both keys back; the choice of keys changed meanwhile is kept.
    ASSERT_TRUE(RunOptions(
        main,
        [](HWND dialog) {
            CheckDlgButton(dialog, IDC_OPTIONS_USE_KEY, BST_UNCHECKED);
            SendDlgItemMessageW(dialog, IDC_OPTIONS_SOFT_KEYS, LB_SETCURSEL, 1, 0);
        },
        kOk));
    EXPECT_EQ(Number(u"AutoRegister"), "0");
    EXPECT_EQ(Number(u"UsingLeftKey"), "1");
    EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kLeftKey, u"1"),
              "appman.exe -s BootApps :MSStart tpcutil.dll AMStart");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kRightKey, u"Open"), "<none>");

    // Set again with the left soft key chosen: only the left one is taken.
    ASSERT_TRUE(RunOptions(
        main, [](HWND dialog) { CheckDlgButton(dialog, IDC_OPTIONS_USE_KEY, BST_CHECKED); }, kOk));
    EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kLeftKey, u"1"),
              "\"\\Program Files\\Talvo\\talvo.exe\" -showmenul");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kRightKey, u"Open"), "<none>");
}

TEST_F(OptionsCommandTest, CancelAndARefusalChangeNothingSaved) {
    WriteNumber(u"Delay", 700);
    WriteNumber(u"RowsNum", 6);
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    const std::string delay = "700";
    const std::string rows = "6";
    ASSERT_TRUE(RunOptions(
        main,
        [](HWND dialog) {
            SetDlgItemTextW(dialog, IDC_OPTIONS_ROWS, u"4");
            SetDlgItemTextW(dialog, IDC_OPTIONS_DELAY, u"49");
            // OK is refused: the dialog stays.
            SendMessageW(dialog, WM_COMMAND, kOk, 0);
            EXPECT_TRUE(IsWindowVisible(dialog));
        },
        kCancel));
    EXPECT_EQ(Number(u"Delay"), delay);
    EXPECT_EQ(Number(u"RowsNum"), rows);
    // Nothing the dialog saw stays in the record either: the next OK saves what was there.
    ASSERT_TRUE(RunOptions(
        main, [](HWND) {}, kOk));
    EXPECT_EQ(Number(u"Delay"), delay);
    EXPECT_EQ(Number(u"RowsNum"), rows);
}

TEST_F(OptionsCommandTest, TheHotkeysAreLetGoWhileTheDialogIsOpen) {
    WriteNumber(u"Enabled", 1);
    WriteNumber(u"Key", kAppButton);
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(ButtonIsFree()) << "the program holds its button";
    for (UINT ending : {kCancel, kOk}) {
        bool freeWhileOpen = false;
        ASSERT_TRUE(RunOptions(
            main, [&](HWND) { freeWhileOpen = ButtonIsFree(); }, ending));
        EXPECT_TRUE(freeWhileOpen) << ending;
        EXPECT_FALSE(ButtonIsFree()) << ending;
    }
    // A key captured and bound in the dialog is the program's once it is accepted.
    ASSERT_TRUE(RunOptions(
        main,
        [](HWND dialog) {
            CheckDlgButton(dialog, IDC_OPTIONS_LEFT_HOTKEY_ON, BST_CHECKED);
            SetDlgItemTextW(dialog, IDC_OPTIONS_LEFT_KEY, u"194");
        },
        kOk));
    EXPECT_EQ(Number(u"Enabled2"), "1");
    EXPECT_EQ(Number(u"Key2"), "194");
    HWND probe =
        CreateWindowExW(0, u"STATIC", u"probe", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(RegisterHotKey(probe, 8, MOD_KEYUP, 0xC2));
    DestroyWindow(probe);

    // The new button opens its menu when held past the delay, and not before.
    ASSERT_TRUE(RunOptions(
        main, [](HWND dialog) { SetDlgItemTextW(dialog, IDC_OPTIONS_DELAY, u"400"); }, kOk));
    ShowWindow(main, SW_HIDE);
    const auto hold = [](DWORD ms) {
        keybd_event(0xC2, 0, 0, 0);
        Sleep(ms);
        keybd_event(0xC2, 0, KEYEVENTF_KEYUP, 0);
        kernel::WaitForIdle();
    };
    hold(100);
    EXPECT_TRUE(menus::OpenMenus().empty());
    hold(600);
    EXPECT_EQ(menus::OpenMenus().size(), 1u);
    keybd_event(VK_ESCAPE, 0, 0, 0);
    keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
    kernel::WaitForIdle();
}

// A file that cannot be replaced, as on a full store: a folder holding a file where it would go.
void Block(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in the way");
}

TEST_F(OptionsCommandTest, ASaveThatFailsIsToldAndTheOtherOptionsApplyAllTheSame) {
    const struct {
        const char* name;
        const char* blocked; // in the device folder
        int checkBox;
        UINT checked;
        const WCHAR* delay;
        std::vector<std::string> notices;
    } cases[] = {
        {"Auto Run ticked, its shortcut not written",
         "fs/Windows/StartUp/Osmik.lnk",
         IDC_OPTIONS_AUTO_RUN,
         BST_CHECKED,
         u"300",
         {"Auto Run could not be changed: the start-up shortcut could not be written or "
          "removed. The storage may be full or read-only."}},
        {"Use Key cleared, the registry not saved",
         "registry.reg",
         IDC_OPTIONS_USE_KEY,
         BST_UNCHECKED,
         u"400",
         {"The options could not be saved: the storage may be full or read-only. They apply "
          "now, but may be lost when the device restarts."}},
    };
    HWND main = StartEditor();
    ASSERT_NE(main, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Block(folder.Path() / c.blocked);
        journal::ClearRecent();
        testing_support::MessageBoxAnswerer answerer;
        PostMessageW(main, WM_COMMAND, kOptionCommand, 0);
        kernel::WaitForIdle();
        HWND dialog = FindWindowW(u"Dialog", u"Option");
        ASSERT_NE(dialog, nullptr);
        CheckDlgButton(dialog, c.checkBox, c.checked);
        SetDlgItemTextW(dialog, IDC_OPTIONS_DELAY, c.delay);
        PostMessageW(dialog, WM_COMMAND, kOk, 0);
        // The notice holds the command up until the answerer closes it; the command is over once
        // the dialog is gone and every notice was shown and closed (the notice comes a moment
        // after the dialog closes, so neither alone says the command ended).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               (IsWindow(dialog) || FindWindowW(u"MessageBox", nullptr) ||
                testing_support::ShownMessageBoxTexts().size() < c.notices.size())) {
            kernel::WaitForIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        kernel::WaitForIdle();
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(testing_support::ShownMessageBoxTexts(), c.notices);
        // What was accepted is in the registry, in its file or at least in memory.
        EXPECT_EQ(Number(u"Delay"), WideToUtf8(c.delay));
        std::filesystem::remove_all(folder.Path() / c.blocked);
    }
}

} // namespace
