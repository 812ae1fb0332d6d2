// The two host programs side by side: one version, a wrong command line told with its usage, and
// a menu and a batch written on the PC with talvo-menu that the device then runs.
#include "tests/device/tour_batch.h"
#include "tests/support/device_run.h"
#include "tests/support/journal_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// A namespace of its own around the file's helpers, which share a source with the other device
// test files' in a unity build.
namespace host_tools {
namespace {

using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::TalvoDevice;

// talvo-menu of this build, beside its talvo-device.
std::filesystem::path MenuTool() {
    return std::filesystem::path(TALVO_DEVICE_BINARY).parent_path() / "talvo-menu";
}

// The part of a program's --version line after its name.
std::string VersionOf(const std::filesystem::path& program) {
    const ProgramRun run = RunProgram({.arguments = {program.string(), "--version"}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string name = program.filename().string() + " ";
    EXPECT_TRUE(run.out.starts_with(name)) << run.out;
    return run.out.substr(std::min(name.size(), run.out.size()));
}

TEST(HostToolsTest, BothProgramsTellTheOneVersion) {
    const std::string version = VersionOf(TALVO_DEVICE_BINARY);
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(version, VersionOf(MenuTool()));
}

TEST(HostToolsTest, AWrongDeviceCommandLineIsToldThenItsUsage) {
    const ProgramRun run =
        RunProgram({.arguments = {TALVO_DEVICE_BINARY, "--headless", "--screen", "1x1"}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.starts_with("talvo-device: --screen must be 240x320 or 480x640\n"
                                    "usage: talvo-device [--device DIR]"))
        << run.err;
}

// A batch and a menu written as text on the PC and built with talvo-menu: the menu's entry runs
// the batch on the device, each step as its line says.
TEST(HostToolsTest, ABatchBuiltOnThePcRunsOnTheDevice) {
    const TalvoDevice device;
    ASSERT_EQ(device.Run("wait 1000\n").exitCode, 0);
    device.WriteHostFile("tour.txt",
                         "run \"\\Windows\\calc.exe\"\n"
                         "press App1\n"
                         "down A\n"
                         "up A\n"
                         "sleep 500\n"
                         "copy \"\\My Documents\\Welcome.txt\" \"\\My Documents\\Copy.txt\"\n"
                         "delete \"\\My Documents\\Copy.txt\"\n"
                         "beep\n");
    device.WriteHostFile("menu.txt",
                         "popup \"Talvo\"\n"
                         "  builtin \"Switch Backlight\" backlight\n"
                         "  command \"Tour\" \"\\Program Files\\Talvo\\toolkit\\Tour.btr\"\n");
    const std::filesystem::path program = device.ProgramFolder();
    std::filesystem::create_directories(program / "toolkit");
    for (const std::vector<std::string>& build : std::vector<std::vector<std::string>>{
             {"batch-build", "tour.txt", (program / "toolkit" / "Tour.btr").string()},
             {"build", "menu.txt", (program / "default.menu").string()}}) {
        std::vector<std::string> arguments = {MenuTool().string()};
        arguments.insert(arguments.end(), build.begin(), build.end());
        const ProgramRun run = RunProgram({.arguments = arguments, .folder = device.Host()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    EXPECT_TRUE(testing_support::TourRunsFromTheMenu(device));
}

} // namespace
} // namespace host_tools
