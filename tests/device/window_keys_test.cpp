// The PC keyboard in the talvo-device window, under a virtual display with real X key events:
// the keys that are device keys reach the programs as key presses, and edit boxes edit with them
// as on the device. After each visit the device's files say what the program did.
#include "tests/device/device_window.h"
#include "tests/device/menu_outline.h"
#include "tests/support/device_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace window_keys {
namespace {

using testing_support::DeviceWindow;
using testing_support::ReadHostFile;
using testing_support::TalvoDevice;
using testing_support::WaitFor;
using Outline = std::vector<std::string>;

const std::string kEditorPath = "\\Program Files\\Talvo\\talvo.exe";
const std::string kContactsPath = "\\Windows\\Start Menu\\Contacts.lnk";

class WindowKeys : public ::testing::Test {
protected:
    void SetUp() override {
        if (!window.DisplayReady())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(window.Ready()) << "the window did not start";
        // The right soft key's menu and its "Talvo Editor": the editor opens with the right
        // menu's root selected.
        window.Keys({"F2", "Down", "Return"}, 300);
    }
    void TearDown() override {
        if (window.DisplayReady()) {
            EXPECT_EQ(window.Stop(), 0) << "the window ends with a power off";
        }
    }

    Outline Right() const {
        return MenuOutline(ReadHostFile(device.ProgramFolder() / "default.menu"));
    }
    Outline Left() const { return MenuOutline(ReadHostFile(device.ProgramFolder() / "left.menu")); }
    // Waits for the menu files to say what is expected.
    void ExpectMenus(const Outline& right, const Outline& left) const {
        EXPECT_TRUE(
            WaitFor([&] { return Right() == right && Left() == left; }, std::chrono::seconds(5)))
            << ::testing::PrintToString(Right()) << "\n"
            << ::testing::PrintToString(Left());
    }

    TalvoDevice device;
    DeviceWindow window{device};
};

TEST_F(WindowKeys, TheDigitKeysMoveCutAndPasteEntriesInTheEditorsTree) {
    const Outline left = {"P Left Menu", "  C Talvo Editor " + kEditorPath};
    // Contacts selected, then 2 (top row) moves it up and 8 (keypad) down again.
    window.Keys({"Down", "Down", "2"});
    ExpectMenus({"P Talvo", "  C Contacts " + kContactsPath, "  C Talvo Editor " + kEditorPath},
                left);
    window.Keys({"KP_8"});
    ExpectMenus({"P Talvo", "  C Talvo Editor " + kEditorPath, "  C Contacts " + kContactsPath},
                left);
    // 4 cuts it; on the left menu's root, 6 pastes it there, as its last entry.
    window.Keys({"4", "Down", "6"});
    ExpectMenus(
        {"P Talvo", "  C Talvo Editor " + kEditorPath},
        {"P Left Menu", "  C Talvo Editor " + kEditorPath, "  C Contacts " + kContactsPath});
}

TEST_F(WindowKeys, ALetterIsCapturedAsABatchStepAndTheBatchNamedByTyping) {
    // Edit, Other, "Batch Editor"; the manager's New. The batch editor opens with its name box
    // focused and "New Batch Command" selected, which the typed name replaces.
    window.Keys({"F2", "Up", "Up", "Right", "Up", "Return"}, 300);
    window.Keys({"F2", "Down", "Return"}, 300);
    window.Type("Keys");
    // Insert, "Press Key"; Tab to the key's "..." button, Enter presses it; the key capture
    // takes Q. OK, then the batch editor's Save.
    window.Keys({"F2", "Down", "Right", "Down", "Down", "Return"}, 300);
    window.Keys({"Tab", "Return"}, 300);
    window.Keys({"q"}, 300);
    window.Keys({"F1", "F1"}, 300);
    const auto batch = device.ProgramFolder() / "toolkit" / "Keys.btr";
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(batch); })) << "no Keys.btr";
    EXPECT_EQ(ReadHostFile(batch), std::string("\xFF\xFEk\0"
                                               "8\0"
                                               "1\0\r\0\n\0",
                                               12));
}

TEST_F(WindowKeys, TypingReplacesTheCaptionAfterEditAndShiftArrowsWithDeleteRemoveAWord) {
    // The left menu's root, Edit: the caption box has the focus with "Left Menu" selected.
    window.Keys({"Down", "Down", "Down", "F2", "Up", "Up", "Up", "Return"}, 300);
    window.Type("Quick Left Menu");
    // Before "Menu", then "Left " selected backwards and deleted; OK.
    window.Keys({"Left", "Left", "Left", "Left"});
    window.Keys({"shift+Left", "shift+Left", "shift+Left", "shift+Left", "shift+Left", "Delete"});
    window.Keys({"F1"}, 300);
    ExpectMenus({"P Talvo", "  C Talvo Editor " + kEditorPath, "  C Contacts " + kContactsPath},
                {"P Quick Menu", "  C Talvo Editor " + kEditorPath});
}

TEST_F(WindowKeys, CtrlCInOneBoxAndCtrlVInAnotherCopyAPath) {
    // "Insert Shortcut" on the right root: caption, Tab to the path, all of it copied; Tab past
    // the "..." button to the parameter box, pasted there; OK.
    window.Keys({"F2", "Down", "Return"}, 300);
    window.Type("Calc");
    window.Keys({"Tab"});
    window.Type("\\Windows\\calc.exe");
    window.Keys({"Home", "shift+End", "ctrl+c", "Tab", "Tab", "ctrl+v", "F1"}, 200);
    ExpectMenus({"P Talvo", "  C Talvo Editor " + kEditorPath, "  C Contacts " + kContactsPath,
                 "  C Calc \\Windows\\calc.exe %\\Windows\\calc.exe"},
                {"P Left Menu", "  C Talvo Editor " + kEditorPath});
}

TEST_F(WindowKeys, AStylusDragSelectsTheTextItCrosses) {
    // "Insert Shortcut"; a caption typed, then the mouse dragged over it from past its end to
    // before its first letter (the caption box spans x 7 to 206 at y 51 to 72 on the screen);
    // the typed word replaces the selection.
    window.Keys({"F2", "Down", "Return"}, 300);
    window.Type("New Batch Command");
    const testing_support::VirtualDisplay& display = window.Display();
    const testing_support::ProgramRun geometry =
        display.Xdotool({"getwindowgeometry", "--shell", window.Id()});
    const std::size_t at = geometry.out.find("WIDTH=");
    ASSERT_NE(at, std::string::npos) << geometry.out;
    const int scale = std::max(1, std::stoi(geometry.out.substr(at + 6)) / 240);
    const auto to = [&](int x, int y) {
        ASSERT_EQ(display
                      .Xdotool({"mousemove", "--window", window.Id(), std::to_string(x * scale),
                                std::to_string(y * scale)})
                      .exitCode,
                  0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    to(190, 61);
    ASSERT_EQ(display.Xdotool({"mousedown", "1"}).exitCode, 0);
    for (const int x : {150, 100, 50, 9})
        to(x, 61);
    ASSERT_EQ(display.Xdotool({"mouseup", "1"}).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    window.Type("Notes");
    window.Keys({"F1"}, 300);
    ExpectMenus({"P Talvo", "  C Talvo Editor " + kEditorPath, "  C Contacts " + kContactsPath,
                 "  C Notes"},
                {"P Left Menu", "  C Talvo Editor " + kEditorPath});
}

} // namespace
} // namespace window_keys
