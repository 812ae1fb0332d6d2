// Tests of full-screen dialogs: sizing at both screens, the Done button, activation, the Back key.
#include "platform/shell/full_screen.h"

#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"
#include "tests/platform/shell/shell_window_fixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The caption and border are there so that the tests can see them removed, and the small size away
// from the corner makes any resizing visible. Most tests of sizing call SHInitDialog from outside
// on a modeless dialog; the modal test calls it from the dialog procedure, as a program would.
constexpr DialogTemplate kDialog{WS_POPUP | WS_CAPTION | WS_BORDER | DS_SETFONT,
                                 0,
                                 10,
                                 10,
                                 100,
                                 80,
                                 u"Option",
                                 9,
                                 u"Tahoma",
                                 nullptr,
                                 0};

// Handles nothing, so whatever changes in the dialog is the work of SHInitDialog alone.
INT_PTR QuietDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Adds dialog helpers to the shell window fixture, whose recorded messages the tests of Done,
// activation and the Back key read.
class FullScreenTest : public ShellWindowTest {
protected:
    void TearDown() override { window::SetScreen(240, 320, 96); }

    static HWND MakeDialog() {
        return CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, &QuietDialogProc, 0);
    }
    // The mask says whether the flags field is valid. It can be passed as 0 to check that the
    // flags are then ignored.
    static bool InitDialog(HWND dialog, DWORD flags, DWORD mask = SHIDIM_FLAGS) {
        SHINITDLGINFO info{mask, dialog, flags};
        return SHInitDialog(&info) != FALSE;
    }
    static RECT RectOf(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }
};

// RECT is a plain C structure without a comparison operator.
bool Equal(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// At 96 dpi the taskbar and the soft-key bar are 26 pixels each, so a dialog runs from 26 to 320 -
// 26 = 294. At 192 dpi both double to 52, giving 52 to 640 - 52 = 588. Without a menu bar the
// dialog reaches the bottom of the screen.
TEST_F(FullScreenTest, DialogsFillTheScreenBetweenTaskbarAndSoftKeyBar) {
    const struct {
        int width, height, dpi;
        RECT withBar, withoutBar;
    } screens[] = {
        {240, 320, 96, {0, 26, 240, 294}, {0, 26, 240, 320}},
        {480, 640, 192, {0, 52, 480, 588}, {0, 52, 480, 640}},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.dpi);
        window::SetScreen(screen.width, screen.height, screen.dpi);
        EXPECT_EQ(shell::TaskbarHeight(), screen.withBar.top);
        EXPECT_EQ(shell::MenuBarHeight(), screen.height - screen.withBar.bottom);

        HWND dialog = MakeDialog();
        // Also serves the cases below: each new dialog comes from the same template on the same
        // screen, so an unsized one must still have this rectangle.
        const RECT before = RectOf(dialog);
        ASSERT_TRUE(InitDialog(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN));
        EXPECT_TRUE(Equal(RectOf(dialog), screen.withBar));
        EXPECT_TRUE(shell::HasDoneButton(dialog));
        EXPECT_EQ(GetWindowLongW(dialog, GWL_STYLE) & (WS_CAPTION | WS_BORDER), 0)
            << "the taskbar shows the title";
        RECT client{};
        GetClientRect(dialog, &client);
        // With caption and border gone, the client area is as wide as the screen.
        EXPECT_EQ(client.right, screen.width);
        DestroyWindow(dialog);

        // Sizing and the Done button are independent requests, so either can come without the
        // other. The last row has a mask of 0: the call still succeeds but changes nothing.
        const struct {
            DWORD flags;
            DWORD mask;
            bool sized, withoutBar, done;
        } cases[] = {
            {SHIDIF_SIZEDLG, SHIDIM_FLAGS, true, false, false},
            {SHIDIF_FULLSCREENNOMENUBAR | SHIDIF_SIPDOWN, SHIDIM_FLAGS, true, true, false},
            {SHIDIF_DONEBUTTON, SHIDIM_FLAGS, false, false, true},
            {SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN, 0, false, false, false},
        };
        for (const auto& request : cases) {
            SCOPED_TRACE(request.flags);
            dialog = MakeDialog();
            ASSERT_TRUE(InitDialog(dialog, request.flags, request.mask));
            const RECT expected =
                !request.sized ? before : (request.withoutBar ? screen.withoutBar : screen.withBar);
            EXPECT_TRUE(Equal(RectOf(dialog), expected));
            EXPECT_EQ(shell::HasDoneButton(dialog), request.done);
            DestroyWindow(dialog);
        }
    }
    EXPECT_FALSE(SHInitDialog(nullptr));
    // The handle is not null but names no window, so the call has to check that the window exists.
    SHINITDLGINFO stale{SHIDIM_FLAGS, reinterpret_cast<HWND>(0x4321), SHIDIF_SIZEDLG};
    EXPECT_FALSE(SHInitDialog(&stale));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Written by the thread that runs the dialog and read by the one that presses Done, hence atomic.
std::atomic<HWND> modalDialog{nullptr};

INT_PTR DoneDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
        SHInitDialog(&info);
        // Published only after SHInitDialog has added the Done button. Done in the other order,
        // the press could come too early and be ignored, and the dialog would never end.
        modalDialog = dialog;
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // 42 is not a standard button id, so getting it back proves that the dialog ended
            // through this handler.
            EndDialog(dialog, 42);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

TEST_F(FullScreenTest, DoneEndsAModalDialogWithIdok) {
    // Cleared before the thread starts, so a handle left by an earlier run cannot be pressed.
    modalDialog = nullptr;
    // The device presses Done from its own thread once the dialog is up.
    HANDLE presser = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            while (!modalDialog.load())
                Sleep(10);
            shell::PressDone(modalDialog.load());
            return 0;
        },
        nullptr, 0, nullptr);
    // This call runs its own message loop and returns only after EndDialog, which is why the press
    // needs a second thread.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kDialog, nullptr, &DoneDialogProc, 0), 42);
    WaitForSingleObject(presser, INFINITE);
    CloseHandle(presser);
}

