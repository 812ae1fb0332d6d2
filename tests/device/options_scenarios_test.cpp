// The Options dialog on the device as a person uses it: opened from the editor's File menu,
// changed with taps and keys, and accepted or refused; the device's registry file and start-up
// folder say what was kept.
#include "platform/gdi/picture.h"
#include "tests/support/device_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

// A namespace of its own around the file's helpers, which share a source with the other
// scenario files' in a unity build.
namespace options_scenarios {
namespace {

using testing_support::ProgramRun;
using testing_support::TalvoDevice;

// The editor started as the Start menu would, then File and its third entry, "Option".
constexpr const char* kOpenOptions = "wait 1000\n"
                                     "run \"\\Program Files\\Talvo\\talvo.exe\"\n"
                                     "wait 300\n"
                                     "press softleft\n"
                                     "press down\npress down\npress down\n"
                                     "press action\n"
                                     "wait 300\n";
constexpr const char* kOk = "press softleft\nwait 300\n";

// Taps at the middle of the controls of dialog 124 on the 240x320 screen, and a box emptied
// with Back.
constexpr const char* kTapAutoRun = "tap 20 39\n";
constexpr const char* kTapUseKey = "tap 125 39\n";
constexpr const char* kTapPaging = "tap 20 86\n";
constexpr const char* kSoftKeysRight = "tap 218 61\n";
constexpr const char* kTapRightHotkey = "tap 25 177\n";
constexpr const char* kTapRightHotkeyButton = "tap 147 176\n";
std::string Replace(const char* tapBox, const std::string& text) {
    return std::string(tapBox) + "press back\npress back\npress back\npress back\ntype " + text +
           "\n";
}
// The right arrows of the two skin lists' spinners: the next skin by name.
constexpr const char* kRightSkinNext = "tap 217 152\n";
constexpr const char* kLeftSkinNext = "tap 217 225\n";
constexpr const char* kRowsBox = "tap 130 85\n";
constexpr const char* kDelayBox = "tap 130 110\n";

class OptionsScenario : public ::testing::Test {
protected:
    void SetUp() override {
        const ProgramRun boot = device.Run("wait 1000\n");
        ASSERT_EQ(boot.exitCode, 0) << boot.err;
    }
    ProgramRun Options(const std::string& steps) {
        ProgramRun run = device.Run(kOpenOptions + steps);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }
    bool Has(const std::string& line) const {
        return device.Registry().find(line) != std::string::npos;
    }
    bool StartupShortcutExists() const {
        return std::filesystem::exists(device.Folder() / "fs/Windows/StartUp/Osmik.lnk");
    }

