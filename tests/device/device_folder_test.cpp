// The device folder as a whole, through the talvo-device program: one process at a time, and a
// journal that is no plain file.
#include "device/folder_lock.h"
#include "tests/support/device_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

using testing_support::ProgramRun;
using testing_support::TalvoDevice;

TEST(DeviceFolderTest, ASecondProcessOnAFolderInUseSaysSoAndExitsWithOne) {
    const TalvoDevice device;
    device::FolderLock first;
    ASSERT_EQ(first.Acquire(device.Folder()), "");
    // Another lock on the same folder is refused, in this process as in any other.
    device::FolderLock second;
    EXPECT_NE(second.Acquire(device.Folder()), "");

    const ProgramRun refused = device.Run("dump windows\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("in use"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(device.Folder().string()), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "") << "the script did not run";
    EXPECT_FALSE(std::filesystem::exists(device.Folder() / "fs")) << "nothing was written";

    first.Release();
    const ProgramRun run = device.Run("dump windows\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("DesktopExplorerWindow"), std::string::npos) << run.out;
}

TEST(DeviceFolderTest, AJournalThatIsNoPlainFileIsReportedAndTheDeviceRunsWithoutIt) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& journal);
    };
    const Case cases[] = {
        {"a FIFO",
         [](const std::filesystem::path& journal) {
             ASSERT_EQ(::mkfifo(journal.c_str(), 0644), 0);
         }},
        {"a folder",
         [](const std::filesystem::path& journal) { std::filesystem::create_directory(journal); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TalvoDevice device;
        std::filesystem::create_directories(device.Folder());
        test.make(device.Folder() / "journal.jsonl");
        // A journal that held the boot up is stopped by the run's time limit.
        const ProgramRun run = device.Run("dump windows\n");
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("cannot open the journal"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("DesktopExplorerWindow"), std::string::npos) << run.out;
    }
}

} // namespace
