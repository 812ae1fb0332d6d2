// Carrying out chosen entries: the dispatch by path, the built-in commands and their effects on
// the device, and copy, paste and shift mode in the focused box of another program.
#include "talvo/menu/execute_item.h"

#include "platform/controls/clipboard.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/shell/power.h"
#include "talvo/menu/menu_item.h"
#include "talvo/menu/menu_tree.h"
#include "tests/support/journal_reader.h"
#include "tests/talvo/menu/main_dialog_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace menu_test;

// Another program of the device: a window whose edit box has the focus (none with the command
// line "-nofocus"), brought to the front when it starts.
constexpr const WCHAR* kMemoClass = u"MemoTest";
constexpr int kMemoEditId = 100;

LRESULT MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        HWND edit = CreateWindowExW(
            0, WC_EDITW, u"Hello world", WS_CHILD | WS_VISIBLE, 4, 4, 200, 24, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMemoEditId)), nullptr, nullptr);
        SetFocus(edit);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int MemoEntry(HINSTANCE, LPCWSTR commandLine) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &MemoProc;
    windowClass.lpszClassName = kMemoClass;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, kMemoClass, u"Memo", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                  nullptr, nullptr, nullptr);
    if (commandLine && WideCompare(commandLine, u"-nofocus") == 0)
        SetFocus(nullptr);
    SetForegroundWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

const kernel::ProgramImage kMemoImage{"memo-test", &MemoEntry, nullptr};

std::string TextOf(HWND window) {
    WCHAR text[128] = {0};
    GetWindowTextW(window, text, 128);
    return WideToUtf8(text);
}

std::string Clipboard() {
    const auto text = controls::GetClipboardText();
    return text ? WideToUtf8(*text) : "<empty>";
}

class ExecuteItemTest : public MainDialogFixture {
protected:
    void SetUp() override {
        MainDialogFixture::SetUp();
        executor = std::make_unique<MenuTree>(dialog, std::make_unique<MemoryMenuNodes>());
    }
    void TearDown() override {
        if (memo && IsWindow(memo))
            PostMessageW(memo, WM_CLOSE, 0, 0);
        Pump();
        executor->SetShiftMode(false);
        executor.reset();
        MainDialogFixture::TearDown();
    }

    // Starts the other program and waits until it is in front.
    void StartMemo(const WCHAR* commandLine = u"") {
        memoProcess = kernel::StartProcess(&kMemoImage, u"\\Windows\\memo.exe", commandLine);
        Pump();
        memo = FindWindowW(kMemoClass, nullptr);
        ASSERT_NE(memo, nullptr);
        ASSERT_EQ(GetForegroundWindow(), memo);
        edit = GetDlgItem(memo, kMemoEditId);
    }

    // Carries an entry out as the main dialog's tree does.
    void Run(const WCHAR* path, const WCHAR* parameter = u"") {
        MenuItem item(u"Entry", path, parameter, MenuItemKind::Command);
        executor->ExecuteItem(&item);
        Pump();
    }

    // The journal's effects of an entry in order, each event without its time.
    static testing_support::JournalEvents Effects() {
        testing_support::JournalEvents effects;
        for (testing_support::JournalEvent& event :
             testing_support::ParseJournal(journal::Recent()))
            for (const char* name : {"exitwindows", "shell.execute", "power.set", "beep"})
                if (testing_support::TextField(event, "event") == name) {
                    event.erase("t");
                    effects.push_back(std::move(event));
                    break;
                }
        return effects;
    }

    std::unique_ptr<MenuTree> executor;
    std::shared_ptr<kernel::Process> memoProcess;
    HWND memo = nullptr;
    HWND edit = nullptr;
};

// The events an entry's effects write, as the device spells their fields.
testing_support::JournalEvent ExitEvent(int flags) {
    return {{"event", "exitwindows"}, {"flags", flags}};
}
testing_support::JournalEvent OpenedEvent(const char* file, const char* params) {
    return {
        {"event", "shell.execute"}, {"file", file}, {"params", params}, {"dir", "\\"}, {"show", 5}};
}
testing_support::JournalEvent BacklightEvent(int state) {
    return {{"event", "power.set"}, {"device", "BKL1:"}, {"state", state}};
}
testing_support::JournalEvent BeepEvent() {
    return {{"event", "beep"}, {"type", 0}};
}

