// The Options dialog: what it shows of the settings record and the files beside the program,
// what OK stores, the checks that keep it open with the record untouched, the start-up
// shortcut, and its layout on both screens.
#include "talvo/skin/options_dialog.h"

#include "tests/talvo/menu/editor_dialog_fixture.h"

#include "platform/controls/button.h"
#include "platform/controls/list_box.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"
#include "talvo/base/settings.h"
#include "talvo/res/options_dialog.h"

#include <string>
#include <vector>

namespace {

using dialog_test::EditorDialogTest;

constexpr int kOk = 0;     // the left soft key
constexpr int kCancel = 1; // the right one

constexpr const WCHAR* kShortcut = u"\\Windows\\StartUp\\Osmik.lnk";

// Every field of the record, so that a test can say the record did not change at all.
std::string Fields(const Settings& s) {
    return std::to_string(s.Enabled) + " " + std::to_string(s.Enabled2) + " " +
           std::to_string(s.MultiRowsEnabled) + " " + std::to_string(s.Key) + " " +
           std::to_string(s.Key2) + " " + std::to_string(s.Delay) + " " +
           std::to_string(s.RowsNum) + " " + std::to_string(s.AutoRegister) + " " +
           std::to_string(s.OwnerDrawEnabled) + " " + std::to_string(s.OwnerDrawEnabled2) + " " +
           std::to_string(s.UsingLeftKey) + " [" + WideToUtf8(s.SkinName.Text()) + "] [" +
           WideToUtf8(s.SkinName2.Text()) + "]";
}

class OptionsDialogTest : public EditorDialogTest {
protected:
    void SetUp() override {
        EditorDialogTest::SetUp();
        CreateDirectoryW(u"\\Windows", nullptr);
        CreateDirectoryW(u"\\Windows\\StartUp", nullptr);
        settings = std::make_unique<Settings>(owner);
        settings->Delay = 1000;
        settings->RowsNum = 10;
        settings->AutoRegister = 1;
    }

    INT_PTR Run() {
        OptionsDialog dialog;
        return Scripted([&] { return dialog.Run(owner, settings.get()); });
    }

    void AddSkins(std::initializer_list<const char*> names) const {
        for (const char* name : names)
            WriteMenu(std::string("skins/") + name, "[skin]\n");
    }

    static void ThenCheck(int id, bool on) {
        Then([id, on] { CheckDlgButton(Open(), id, on ? BST_CHECKED : BST_UNCHECKED); });
    }
    static void ThenSelect(int list, int row) {
        Then([list, row] { SendMessageW(Control(list), LB_SETCURSEL, row, 0); });
    }
    static void ThenReplace(int id, WideStr text) {
        ThenClear(id);
        ThenType(std::move(text));
    }

