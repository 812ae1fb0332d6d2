// The dialog manager's focus: where it puts the focus, and the whole-text selection it makes in a
// control that takes one (DLGC_HASSETSEL) whenever it is the dialog manager that gives the focus.
#include "platform/controls/edit.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dialog_focus {
namespace {

using Lines = std::vector<std::string>;

// The dialogs' controls: plain windows, which the fixture hears and answers for.
constexpr const WCHAR* kItemClass = u"DialogFocusItem";
constexpr int kLabel = 100;     // answers DLGC_STATIC
constexpr int kFirstBox = 101;  // answers DLGC_HASSETSEL
constexpr int kButton = 102;    // answers nothing
constexpr int kSecondBox = 103; // answers DLGC_HASSETSEL
constexpr DWORD kStop = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kPlain = WS_CHILD | WS_VISIBLE;

// A label, then a box, a button and a box that are tab stops.
constexpr DialogItemTemplate kFormItems[] = {
    {kItemClass, u"Name:", kLabel, kPlain, 0, 4, 4, 40, 10},
    {kItemClass, u"", kFirstBox, kStop, 0, 4, 16, 80, 12},
    {kItemClass, u"...", kButton, kStop, 0, 88, 16, 16, 12},
    {kItemClass, u"", kSecondBox, kStop, 0, 4, 32, 80, 12},
};
constexpr DialogTemplate kForm{
    WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 60, u"Form", 0, nullptr, kFormItems,
    std::size(kFormItems)};

// The same controls without a tab stop.
constexpr DialogItemTemplate kNoStopItems[] = {
    {kItemClass, u"Name:", kLabel, kPlain, 0, 4, 4, 40, 10},
    {kItemClass, u"", kFirstBox, kPlain, 0, 4, 16, 80, 12},
    {kItemClass, u"", kSecondBox, kPlain, 0, 4, 32, 80, 12},
};
constexpr DialogTemplate kNoStops{
    WS_POPUP | WS_VISIBLE,  0, 0, 0, 120, 60, u"No stops", 0, nullptr, kNoStopItems,
    std::size(kNoStopItems)};

// The controls' procedure: each answers WM_GETDLGCODE as its kind of control does.
LRESULT ItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) {
        switch (GetDlgCtrlID(window)) {
        case kLabel:
            return DLGC_STATIC;
        case kFirstBox:
        case kSecondBox:
            return DLGC_HASSETSEL | DLGC_WANTCHARS;
        default:
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class DialogFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        WNDCLASSW item{};
        if (!GetClassInfoW(nullptr, kItemClass, &item)) {
            item.lpfnWndProc = &ItemProc;
            item.lpszClassName = kItemClass;
            RegisterClassW(&item);
        }
        // "focus ID" for WM_SETFOCUS (the dialog is 0), "select ID START END" for EM_SETSEL.
        heard.Only({WM_SETFOCUS, EM_SETSEL});
        heard.Describe([](testing_support::RecordedMessage& message) {
            const std::string id = std::to_string(GetDlgCtrlID(message.window));
            if (message.message == WM_SETFOCUS)
                message.line = "focus " + id;
            else
                message.line = "select " + id + " " + std::to_string(message.wParam) + " " +
                               std::to_string(message.lParam);
            return true;
        });
        // The controls are heard from WM_INITDIALOG on, before the first focus is given.
        heard.Answer(WM_INITDIALOG, [this](HWND opening, WPARAM first, LPARAM) {
            for (HWND child = GetWindow(opening, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT))
                heard.Subclass(child);
            offeredFirst = reinterpret_cast<HWND>(first);
            return std::optional<LRESULT>(initDialog ? initDialog(opening) : TRUE);
        });
    }

    HWND Open(const DialogTemplate& dialogTemplate) {
        dialog = heard.CreateDialog(dialogTemplate, nullptr);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    HWND Item(int id) const { return GetDlgItem(dialog, id); }

    // Handles everything queued for this thread, as the dialog's loop would.
    void Pump() const {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    void PressTab(bool shift) const {
        if (shift)
            keybd_event(VK_SHIFT, 0, 0, 0);
        keybd_event(VK_TAB, 0, 0, 0);
        keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
        if (shift)
            keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        Pump();
    }
    // What the controls heard since the last call.
    Lines Heard() {
        Lines lines = heard.Lines();
        heard.Clear();
        return lines;
    }

    kernel::AttachedProcess self{u"\\Windows\\dialogfocustest.exe"};
    testing_support::MessageRecorder heard;
    // The dialog's answer to WM_INITDIALOG; TRUE when unset.
    std::function<LRESULT(HWND)> initDialog;
    HWND offeredFirst = nullptr;
    HWND dialog = nullptr;
};

TEST_F(DialogFocusTest, TrueFromInitDialogGivesTheFirstTabStopTheFocusWithItsTextSelected) {
    Open(kForm);
    EXPECT_EQ(offeredFirst, Item(kFirstBox));
    EXPECT_EQ(Heard(), (Lines{"select 101 0 -1", "focus 101"}));
    EXPECT_EQ(GetFocus(), Item(kFirstBox));
    DestroyWindow(dialog);
}

TEST_F(DialogFocusTest, WithoutTabStopsTheFirstControlThatIsNoLabelTakesTheFocus) {
    Open(kNoStops);
    EXPECT_EQ(offeredFirst, Item(kFirstBox));
    EXPECT_EQ(Heard(), (Lines{"select 101 0 -1", "focus 101"}));
    EXPECT_EQ(GetFocus(), Item(kFirstBox));
    DestroyWindow(dialog);
}

TEST_F(DialogFocusTest, AProgramsOwnSetFocusSelectsNothing) {
    // At WM_INITDIALOG, with FALSE: the dialog's first activation keeps that focus as it is.
    initDialog = [](HWND opening) {
        SetFocus(GetDlgItem(opening, kSecondBox));
        return FALSE;
    };
    Open(kForm);
    Pump();
    EXPECT_EQ(Heard(), (Lines{"focus 103"}));
    EXPECT_EQ(GetFocus(), Item(kSecondBox));
    // And later on.
    SetFocus(Item(kFirstBox));
    EXPECT_EQ(Heard(), (Lines{"focus 101"}));
    DestroyWindow(dialog);
}

TEST_F(DialogFocusTest, TabAndShiftTabSelectTheTextOfTheBoxTheyReach) {
    Open(kForm);
    Heard();
    struct Step {
        bool shift;
        int focus;
        Lines heard;
    };
    const Step steps[] = {
        {false, kButton, {"focus 102"}},
        {false, kSecondBox, {"select 103 0 -1", "focus 103"}},
        {false, kFirstBox, {"select 101 0 -1", "focus 101"}}, // round to the first
        {true, kSecondBox, {"select 103 0 -1", "focus 103"}}, // and back to the last
        {true, kButton, {"focus 102"}},
        {true, kFirstBox, {"select 101 0 -1", "focus 101"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.focus) + (step.shift ? " shift" : ""));
        PressTab(step.shift);
        EXPECT_EQ(GetFocus(), Item(step.focus));
        EXPECT_EQ(Heard(), step.heard);
    }
    DestroyWindow(dialog);
}

TEST_F(DialogFocusTest, NextDlgCtlMovesAsTabDoesOrToTheNamedControl) {
    Open(kForm);
    Heard();
    HWND outside = heard.Create(u"outside", WS_POPUP, RECT{0, 0, 10, 10});
    struct Step {
        const char* what;
        WPARAM wParam;
        LPARAM lParam;
        int focus;
        Lines heard;
    };
    const Step steps[] = {
        {"next", 0, FALSE, kButton, {"focus 102"}},
        {"next", 0, FALSE, kSecondBox, {"select 103 0 -1", "focus 103"}},
        {"previous", 1, FALSE, kButton, {"focus 102"}},
        {"named",
         reinterpret_cast<WPARAM>(Item(kFirstBox)),
         TRUE,
         kFirstBox,
         {"select 101 0 -1", "focus 101"}},
        // Handles that are not the dialog's controls take nothing from it.
        {"a window outside", reinterpret_cast<WPARAM>(outside), TRUE, kFirstBox, {}},
        {"the dialog", reinterpret_cast<WPARAM>(dialog), TRUE, kFirstBox, {}},
        {"no window", 0x1234, TRUE, kFirstBox, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SendMessageW(dialog, WM_NEXTDLGCTL, step.wParam, step.lParam);
        EXPECT_EQ(GetFocus(), Item(step.focus));
        EXPECT_EQ(Heard(), step.heard);
    }
    // Posted, as programs often send it, it works the same once handled.
    PostMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
    Pump();
    EXPECT_EQ(GetFocus(), Item(kSecondBox));
    EXPECT_EQ(Heard(), (Lines{"select 103 0 -1", "focus 103"}));
    DestroyWindow(outside);
    DestroyWindow(dialog);
}

TEST_F(DialogFocusTest, TheDialogGivesTheFocusBackToTheControlThatHadItWithItsTextSelected) {
    Open(kForm);
    SetFocus(Item(kSecondBox));
    Heard();

    // The focus set on the dialog itself goes on to its control.
    SetFocus(dialog);
    EXPECT_EQ(GetFocus(), Item(kSecondBox));
    EXPECT_EQ(Heard(), (Lines{"focus 0", "select 103 0 -1", "focus 103"}));

    // A window of the same program in front takes the focus; back in the dialog, the box has it
    // again.
    HWND other = heard.Create(u"other", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
    SetForegroundWindow(other);
    SetFocus(other);
    Pump();
    Heard();
    SetForegroundWindow(dialog);
    Pump();
    EXPECT_EQ(GetFocus(), Item(kSecondBox));
    EXPECT_EQ(Heard(), (Lines{"select 103 0 -1", "focus 103"}));

    // A control hidden in the meantime cannot have it back: the first tab stop takes it.
    SetForegroundWindow(other);
    SetFocus(other);
    ShowWindow(Item(kSecondBox), SW_HIDE);
    Pump();
    Heard();
    SetForegroundWindow(dialog);
    Pump();
    EXPECT_EQ(GetFocus(), Item(kFirstBox));
    EXPECT_EQ(Heard(), (Lines{"select 101 0 -1", "focus 101"}));
    DestroyWindow(other);
    DestroyWindow(dialog);
}

// A modal dialog with a control of its own, which takes the focus; the dialog ends as soon as
// its loop runs.
constexpr DialogItemTemplate kNestedItems[] = {
    {kItemClass, u"", 201, kStop, 0, 4, 4, 80, 12},
};
constexpr DialogTemplate kNested{
    WS_POPUP, 0, 0, 0, 100, 40, u"Nested", 0, nullptr, kNestedItems, std::size(kNestedItems)};

TEST_F(DialogFocusTest, AModalDialogThatEndsGivesTheFocusBackToTheOwnersBox) {
    Open(kForm);
    SetFocus(Item(kSecondBox));
    Heard();
    auto proc = [](HWND nested, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            PostMessageW(nested, WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
            EndDialog(nested, 1);
        return FALSE;
    };
    ASSERT_EQ(DialogBoxIndirectParamW(nullptr, &kNested, dialog, proc, 0), 1);
    Pump();
    EXPECT_EQ(GetFocus(), Item(kSecondBox));
    EXPECT_EQ(Heard(), (Lines{"select 103 0 -1", "focus 103"}));
    DestroyWindow(dialog);
}

} // namespace
} // namespace dialog_focus
