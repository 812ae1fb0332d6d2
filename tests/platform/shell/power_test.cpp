// Tests of the backlight's power states and of the shut-down and restart request.
#include "platform/shell/power.h"

#include "platform/kernel/journal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks that setting the backlight's power state is remembered and journaled, that refused
// requests leave both untouched, and that exit requests reach a handler as well as the journal.
// The power states, the journal and the exit handler outlive a test, so the fixture resets the
// first two before each one and removes the handler afterwards. Each test then makes its calls and
// compares the returned codes, the stored state and the journal's recent lines.
PVOID Name(const WCHAR* name) {
    return const_cast<WCHAR*>(name);
}

class PowerTest : public testing::Test {
protected:
    void SetUp() override {
        shell::ResetDevicePowerStates();
        journal::ClearRecent();
    }
    // The handler set in a test captures a local vector by reference, and that vector is gone once
    // the test body ends.
    void TearDown() override { shell::SetExitWindowsHandler(nullptr); }
};

// Device names match in any case: the state is set as "bkl1:" and read as "BKL1:", and the journal
// shows the upper-case form. Reads are not journaled, so four sets among five reads give four
// lines.
TEST_F(PowerTest, TheBacklightKeepsItsStateAndEachChangeIsJournaled) {
    CEDEVICE_POWER_STATE state = PwrDeviceUnspecified;
    ASSERT_EQ(GetDevicePower(Name(u"BKL1:"), POWER_NAME, &state), ERROR_SUCCESS);
    EXPECT_EQ(state, D0);
    for (CEDEVICE_POWER_STATE wanted : {D3, D4, D1, D0}) {
        ASSERT_EQ(SetDevicePower(Name(u"bkl1:"), POWER_NAME, wanted), ERROR_SUCCESS);
        ASSERT_EQ(GetDevicePower(Name(u"BKL1:"), POWER_NAME, &state), ERROR_SUCCESS);
        EXPECT_EQ(state, wanted);
        EXPECT_EQ(shell::BacklightPowerState(), wanted);
    }
    const auto lines = journal::Recent();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].ends_with(R"("event":"power.set","device":"BKL1:","state":3})"))
        << lines[0];
    EXPECT_TRUE(lines[3].ends_with(R"("event":"power.set","device":"BKL1:","state":0})"))
        << lines[3];
}

TEST_F(PowerTest, BadRequestsChangeNothing) {
    // Each row holds the error expected from setting; the loop derives the one expected from
    // reading.
    const struct {
        PVOID device;
        DWORD flags;
        CEDEVICE_POWER_STATE state;
        DWORD error;
    } cases[] = {
        {Name(u"BKL1:"), POWER_NAME, PwrDeviceUnspecified, ERROR_INVALID_PARAMETER},
        {Name(u"BKL1:"), POWER_NAME, PwrDeviceMaximum, ERROR_INVALID_PARAMETER},
        {Name(u"BKL1:"), POWER_NAME, static_cast<CEDEVICE_POWER_STATE>(77),
         ERROR_INVALID_PARAMETER},
        {Name(u"BKL1:"), 0, D3, ERROR_INVALID_PARAMETER},
        {nullptr, POWER_NAME, D3, ERROR_INVALID_PARAMETER},
        {Name(u"BKL2:"), POWER_NAME, D3, ERROR_FILE_NOT_FOUND},
        {Name(u""), POWER_NAME, D3, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& request : cases) {
        EXPECT_EQ(SetDevicePower(request.device, request.flags, request.state), request.error);
        // Reading fails alike unless only the state was wrong.
        const bool badState = request.device && (request.flags & POWER_NAME) &&
                              request.error == ERROR_INVALID_PARAMETER;
        // Reading takes no wanted state, so a row that is wrong only in its state must read
        // successfully. With flags 0 the name test fails, badState is false, and reading is
        // refused as setting is.
        CEDEVICE_POWER_STATE state = D2;
        EXPECT_EQ(GetDevicePower(request.device, request.flags, &state),
                  badState ? ERROR_SUCCESS : request.error);
    }
    EXPECT_EQ(GetDevicePower(Name(u"BKL1:"), POWER_NAME, nullptr),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(shell::BacklightPowerState(), D0);
    EXPECT_TRUE(journal::Recent().empty());
}

// The first request comes before a handler is set: it still succeeds and is journaled, so there
// are three lines but only two entries in seen.
TEST_F(PowerTest, ExitWindowsIsJournaledAndHandedToTheDevice) {
    EXPECT_TRUE(ExitWindowsEx(EWX_POWEROFF, 0));
    std::vector<UINT> seen;
    shell::SetExitWindowsHandler([&seen](UINT flags) { seen.push_back(flags); });
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
    EXPECT_TRUE(ExitWindowsEx(EWX_POWEROFF, 0));
    EXPECT_EQ(seen, (std::vector<UINT>{EWX_REBOOT, EWX_POWEROFF}));
    const auto lines = journal::Recent();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with(R"("event":"exitwindows","flags":8})")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(R"("event":"exitwindows","flags":2})")) << lines[1];
}

} // namespace
