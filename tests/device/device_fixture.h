// A device booted on a fresh folder, driven from the test's thread as the script runner drives it.
#pragma once

// GoogleTest comes first: it calls fflush(nullptr), which the device's fflush overload in the
// storage header would make ambiguous.
#include <gtest/gtest.h>

#include "device/device.h"
#include "device/script.h"
#include "device/script_runner.h"
#include "platform/kernel/journal.h"
#include "tests/support/journal_reader.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (device)
            device->PowerOff();
    }

    // Boots the device on the test's folder; the journal's memory starts empty.
    void Boot(device::DeviceConfig config = {}) {
        journal::ClearRecent();
        config.folder = folder.Path();
        device = std::make_unique<device::Device>(config, screen);
        const device::BootResult result = device->Boot();
        ASSERT_TRUE(result.ok) << result.report;
        bootReport = result.report;
        device->WaitUntilIdle();
    }

    // Runs script lines, as a headless run does; returns what the dumps printed.
    std::string Run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out;
        std::ostringstream messages;
        const device::ScriptOutcome outcome = device::RunScript(*device, in, true, out, messages);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.error;
        return out.str();
    }

    // The journal's events since the boot whose name is one of the given names, in order.
    testing_support::JournalEvents Events(const std::vector<std::string>& names) const {
        testing_support::JournalEvents found;
        for (testing_support::JournalEvent& event :
             testing_support::ParseJournal(journal::Recent()))
            if (std::find(names.begin(), names.end(), testing_support::TextField(event, "event")) !=
                names.end())
                found.push_back(std::move(event));
        return found;
    }

    // Whether an event of that name since the boot has the given fields (compared unescaped).
    bool HasEvent(std::string_view event,
                  const nlohmann::json& fields = nlohmann::json::object()) const {
        return testing_support::HasEvent(testing_support::ParseJournal(journal::Recent()), event,
                                         fields);
    }

    // Whether some journal line holds the text anywhere, for a name that may appear in any field.

    bool JournalHas(const std::string& fragment) const {
        for (const std::string& line : journal::Recent())
            if (line.find(fragment) != std::string::npos)
                return true;
        return false;
    }

    testing_support::TempDir folder;
    device::HeadlessScreen screen;
    std::unique_ptr<device::Device> device;
    std::string bootReport;
};