    static bool Checked(int id) { return IsDlgButtonChecked(Open(), id) == BST_CHECKED; }
    static std::vector<std::string> Rows(int list) {
        std::vector<std::string> rows;
        const LRESULT count = SendMessageW(Control(list), LB_GETCOUNT, 0, 0);
        for (LRESULT row = 0; row < count; ++row) {
            WCHAR text[kPathSize] = {0};
            SendMessageW(Control(list), LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
            rows.push_back(WideToUtf8(text));
        }
        return rows;
    }
    static LRESULT Selected(int list) { return SendMessageW(Control(list), LB_GETCURSEL, 0, 0); }
    static HWND Focused() { return GetFocus(); }

    static std::string ShortcutTarget() {
        WCHAR target[kPathSize] = {0};
        if (!SHGetShortcutTarget(kShortcut, target, kPathSize))
            return "(none)";
        return WideToUtf8(target);
    }

    std::unique_ptr<Settings> settings;
};

TEST_F(OptionsDialogTest, ShowsTheRecordAndTheShortcut) {
    settings->Enabled = 1;
    settings->Key = 0xC1;
    settings->Key2 = 0;
    settings->Delay = 750;
    settings->RowsNum = 7;
    settings->MultiRowsEnabled = 1;
    settings->OwnerDrawEnabled = 0;
    settings->OwnerDrawEnabled2 = 1;
    settings->UsingLeftKey = 2;
    WCHAR target[] = u"\"x\" -startup";
    WCHAR path[kPathSize];
    WideCopy(path, kPathSize, kShortcut);
    ASSERT_TRUE(SHCreateShortcut(path, target));
    Then([] {
        EXPECT_TRUE(Checked(IDC_OPTIONS_AUTO_RUN));
        EXPECT_TRUE(Checked(IDC_OPTIONS_USE_KEY));
        EXPECT_TRUE(Checked(IDC_OPTIONS_PAGING));
        EXPECT_FALSE(Checked(IDC_OPTIONS_RIGHT_SKIN_ON));
        EXPECT_TRUE(Checked(IDC_OPTIONS_LEFT_SKIN_ON));
        EXPECT_TRUE(Checked(IDC_OPTIONS_RIGHT_HOTKEY_ON));
        EXPECT_FALSE(Checked(IDC_OPTIONS_LEFT_HOTKEY_ON));
        EXPECT_EQ(
            Rows(IDC_OPTIONS_SOFT_KEYS),
            (std::vector<std::string>{"Right Soft Key", "Left Soft Key", "Left & Right Soft Key"}));
        EXPECT_EQ(Selected(IDC_OPTIONS_SOFT_KEYS), 2);
        EXPECT_EQ(BoxText(IDC_OPTIONS_RIGHT_KEY), "193");
        EXPECT_EQ(BoxText(IDC_OPTIONS_LEFT_KEY), "") << "a key code 0 shows as nothing";
        EXPECT_EQ(BoxText(IDC_OPTIONS_DELAY), "750");
        EXPECT_EQ(BoxText(IDC_OPTIONS_ROWS), "7");
        EXPECT_EQ(Title(), "Option");
    });
    // The delay box takes four digits at most.
    ThenReplace(IDC_OPTIONS_DELAY, u"123456");
    Then([] { EXPECT_EQ(BoxText(IDC_OPTIONS_DELAY), "1234"); });
    ThenSoftKey(kCancel);
    const std::string before = Fields(*settings);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Fields(*settings), before);

    // Without the shortcut, or with a folder of its name, "Auto Run" is clear.
    ASSERT_TRUE(DeleteFileW(kShortcut));
    for (bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere ? "a folder" : "no file");
        if (folderThere) {
            ASSERT_TRUE(CreateDirectoryW(kShortcut, nullptr));
        }
        Then([] { EXPECT_FALSE(Checked(IDC_OPTIONS_AUTO_RUN)); });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Run(), 2);
    }
}