// Three presses on the same window: without the Done style, with it but disabled, and with it and
// enabled. Only the third may be heard.
TEST_F(FullScreenTest, DoneDoesNothingWithoutTheButtonOrWhileTheDialogIsDisabled) {
    HWND owner = MakeOwner();
    shell::PressDone(owner);
    Pump();
    EXPECT_TRUE(Heard().empty());
    SetWindowLongW(owner, GWL_EXSTYLE, GetWindowLongW(owner, GWL_EXSTYLE) | WS_EX_CAPTIONOKBTN);
    EnableWindow(owner, FALSE);
    shell::PressDone(owner);
    Pump();
    EXPECT_TRUE(Heard().empty());
    EnableWindow(owner, TRUE);
    shell::PressDone(owner);
    Pump();
    // IDOK is 1. A single entry also shows that the two earlier presses were dropped and not kept
    // for later.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 1"}));
    DestroyWindow(owner);
}

TEST_F(FullScreenTest, ActivationRemembersAndRestoresTheFocusedControl) {
    HWND owner = MakeOwner();
    HWND first = MakeChild(owner);
    HWND second = MakeChild(owner);
    SHACTIVATEINFO info{};
    // The record is accepted in two sizes, the device's own and the host's sizeof, which is used
    // further down.
    info.cbSize = kShActivateInfoDeviceSize;
    SetFocus(second);
    ASSERT_TRUE(SHHandleWMActivate(owner, MAKEWPARAM(WA_INACTIVE, 0), 0, &info, SHA_INPUTDIALOG));
    EXPECT_EQ(info.hwndLastFocus, second);
    EXPECT_EQ(info.fActive, 0u);
    // Focus moves to the other control first; otherwise it would already be on the second one and
    // restoring it would prove nothing.
    SetFocus(first);
    ASSERT_TRUE(SHHandleWMActivate(owner, MAKEWPARAM(WA_ACTIVE, 0), 0, &info, SHA_INPUTDIALOG));
    EXPECT_EQ(info.fActive, 1u);
    EXPECT_EQ(GetFocus(), second);

    // A record as the program resets it before each call: nothing to restore.
    info = SHACTIVATEINFO{};
    info.cbSize = sizeof(SHACTIVATEINFO);
    ASSERT_TRUE(SHHandleWMActivate(owner, MAKEWPARAM(WA_ACTIVE, 0), 0, &info, SHA_INPUTDIALOG));
    // The fresh record holds no window, so activation leaves the focus where it was instead of
    // clearing it.
    EXPECT_EQ(GetFocus(), second);
    EXPECT_TRUE(SHHandleWMSettingChange(owner, 0, 0, &info));

    // 13 matches neither accepted size, so both functions must refuse the record.
    info.cbSize = 13;
    EXPECT_FALSE(SHHandleWMActivate(owner, WA_ACTIVE, 0, &info, 0));
    EXPECT_FALSE(SHHandleWMSettingChange(owner, 0, 0, &info));
    EXPECT_FALSE(SHHandleWMActivate(owner, WA_ACTIVE, 0, nullptr, 0));
    DestroyWindow(owner);
}

// In WM_HOTKEY the low word of lParam holds the modifiers and the high word the key. The press
// becomes a key down and a character, and the release, marked by MOD_KEYUP, a key up, all with
// code 8, VK_BACK.
TEST_F(FullScreenTest, TheBackKeyReachesTheFocusedControlAsABackspace) {
    HWND owner = MakeOwner();
    HWND edit = MakeChild(owner);
    SetFocus(edit);
    heard.Clear();
    SHSendBackToFocusWindow(WM_HOTKEY, VK_ESCAPE, MAKELPARAM(0, VK_ESCAPE));
    SHSendBackToFocusWindow(WM_HOTKEY, VK_ESCAPE, MAKELPARAM(MOD_KEYUP, VK_ESCAPE));
    // The last two calls must be ignored: the first is a hotkey for another key, the second is not
    // a hotkey message.
    SHSendBackToFocusWindow(WM_HOTKEY, 100, MAKELPARAM(MOD_KEYUP, VK_F9));
    SHSendBackToFocusWindow(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"keydown 8", "char 8", "keyup 8"}));
    DestroyWindow(owner);
}

} // namespace