TEST_F(ExecuteItemTest, ThePathChoosesWhatHappens) {
    // A batch file of one beep, as the batch editor writes it.
    const std::string batch("\xFF\xFE"
                            "b\0\r\0\n\0",
                            8);
    folder.WriteFile("fs/My Documents/Script.btr", batch);
    const struct {
        const WCHAR* path;
        const WCHAR* parameter;
        testing_support::JournalEvents effects;
    } cases[] = {
        {u"|\x01", u"", {ExitEvent(8)}},
        {u"|\x02", u"", {ExitEvent(2)}},
        {u"|\x03", u"", {OpenedEvent("tmail", R"(-service "SMS" -to "")")}},
        {u"|\x04", u"", {BacklightEvent(3)}},
        // Only the unit after "|" counts, and only as a code, never as a digit.
        {u"|\x02junk", u"", {ExitEvent(2)}},
        {u"|4", u"", {}},
        {u"|", u"", {}},
        {u"|\x08", u"", {}},
        // A batch file runs without the parameter; a name that only looks like one is opened.
        {u"\\My Documents\\Script.BTR", u"-ignored", {BeepEvent()}},
        {u"x.btr ", u"", {OpenedEvent("x.btr ", "")}},
        {u"\\Windows\\calc.exe", u"-m 2", {OpenedEvent("\\Windows\\calc.exe", "-m 2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        journal::ClearRecent();
        Run(c.path, c.parameter);
        EXPECT_EQ(Effects(), c.effects);
    }
    executor->ExecuteItem(nullptr);
}

TEST_F(ExecuteItemTest, SwitchingTheBacklightTwiceRestoresItsState) {
    PVOID backlight = const_cast<WCHAR*>(kBacklightDevice);
    for (CEDEVICE_POWER_STATE before : {D0, D2, D4}) {
        SCOPED_TRACE(static_cast<int>(before));
        SetDevicePower(backlight, POWER_NAME, before);
        journal::ClearRecent();
        Run(u"|\x04");
        EXPECT_EQ(shell::BacklightPowerState(), D3);
        EXPECT_EQ(SavedBacklightState(), static_cast<DWORD>(before));
        Run(u"|\x04");
        EXPECT_EQ(shell::BacklightPowerState(), before);
        EXPECT_EQ(Effects(), (testing_support::JournalEvents{
                                 BacklightEvent(3), BacklightEvent(static_cast<int>(before))}));
    }
    // Off before the program ever switched it: on again at full power.
    SetDevicePower(backlight, POWER_NAME, D3);
    SavedBacklightState() = D0;
    ToggleBacklight();
    EXPECT_EQ(shell::BacklightPowerState(), D0);
}

TEST_F(ExecuteItemTest, CopyTakesTheWholeTextOfTheFocusedBoxOfTheProgramInFront) {
    StartMemo();
    const LONG_PTR procedure = GetWindowLongW(memo, GWL_WNDPROC);
    EXPECT_EQ(GetFocusedControl(), edit);
    controls::ClearClipboard();
    Run(u"|\x05");
    EXPECT_EQ(Clipboard(), "Hello world");
    EXPECT_TRUE(Effects().empty());
    // The probe was there for the one message only.
    EXPECT_EQ(GetWindowLongW(memo, GWL_WNDPROC), procedure);

    controls::SetClipboardText(u"Goodbye");
    SendMessageW(edit, EM_SETSEL, 0, 5);
    Run(u"|\x06");
    EXPECT_EQ(TextOf(edit), "Goodbye world");
    EXPECT_EQ(GetWindowLongW(memo, GWL_WNDPROC), procedure);
}

TEST_F(ExecuteItemTest, WithoutAFocusedBoxCopyBeepsAndPasteDoesNothing) {
    StartMemo(u"-nofocus");
    EXPECT_EQ(GetFocusedControl(), nullptr);
    controls::SetClipboardText(u"kept");
    Run(u"|\x05");
    EXPECT_EQ(Effects(), testing_support::JournalEvents{BeepEvent()});
    journal::ClearRecent();
    Run(u"|\x06");
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(Clipboard(), "kept");
    EXPECT_EQ(TextOf(edit), "Hello world");
}

TEST_F(ExecuteItemTest, ShiftThenArrowsThenCopyCopiesTheSelection) {
    StartMemo();
    SendMessageW(edit, EM_SETSEL, 0, 0);
    Run(u"|\x07");
    EXPECT_TRUE(IsShiftModeOn());
    EXPECT_EQ(HotkeysOf(dialog), (std::vector<std::string>{"1001:37", "1002:39"}));
    SetForegroundWindow(memo);
    for (int i = 0; i < 3; ++i) {
        Press(VK_RIGHT);
        Pump();
    }
    // The arrows reached the box with Shift held, so they selected instead of moving.
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);

    controls::ClearClipboard();
    Run(u"|\x05");
    EXPECT_EQ(Clipboard(), "Hel");
    EXPECT_FALSE(IsShiftModeOn());
    EXPECT_TRUE(HotkeysOf(dialog).empty());

    // Shift twice: off again, and Copy takes the whole text.
    Run(u"|\x07");
    Run(u"|\x07");
    EXPECT_FALSE(IsShiftModeOn());
    EXPECT_TRUE(HotkeysOf(dialog).empty());
    Run(u"|\x05");
    EXPECT_EQ(Clipboard(), "Hello world");
}

TEST_F(ExecuteItemTest, CopyChosenFromAMenuOverTheProgramTakesItsText) {
    StartMemo();
    MenuTree tree(dialog, std::make_unique<MemoryMenuNodes>());
    HTREEITEM root = tree.nodes->InsertNode(nullptr, TVI_LAST, u"Talvo", kImageApplication,
                                            new MenuItem(u"Talvo", u"", u"", MenuItemKind::Popup));
    tree.roots[0] = root;
    tree.nodes->InsertNode(root, TVI_LAST, u"Copy", kIconCopy,
                           new MenuItem(u"Copy", u"|\x05", u"", MenuItemKind::Command));
    tree.BuildMenu(MenuIndex::Right);
    controls::ClearClipboard();
    ThenPress({VK_DOWN, VK_RETURN});
    tree.ExecuteItem(tree.TrackMenu(MenuIndex::Right, dialog));
    Pump();
    EXPECT_EQ(Clipboard(), "Hello world");
    EXPECT_EQ(GetForegroundWindow(), memo);
}

TEST_F(ExecuteItemTest, ShiftModeStaysOffWhenAnArrowCannotBeTaken) {
    StartMemo();
    ASSERT_TRUE(RegisterHotKey(memo, 7, MOD_KEYUP, VK_RIGHT));
    Run(u"|\x07");
    EXPECT_FALSE(IsShiftModeOn());
    EXPECT_TRUE(HotkeysOf(dialog).empty());
    // So Copy still copies everything.
    Run(u"|\x05");
    EXPECT_EQ(Clipboard(), "Hello world");
    UnregisterHotKey(memo, 7);
}

} // namespace
