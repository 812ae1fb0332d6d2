// The SMS Number dialog and the About dialog: how each ends, what it hands back, a restart of
// the program while About is open, and both on both screens.
#include "talvo/menu/about_dialog.h"
#include "talvo/menu/sms_number_dialog.h"

#include "tests/talvo/menu/editor_dialog_fixture.h"

#include "platform/controls/controls.h"
#include "platform/controls/static_control.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "talvo/app/talvo_image.h"

#include <string>

namespace {

using dialog_test::EditorDialogTest;

// Opens the two dialogs modally over the fixture's owner window and checks them while they are
// open and after they end. A test first queues its steps with the Then calls, since the call that
// shows the dialog does not return until the dialog is closed. Show and ShowAboutScripted then
// open it through Scripted, and what the steps saw comes out through captured locals. Each script
// therefore has to finish with a step that closes the dialog.
constexpr int kNumberBox = 1028;
constexpr int kOkKey = 0;     // the left soft key
constexpr int kCancelKey = 1; // the right one

// Twice the pixels at twice the dpi, so the layout is checked at two scales of the same screen
// shape.
const struct { int width, height, dpi; } kScreens[] = {{240, 320, 96}, {480, 640, 192}};

std::string SizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

class SmsNumberDialogTest : public EditorDialogTest {
protected:
    // Hands back the dialog's own result, which the tests expect to be 1 after OK or Done and 2
    // after Cancel or closing. The lambda holds a reference to dialog, so the dialog must outlive
    // the call.
    INT_PTR Show(SmsNumberDialog& dialog) {
        return Scripted([&] { return dialog.Show(owner); });
    }
};

TEST_F(SmsNumberDialogTest, OkAndDoneKeepTheNumberAsTyped) {
    const struct {
        const char* name;
        const WCHAR* typed;
        bool done;
    } cases[] = {
        {"OK", u"+49 (170) 555-0123", false},
        {"Done", u"0170 5550123", true},
        {"empty box", u"", false},
        {"letters", u"call me", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmsNumberDialog dialog;
        Then([] {
            EXPECT_EQ(Title(), "SMS Number");
            EXPECT_EQ(SoftKeys(), "OK|Cancel");
            EXPECT_EQ(BoxText(kNumberBox), "");
            EXPECT_EQ(GetFocus(), Control(kNumberBox));
            // The number mode does not bar letters: the case that types "call me" expects exactly
            // that text back.
            EXPECT_EQ(SendMessageW(Control(kNumberBox), EM_GETINPUTMODE, 0, 0), EIM_NUMBERS);
        });
        ThenType(c.typed);
        if (c.done)
            ThenDone();
        else
            ThenSoftKey(kOkKey);
        EXPECT_EQ(Show(dialog), 1);
        EXPECT_EQ(WideStr(dialog.number), WideStr(c.typed));
        EXPECT_EQ(CurrentDialog(), owner);
    }
}

TEST_F(SmsNumberDialogTest, ALongNumberIsCutTo259Characters) {
    // The number has room for 260 characters with its terminator, so of 300 typed digits the first
    // 259 are kept.
    const WideStr typed(300, u'5');
    SmsNumberDialog dialog;
    ThenType(typed);
    ThenSoftKey(kOkKey);
    EXPECT_EQ(Show(dialog), 1);
    EXPECT_EQ(WideStr(dialog.number), typed.substr(0, 259));
}

TEST_F(SmsNumberDialogTest, CancelAndClosingLeaveTheNumberAlone) {
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Cancel", [] { ThenSoftKey(kCancelKey); }},
        {"closing the window", [] { Then([] { PostMessageW(Open(), WM_CLOSE, 0, 0); }); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        SmsNumberDialog dialog;
        // The old number differs from the typed 999, so the check below can tell a kept number
        // from an overwritten one.
        WideCopy(dialog.number, 260, u"0123");
        ThenType(u"999");
        way.close();
        EXPECT_EQ(Show(dialog), 2);
        EXPECT_EQ(WideToUtf8(dialog.number), "0123");
        EXPECT_EQ(CurrentDialog(), owner);
    }
}

TEST_F(SmsNumberDialogTest, BackDeletesTheLastDigit) {
    SmsNumberDialog dialog;
    ThenType(u"12");
    // Back arrives as VK_ESCAPE. It must shorten 12 to 1 and not cancel the dialog, or OK could
    // not return 1 afterwards.
    ThenPress(VK_ESCAPE);
    Then([] { EXPECT_EQ(BoxText(kNumberBox), "1"); });
    ThenSoftKey(kOkKey);
    EXPECT_EQ(Show(dialog), 1);
    EXPECT_EQ(WideToUtf8(dialog.number), "1");
}

TEST_F(SmsNumberDialogTest, TheBoxReachesTheRightEdgeOnBothScreensAndAfterASizeChange) {
    for (const auto& screen : kScreens) {
        const std::string size = SizeName(screen.width, screen.height);
        SCOPED_TRACE(size);
        Screen(screen.width, screen.height, screen.dpi);
        SmsNumberDialog dialog;
        RECT before{};
        ThenType(u"+49 170 5550123");
        Then([&] {
            before = RectOf(Control(kNumberBox));
            EXPECT_EQ(before.right, ClientWidth() - px(4));
            EXPECT_GT(before.right - before.left, ClientWidth() / 2);
            Shot("dialog_sms_" + size + ".png");
        });
        Then([] {
            RECT frame{};
            GetWindowRect(Open(), &frame);
            // Only the width shrinks, by px(50). The corner and height are passed back as read, so
            // a change in the box's left or top would come from the layout.
            MoveWindow(Open(), frame.left, frame.top, frame.right - frame.left - px(50),
                       frame.bottom - frame.top, TRUE);
        });
        Then([&] {
            const RECT box = RectOf(Control(kNumberBox));
            EXPECT_EQ(box.left, before.left);
            EXPECT_EQ(box.top, before.top);
            EXPECT_EQ(box.right, ClientWidth() - px(4));
            // A size change to nothing, as a minimised window has, leaves the box alone.
            SendMessageW(Open(), WM_SIZE, 0, 0);
            // SendMessageW returns after the message is handled, so this reads the final place. A
            // layout for width 0 would have put the right edge at -px(4).
            const RECT unchanged = RectOf(Control(kNumberBox));
            EXPECT_EQ(unchanged.right, box.right);
        });
        ThenSoftKey(kCancelKey);
        EXPECT_EQ(Show(dialog), 2);
    }
}

class AboutDialogTest : public EditorDialogTest {
protected:
    void ShowAboutScripted() {
        Scripted([&] {
            ShowAbout(owner);
            return 0;
        });
    }

    // Walks the dialog's direct children and compares the type bits alone, because the style word
    // also holds bits such as WS_VISIBLE. It must run inside a step, while Open() has a window;
    // without a match it returns null.
    static HWND IconControl() {
        for (HWND child = GetWindow(Open(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                return child;
        return nullptr;
    }
    // Finding the control is itself the check of name and version, as the text must match exactly.
    // A new version number has to be changed here and in OnBothScreens, with the length passed
    // there.
    static HWND NameControl() {
        for (HWND child = GetWindow(Open(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (TextOf(child) == "Talvo 1.95")
                return child;
        return nullptr;
    }
};

TEST_F(AboutDialogTest, ItShowsThePictureNameAndVersionAndClosesByDoneOrOk) {
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Done", [] { ThenDone(); }},
        {"OK", [] { ThenSoftKey(kOkKey); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        HWND open = nullptr;
        Then([&] {
            open = Open();
            // Needed for the check after closing: IsWindow(nullptr) is false too, so a dialog that
            // was never seen would otherwise pass as closed.
            EXPECT_NE(open, nullptr);
            EXPECT_EQ(CurrentDialog(), open);
            EXPECT_EQ(Title(), "About");
            EXPECT_EQ(SoftKeys(), "OK");
            EXPECT_TRUE(shell::HasDoneButton(open));
            HWND icon = IconControl();
            // ASSERT leaves this lambda, not the test, so the queued closing step still runs and
            // the modal call returns.
            ASSERT_NE(icon, nullptr);
            EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
            const RECT picture = RectOf(icon);
            EXPECT_EQ(picture.right - picture.left, GetSystemMetrics(SM_CXICON));
            EXPECT_TRUE(IsWindowVisible(NameControl()));
        });
        way.close();
        ShowAboutScripted();
        EXPECT_FALSE(IsWindow(open));
        EXPECT_EQ(CurrentDialog(), owner);
    }
}

TEST_F(AboutDialogTest, APlainRestartBringsTheOpenAboutDialogToTheFront) {
    RegisterTalvoProgram();
    // This process is the running program: it holds the single-instance mutex.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    ASSERT_NE(mutex, nullptr);
    HWND other = CreateWindowExW(0, WC_STATICW, u"Other", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    HWND open = nullptr;
    Then([&] {
        open = Open();
        ShowWindow(owner, SW_HIDE);
        SetForegroundWindow(other);
        EXPECT_EQ(GetForegroundWindow(), other);
        // Starts a second instance with an empty command line while the mutex is held. Its effect
        // on the windows is checked in the next step, not straight after this call.
        kernel::StartProcess(kernel::FindProgramImage(kTalvoImageName), kProgramFile, u"");
    });
    Then([&] {
        EXPECT_EQ(GetForegroundWindow(), open);
        EXPECT_EQ(GetActiveWindow(), open);
        EXPECT_TRUE(IsWindowVisible(owner));
    });
    ThenSoftKey(kOkKey);
    ShowAboutScripted();
    DestroyWindow(other);
    CloseHandle(mutex);
}

TEST_F(AboutDialogTest, OnBothScreens) {
    for (const auto& screen : kScreens) {
        const std::string size = SizeName(screen.width, screen.height);
        SCOPED_TRACE(size);
        Screen(screen.width, screen.height, screen.dpi);
        Then([&] {
            HWND icon = IconControl();
            HWND text = NameControl();
            ASSERT_NE(icon, nullptr);
            ASSERT_NE(text, nullptr);
            // The name stands beside the picture, in one line that shows all of it.
            const RECT picture = RectOf(icon);
            const RECT name = RectOf(text);
            EXPECT_LE(picture.right, name.left);
            EXPECT_LT(name.top, picture.bottom);
            HDC dc = GetDC(text);
            // A DC from GetDC starts with the default font, so the control's own font is selected
            // before measuring and the old one put back before the release.
            HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
            SIZE extent{};
            GetTextExtentPoint32W(dc, u"Talvo 1.95", 10, &extent);
            SelectObject(dc, old);
            ReleaseDC(text, dc);
            EXPECT_LE(extent.cx, name.right - name.left);
            Shot("dialog_about_" + size + ".png");
        });
        ThenSoftKey(kOkKey);
        ShowAboutScripted();
    }
}

} // namespace
