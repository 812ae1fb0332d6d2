// The Options dialog on the device as a person uses it: opened from the editor's File menu,
// changed with taps and keys, and accepted or refused; the device's registry file and start-up
// folder say what was kept.
#include "tests/support/device_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
std::string Replace(const char* tapBox, const std::string& text) {
    return std::string(tapBox) + "press back\npress back\npress back\npress back\ntype " + text +
           "\n";
}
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
    EXPECT_NE(run.out.find("item 1 ownerdraw+popup data=1\n"), std::string::npos) << run.out;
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

} // namespace