TEST_F(OptionsDialogTest, SkinListsHoldDefaultAndEveryTitleAndOpenOnTheStoredSkin) {
    AddSkins({"Blue.cfg", "Green.cfg", "My.Blue.cfg", "notes.txt"});
    const std::vector<std::string> rows = {"Default", "Blue", "Green", "My.Blue"};
    const struct {
        const char* name;
        const WCHAR* stored;
        LRESULT row;
    } cases[] = {
        {"no skin", u"", 0},
        {"a listed skin", u"\\Program Files\\Talvo\\skins\\Green.cfg", 2},
        {"a title with a dot", u"\\Program Files\\Talvo\\skins\\My.Blue.cfg", 3},
        {"a prefix of a title", u"\\Storage Card\\Gre.cfg", 2},
        {"a title no longer listed", u"\\Program Files\\Talvo\\skins\\Red.cfg", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings->SkinName.Assign(c.stored);
        settings->SkinName2.Assign(u"\\Program Files\\Talvo\\skins\\Blue.cfg");
        Then([&] {
            EXPECT_EQ(Rows(IDC_OPTIONS_RIGHT_SKIN), rows);
            EXPECT_EQ(Rows(IDC_OPTIONS_LEFT_SKIN), rows);
            EXPECT_EQ(Selected(IDC_OPTIONS_RIGHT_SKIN), c.row);
            EXPECT_EQ(Selected(IDC_OPTIONS_LEFT_SKIN), 1);
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Run(), 2);
    }
}

TEST_F(OptionsDialogTest, OkStoresEveryControl) {
    AddSkins({"Blue.cfg", "Green.cfg"});
    settings->SkinName2.Assign(u"\\Program Files\\Talvo\\skins\\Blue.cfg");
    ThenCheck(IDC_OPTIONS_USE_KEY, false);
    ThenSelect(IDC_OPTIONS_SOFT_KEYS, 1);
    ThenCheck(IDC_OPTIONS_PAGING, true);
    ThenReplace(IDC_OPTIONS_ROWS, u"20");
    ThenReplace(IDC_OPTIONS_DELAY, u"5000");
    ThenCheck(IDC_OPTIONS_RIGHT_SKIN_ON, true);
    ThenCheck(IDC_OPTIONS_LEFT_SKIN_ON, false);
    ThenSelect(IDC_OPTIONS_RIGHT_SKIN, 2);
    ThenSelect(IDC_OPTIONS_LEFT_SKIN, 0);
    ThenCheck(IDC_OPTIONS_LEFT_HOTKEY_ON, true);
    Then([] { SetDlgItemTextW(Open(), IDC_OPTIONS_LEFT_KEY, u"118"); });
    ThenSoftKey(kOk);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Fields(*settings),
              "0 1 1 0 118 5000 20 0 1 0 1 [\\Program Files\\Talvo\\skins\\Green.cfg] []");

    // The Done button accepts as OK does; an empty delay reads as 0.
    ThenClear(IDC_OPTIONS_DELAY);
    ThenReplace(IDC_OPTIONS_ROWS, u"2");
    ThenDone();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(settings->Delay, 0u);
    EXPECT_EQ(settings->RowsNum, 2);
}

TEST_F(OptionsDialogTest, ARefusedCheckKeepsTheDialogOpenAndTheRecordAsItWas) {
    const struct {
        const char* name;
        int box;       // the box the check puts the focus on
        WideStr delay; // typed into the delay box
        WideStr rows;  // typed into the rows box
        int hotkeyOn;  // a "Hotkey" box ticked, or 0
        bool message;  // the rows notice is shown
        const char* rowsAfter;
    } cases[] = {
        {"delay 49", IDC_OPTIONS_DELAY, u"49", u"5", 0, false, "5"},
        {"delay 5001", IDC_OPTIONS_DELAY, u"5001", u"5", 0, false, "5"},
        {"rows 1", IDC_OPTIONS_ROWS, u"300", u"1", 0, true, ""},
        {"rows 21", IDC_OPTIONS_ROWS, u"300", u"21", 0, true, ""},
        {"rows empty", IDC_OPTIONS_ROWS, u"300", u"", 0, true, ""},
        {"right hotkey without a key", IDC_OPTIONS_RIGHT_KEY, u"300", u"5",
         IDC_OPTIONS_RIGHT_HOTKEY_ON, false, "5"},
        {"left hotkey without a key", IDC_OPTIONS_LEFT_KEY, u"300", u"5",
         IDC_OPTIONS_LEFT_HOTKEY_ON, false, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Fields(*settings);
        // Every other control is changed too, so that a value stored before the check fails
        // would show in the record.
        ThenSelect(IDC_OPTIONS_SOFT_KEYS, 2);
        ThenCheck(IDC_OPTIONS_PAGING, true);
        ThenCheck(IDC_OPTIONS_USE_KEY, false);
        ThenReplace(IDC_OPTIONS_DELAY, c.delay);
        ThenReplace(IDC_OPTIONS_ROWS, c.rows);
        if (c.hotkeyOn)
            ThenCheck(c.hotkeyOn, true);
        ThenSoftKey(kOk);
        // The rows notice waits for its answer; no other refusal shows one.
        Then([&] {
            HWND box = FindWindowW(u"MessageBox", nullptr);
            if (!c.message) {
                EXPECT_EQ(box, nullptr);
                return;
            }
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(TextOf(box), "Warning");
            EXPECT_EQ(BoxText(IDC_OPTIONS_ROWS), "") << "emptied before the notice";
            PostMessageW(box, WM_CLOSE, 0, 0);
        });
        Then([&] {
            ASSERT_NE(Open(), nullptr) << "the dialog closed";
            EXPECT_EQ(Focused(), Control(c.box));
            EXPECT_EQ(BoxText(IDC_OPTIONS_ROWS), c.rowsAfter);
            EXPECT_EQ(Fields(*settings), before);
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Run(), 2);
        EXPECT_EQ(Fields(*settings), before) << "Cancel after the refusal";
        EXPECT_FALSE(PathExists(kShortcut, false)) << "a refusal makes no shortcut";
    }
}

TEST_F(OptionsDialogTest, AutoRunMakesTheShortcutAnewOrRemovesIt) {
    // Ticked on a shortcut that already exists: it is written again with the program's target.
    WCHAR path[kPathSize];
    WideCopy(path, kPathSize, kShortcut);
    WCHAR old[] = u"\\Windows\\old.exe";
    ASSERT_TRUE(SHCreateShortcut(path, old));
    Then([] { EXPECT_TRUE(Checked(IDC_OPTIONS_AUTO_RUN)); });
    ThenSoftKey(kOk);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ShortcutTarget(), "\"\\Program Files\\Talvo\\talvo.exe\" -startup");

    ThenCheck(IDC_OPTIONS_AUTO_RUN, false);
    ThenSoftKey(kOk);
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(PathExists(kShortcut, false));

    // Cancel leaves the file alone, whatever the box shows.
    ThenCheck(IDC_OPTIONS_AUTO_RUN, true);
    ThenSoftKey(kCancel);
    EXPECT_EQ(Run(), 2);
    EXPECT_FALSE(PathExists(kShortcut, false));

    ThenCheck(IDC_OPTIONS_AUTO_RUN, true);
    ThenSoftKey(kOk);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ShortcutTarget(), "\"\\Program Files\\Talvo\\talvo.exe\" -startup");
}

TEST_F(OptionsDialogTest, EachCaptureButtonWritesTheKeyIntoItsOwnBox) {
    settings->Key2 = 0x75;
    const struct {
        int button;
        int box;
        int other;
        BYTE key;
        const char* code;
        const char* otherCode;
    } cases[] = {
        {IDC_OPTIONS_RIGHT_CAPTURE, IDC_OPTIONS_RIGHT_KEY, IDC_OPTIONS_LEFT_KEY, 0xC1, "193",
         "117"},
        {IDC_OPTIONS_LEFT_CAPTURE, IDC_OPTIONS_LEFT_KEY, IDC_OPTIONS_RIGHT_KEY, 0xC3, "195", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Then([&] {
            PostMessageW(Open(), WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(Control(c.button)));
        });
        ThenPress(c.key);
        Then([&] {
            EXPECT_EQ(BoxText(c.box), c.code);
            EXPECT_EQ(BoxText(c.other), c.otherCode);
            // Capturing binds nothing by itself: the "Hotkey" boxes stay as they were.
            EXPECT_FALSE(Checked(IDC_OPTIONS_RIGHT_HOTKEY_ON));
            EXPECT_FALSE(Checked(IDC_OPTIONS_LEFT_HOTKEY_ON));
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Run(), 2);
        EXPECT_EQ(settings->Key, 0u) << "Cancel keeps the captured key out of the record";
    }
}

TEST_F(OptionsDialogTest, GroupsAndListsReachTheRightEdgeOnBothScreens) {
    AddSkins({"Blue.cfg", "Green.cfg"});
    settings->SkinName.Assign(u"\\Program Files\\Talvo\\skins\\Blue.cfg");
    const struct { int width, height, dpi; } screens[] = {{240, 320, 96}, {480, 640, 192}};
    for (const auto& screen : screens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        SCOPED_TRACE(size);
        Screen(screen.width, screen.height, screen.dpi);
        Then([&] {
            const int width = ClientWidth() - GetSystemMetrics(SM_CXVSCROLL);
            for (int id : {IDC_OPTIONS_RIGHT_GROUP, IDC_OPTIONS_LEFT_GROUP})
                EXPECT_EQ(RectOf(Control(id)).right, width - px(2)) << id;
            const int lists[][2] = {{IDC_OPTIONS_SOFT_KEYS, IDC_OPTIONS_SOFT_KEY_SPIN},
                                    {IDC_OPTIONS_RIGHT_SKIN, IDC_OPTIONS_RIGHT_SKIN_SPIN},
                                    {IDC_OPTIONS_LEFT_SKIN, IDC_OPTIONS_LEFT_SKIN_SPIN}};
            for (const auto& pair : lists) {
                // The spinner sits on the list's right edge, which ends at width - 4.
                const RECT list = RectOf(Control(pair[0]));
                const RECT spinner = RectOf(Control(pair[1]));
                // The spinner covers the list's border line, so the two may overlap by one
                // pixel.
                EXPECT_NEAR(spinner.right, width - px(4), 1) << pair[0];
                EXPECT_GE(list.right, spinner.left) << pair[0];
                EXPECT_LE(list.right, spinner.left + 1) << pair[0];
                EXPECT_EQ(list.top, spinner.top) << pair[0];
            }
            // Every control lies inside the dialog.
            RECT client{};
            GetClientRect(Open(), &client);
            for (HWND child = GetWindow(Open(), GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                const RECT rect = RectOf(child);
                EXPECT_LE(rect.bottom, client.bottom) << GetDlgCtrlID(child);
                EXPECT_LE(rect.right, client.right) << GetDlgCtrlID(child);
            }
            Shot("options_" + size + ".png");
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Run(), 2);
    }
}

} // namespace
