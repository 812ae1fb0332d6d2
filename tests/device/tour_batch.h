// The "Tour" batch that the batch scenarios make in the editor and the host-tool test builds on
// the PC: one step of each kind. Run from the right menu's last entry, its steps show in the
// journal in order.
#pragma once

#include "tests/support/device_run.h"
#include "tests/support/journal_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Opens the right soft key's menu, chooses its last entry (the batch) and checks the journal of
// that run: the program it starts, the keys it presses, the copy, the delete and the beep.
inline ::testing::AssertionResult TourRunsFromTheMenu(const DeviceFolder& device) {
    const std::size_t before = device.Journal().size();
    const ProgramRun run =
        device.Run("wait 1000\npress softright\nwait 300\npress up\npress action\nwait 1500\n");
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "the run failed: " << run.err;
    const std::string journal = device.Journal().substr(before);
    if (!EventsInOrder(ParseJournal(journal),
                       {{"process.start", {{"image", R"(\Windows\calc.exe)"}}},
                        {"keybd", {{"vk", 193}, {"scan", 193}, {"flags", 4}}},
                        {"keybd", {{"vk", 193}, {"scan", 193}, {"flags", 6}}},
                        {"keybd", {{"vk", 65}, {"scan", 65}, {"flags", 4}}},
                        {"keybd", {{"vk", 65}, {"scan", 65}, {"flags", 6}}},
                        {"file.copy", {{"from", R"(\My Documents\Welcome.txt)"}}},
                        {"file.delete", {{"path", R"(\My Documents\Copy.txt)"}}},
                        {"beep"}}))
        return ::testing::AssertionFailure() << journal;
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