    TalvoDevice device;
};

TEST_F(OptionsScenario, AcceptedSettingsLandInTheRegistry) {
    Options(std::string(kTapPaging) + Replace(kRowsBox, "3") + Replace(kDelayBox, "300") +
            kSoftKeysRight + kSoftKeysRight + kOk);
    EXPECT_TRUE(Has("\"MultiRowsEnabled\"=dword:00000001"));
    EXPECT_TRUE(Has("\"RowsNum\"=dword:00000003"));
    EXPECT_TRUE(Has("\"Delay\"=dword:0000012c"));
    EXPECT_TRUE(Has("\"UsingLeftKey\"=dword:00000002"));
    // Both soft keys are the program's now.
    EXPECT_TRUE(Has("\"1\"=\"\\\"\\\\Program Files\\\\Talvo\\\\talvo.exe\\\" -showmenul\""))
        << device.Registry();

    // "Use Key" cleared gives both back.
    Options(std::string(kTapUseKey) + kOk);
    EXPECT_TRUE(Has("\"AutoRegister\"=dword:00000000"));
    EXPECT_TRUE(Has("\"1\"=\"appman.exe -s BootApps :MSStart tpcutil.dll AMStart\""))
        << device.Registry();

    // Set again, it takes them again.
    Options(std::string(kTapUseKey) + kOk);
    EXPECT_TRUE(Has("\"AutoRegister\"=dword:00000001"));
    EXPECT_TRUE(Has("\"1\"=\"\\\"\\\\Program Files\\\\Talvo\\\\talvo.exe\\\" -showmenul\""))
        << device.Registry();
}

TEST_F(OptionsScenario, PagingTakesEffectInTheNextPopup) {
    // The editor inserts a separator above Contacts, so the right menu has three entries; then
    // Options turns paging on with two rows, and the right soft key's menu opens on its first
    // page with a "More" entry.
    const ProgramRun run =
        device.Run("wait 1000\n"
                   "run \"\\Program Files\\Talvo\\talvo.exe\"\n"
                   "wait 300\n"
                   "press down\npress down\n"
                   "press softright\npress down\npress down\npress down\npress action\nwait 300\n"
                   "press softleft\npress down\npress down\npress down\npress action\nwait 300\n" +
                   std::string(kTapPaging) + Replace(kRowsBox, "2") + kOk +
                   "tap 225 13\nwait 300\n"
                   "press softright\nwait 300\n"
                   "dump menu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("menu level=0 items=2 "), std::string::npos) << run.out;
    // The last entry is the "More" pop-up, whose data is a small number instead of a tree node.
    EXPECT_NE(run.out.find("item 1 ownerdraw+popup data=1 drawn=\"0 More\"\n"), std::string::npos)
        << run.out;
}

TEST_F(OptionsScenario, ARefusedOkKeepsTheDialogOpenAndTheRegistryAsItWas) {
    // The notice of a rows count out of range is answered with action.
    const struct {
        const char* name;
        std::string steps;
    } cases[] = {
        {"delay 49", Replace(kDelayBox, "49") + kOk},
        {"delay 5001", Replace(kDelayBox, "5001") + kOk},
        {"rows 1", Replace(kRowsBox, "1") + kOk + "press action\n"},
        {"rows 21", Replace(kRowsBox, "21") + kOk + "press action\n"},
        {"hotkey without a key", std::string(kTapRightHotkey) + kOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = device.Registry();
        const ProgramRun run =
            Options(std::string(kTapPaging) + Replace(kRowsBox, "5") + c.steps + "dump dialog\n");
        EXPECT_NE(run.out.find("dialog title=\"Option\""), std::string::npos) << run.out;
        EXPECT_EQ(device.Registry(), before);
    }
}

TEST_F(OptionsScenario, AutoRunOffRemovesTheStartupShortcutAndOnMakesItAgain) {
    ASSERT_TRUE(StartupShortcutExists());
    Options(std::string(kTapAutoRun) + kOk);
    EXPECT_FALSE(StartupShortcutExists());
    Options(std::string(kTapAutoRun) + kOk);
    ASSERT_TRUE(StartupShortcutExists());
    EXPECT_EQ(testing_support::ReadHostFile(device.Folder() / "fs/Windows/StartUp/Osmik.lnk"),
              "41#\"\\Program Files\\Talvo\\talvo.exe\" -startup");
}

// Skin colours told apart without their exact shades, since the pictures give each menu
// many: Ember's warm orange and Glacier's pale blue; the default skin has neither.
bool Warm(std::uint32_t colour) {
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return r > 150 && r > g + 60 && g > b;
}
bool PaleBlue(std::uint32_t colour) {
    const int r = (colour >> 16) & 0xFF, b = colour & 0xFF;
    return b > 230 && b > r + 10;
}

// The share in percent of the pixels inside the first or the last menu a run dumped, in the
// shot it took of it, that are of a kind.
int PercentOfMenu(const testing_support::DeviceFolder& device, const ProgramRun& run, bool last,
                  const char* shot, bool (*kind)(std::uint32_t)) {
    std::smatch rect;
    const std::size_t at = last ? run.out.rfind("menu level=0") : run.out.find("menu level=0");
    const std::string out = run.out.substr(at == std::string::npos ? 0 : at);
    if (!std::regex_search(out, rect, std::regex("rect=([0-9]+),([0-9]+),([0-9]+),([0-9]+)"))) {
        ADD_FAILURE() << run.out;
        return 0;
    }
    const auto picture =
        gdi::DecodePicture(testing_support::ReadHostFile(device.HostFile(shot)), nullptr);
    if (!picture) {
        ADD_FAILURE() << "no shot " << shot;
        return 0;
    }
    int count = 0, all = 0;
    for (int y = std::stoi(rect[2]); y < std::stoi(rect[4]); ++y)
        for (int x = std::stoi(rect[1]); x < std::stoi(rect[3]); ++x, ++all)
            count += kind(picture->At(x, y) & 0xFFFFFF);
    return all ? count * 100 / all : 0;
}

TEST_F(OptionsScenario, TheSkinChosenForEachMenuShowsInItsNextPopup) {
    // Both soft keys taken; the right menu's skin list one step on (Ember), the left one's two
    // (Glacier); OK, the editor closed, then each soft key's menu and a shot of it.
    const std::string popups = "tap 228 12\nwait 300\n"
                               "press softright\nwait 300\ndump menu\nshot right.png\n"
                               "press back\nwait 300\n"
                               "press softleft\nwait 300\ndump menu\nshot left.png\n";
    const ProgramRun before = device.Run("wait 1000\npress softright\nwait 300\ndump menu\n"
                                         "shot right-before.png\n");
    ASSERT_EQ(before.exitCode, 0) << before.err;
    const ProgramRun run = Options(std::string(kSoftKeysRight) + kSoftKeysRight + kRightSkinNext +
                                   kLeftSkinNext + kLeftSkinNext + kOk + popups);
    EXPECT_TRUE(Has("\"SkinName\"=\"\\\\Program Files\\\\Talvo\\\\skins\\\\Ember.cfg\""));
    EXPECT_TRUE(Has("\"SkinName2\"=\"\\\\Program Files\\\\Talvo\\\\skins\\\\Glacier.cfg\""));

    // Each menu wears its skin, picture and all: most of the right one warm, most of the left
    // one pale blue; the default skin of the right menu before was neither.
    EXPECT_GT(PercentOfMenu(device, run, false, "right.png", Warm), 50);
    EXPECT_GT(PercentOfMenu(device, run, true, "left.png", PaleBlue), 50);
    EXPECT_LT(PercentOfMenu(device, before, false, "right-before.png", Warm), 5);
    EXPECT_LT(PercentOfMenu(device, before, false, "right-before.png", PaleBlue), 5);
}

TEST_F(OptionsScenario, AHotkeyCapturedInTheDialogOpensItsMenuWhenHeldPastTheDelay) {
    // The right menu's Hotkey ticked, its "..." button, application button 2 pressed in the
    // capture window; OK, and the editor closed.
    const ProgramRun options =
        Options(std::string(kTapRightHotkey) + kTapRightHotkeyButton +
                "wait 300\npress app2\nwait 300\ndump dialog\n" + kOk + "tap 228 12\nwait 300\n");
    EXPECT_NE(options.out.find("id=1022 text=\"194\""), std::string::npos) << options.out;
    EXPECT_TRUE(Has("\"Enabled\"=dword:00000001"));
    EXPECT_TRUE(Has("\"Key\"=dword:000000c2"));

    // After the next boot (the hotkeys are taken once the start-up's icon work is done, 25 s
    // on), held past the delay of 500 ms the button opens the right menu; pressed briefly, it
    // starts its own program, Notes.
    const ProgramRun held = device.Run("wait 30000\nhold app2 800\nwait 100\ndump menu\n");
    ASSERT_EQ(held.exitCode, 0) << held.err;
    EXPECT_NE(held.out.find("menu level=0 items=2 "), std::string::npos) << held.out;
    const ProgramRun pressed = device.Run("wait 30000\npress app2\nwait 300\ndump windows\n");
    ASSERT_EQ(pressed.exitCode, 0) << pressed.err;
    EXPECT_EQ(pressed.out.find("menu level=0"), std::string::npos);
    EXPECT_NE(pressed.out.find("title=\"Notes\" process=\"\\\\Windows\\\\notes.exe\" visible=1 "),
              std::string::npos)
        << pressed.out;
}

} // namespace
} // namespace options_scenarios
