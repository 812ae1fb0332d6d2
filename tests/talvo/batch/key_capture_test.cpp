// The key capture window: the first key pressed ends it, the shell's own keys included, the two
// keys that never stand for a button ignored; its place on both screens.
#include "talvo/batch/key_capture.h"

#include "tests/talvo/menu/editor_dialog_fixture.h"

#include "platform/window/window_manager.h"
#include "talvo/res/batch_step_dialogs.h"

#include <string>
#include <vector>

namespace {

using dialog_test::EditorDialogTest;

int holderHotkeys = 0;

LRESULT HolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY)
        ++holderHotkeys;
    return DefWindowProcW(window, message, wParam, lParam);
}

class KeyCaptureTest : public EditorDialogTest {
protected:
    void SetUp() override {
        EditorDialogTest::SetUp();
        // A stand-in for the shell's Tray, holding the right soft key as the shell does.
        WNDCLASSW holderClass{};
        holderClass.lpfnWndProc = &HolderProc;
        holderClass.hInstance = ProgramInstance();
        holderClass.lpszClassName = u"KeyHolder";
        RegisterClassW(&holderClass);
        holder = CreateWindowExW(0, u"KeyHolder", u"Tray", 0, 0, 0, 1, 1, nullptr, nullptr,
                                 ProgramInstance(), nullptr);
        holderHotkeys = 0;
        ASSERT_TRUE(RegisterHotKey(holder, 1, MOD_KEYUP, VK_TSOFT2));
    }
    void TearDown() override {
        UnregisterHotKey(holder, 1);
        DestroyWindow(holder);
        EditorDialogTest::TearDown();
    }

    // Hotkey messages the holder has handled since the last call.
    static int HolderHotkeys() {
        Pump();
        const int count = holderHotkeys;
        holderHotkeys = 0;
        return count;
    }

    HWND holder = nullptr;
};

TEST_F(KeyCaptureTest, TheFirstKeyEndsTheCaptureWithItsCode) {
    // Keys that a dialog, the menu bar or the shell would otherwise act on are captured too.
    for (BYTE key : {BYTE{'A'}, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_TAB, VK_TSOFT2, VK_APP1}) {
        SCOPED_TRACE(static_cast<int>(key));
        ThenPress(key);
        EXPECT_EQ(Scripted([&] { return CaptureKey(owner); }), key);
        EXPECT_EQ(HolderHotkeys(), 0) << "the shell saw the captured key";
    }
}

TEST_F(KeyCaptureTest, TheLeftWindowsKeyAndTheProcessKeyDoNotEndTheCapture) {
    ThenPress(VK_LWIN);
    ThenPress(VK_PROCESSKEY);
    Then([] { EXPECT_NE(Open(), nullptr) << "the capture ended on an ignored key"; });
    ThenPress(VK_DOWN);
    EXPECT_EQ(Scripted([&] { return CaptureKey(owner); }), UINT{VK_DOWN});
}

TEST_F(KeyCaptureTest, TheShellHasItsKeysAgainOnceTheCaptureHasEnded) {
    ThenPress('B');
    ASSERT_EQ(Scripted([&] { return CaptureKey(owner); }), UINT{'B'});
    keybd_event(VK_TSOFT2, 0, 0, 0);
    keybd_event(VK_TSOFT2, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_EQ(HolderHotkeys(), 2);
}

TEST_F(KeyCaptureTest, TheWindowTakesTheMiddleThirdOfBothScreensWithTheTextFillingIt) {
    const struct {
        int width, height, dpi;
        RECT frame;
    } screens[] = {{240, 320, 96, {5, 106, 235, 212}}, {480, 640, 192, {10, 213, 470, 426}}};
    for (const auto& screen : screens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        SCOPED_TRACE(size);
        Screen(screen.width, screen.height, screen.dpi);
        Then([&] {
            RECT frame{};
            GetWindowRect(Open(), &frame);
            EXPECT_EQ(frame.left, screen.frame.left);
            EXPECT_EQ(frame.top, screen.frame.top);
            EXPECT_EQ(frame.right, screen.frame.right);
            EXPECT_EQ(frame.bottom, screen.frame.bottom);
            RECT client{};
            GetClientRect(Open(), &client);
            const RECT text = RectOf(Control(IDC_KEY_CAPTURE_TEXT));
            EXPECT_EQ(text.left, 0);
            EXPECT_EQ(text.top, 0);
            EXPECT_EQ(text.right, client.right);
            EXPECT_EQ(text.bottom, client.bottom);
            EXPECT_EQ(TextOf(Control(IDC_KEY_CAPTURE_TEXT)), "Press Any Key...");
        });
        ThenPress(VK_RETURN);
        EXPECT_EQ(Scripted([&] { return CaptureKey(owner); }), UINT{VK_RETURN});
    }
}

} // namespace
