// Several files replaced as one change: every file new, or every file as it was, whichever step
// fails, with the failure told and no temporary left behind.
#include "platform/kernel/host_io.h"
#include "platform/kernel/journal.h"
#include "tests/platform/storage/storage_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

class ReplacementSetTest : public StorageTest {
protected:
    ReplacementSetTest() {
        MakeFolder("Talvo");
        journal::ClearRecent();
    }

    // Replaces the two files of the folder with new bytes, and "added.menu" (missing before)
    // between them, as one set.
    static bool ReplaceAll(const std::string& first, const std::string& second) {
        storage::FileReplacementSet set;
        return set.Add(u"\\Talvo\\default.menu", first.data(), first.size()) &&
               set.Add(u"\\Talvo\\added.menu", "added", 5) &&
               set.Add(u"\\Talvo\\left.menu", second.data(), second.size()) && set.Commit();
    }
    static int FailuresTold() {
        int told = 0;
        for (const std::string& line : journal::Recent())
            told += line.find("\"event\":\"storage.write_failed\"") != std::string::npos;
        return told;
    }
};

TEST_F(ReplacementSetTest, EveryStepCanFailAndThenNoFileChanges) {
    const std::string first = "new right";
    const std::string second = "new left";
    int stepsFailed = 0;
    for (std::uint64_t step = 1;; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::filesystem::remove(Fs() / "Talvo/added.menu");
        Write("Talvo/default.menu", "old right");
        Write("Talvo/left.menu", "old left");
        journal::ClearRecent();
        const std::uint64_t before = kernel::host_io::FailuresInjected();
        kernel::host_io::FailStep(step);
        const bool replaced = ReplaceAll(first, second);
        const DWORD error = GetLastError();
        kernel::host_io::FailStep(0);
        if (kernel::host_io::FailuresInjected() == before) {
            EXPECT_TRUE(replaced);
            EXPECT_EQ(Read("Talvo/default.menu"), first);
            EXPECT_EQ(Read("Talvo/added.menu"), "added");
            EXPECT_EQ(Read("Talvo/left.menu"), second);
            EXPECT_EQ(Listing("Talvo"),
                      (std::vector<std::string>{"added.menu", "default.menu", "left.menu"}));
            break;
        }
        ++stepsFailed;
        EXPECT_FALSE(replaced);
        EXPECT_EQ(error, ERROR_DISK_FULL);
        EXPECT_EQ(Read("Talvo/default.menu"), "old right");
        EXPECT_EQ(Read("Talvo/left.menu"), "old left");
        EXPECT_EQ(Listing("Talvo"), (std::vector<std::string>{"default.menu", "left.menu"}));
        EXPECT_EQ(FailuresTold(), 1);
    }
    // Each file's write and flush, and the three renames.
    EXPECT_GE(stepsFailed, 9);
}

TEST_F(ReplacementSetTest, AFileThatCannotBeWrittenStopsTheSetBeforeAnyFileChanges) {
    Write("Talvo/default.menu", "old right");
    Write("Talvo/left.menu", "old left");
    MakeReadOnly("Talvo/left.menu");
    storage::FileReplacementSet set;
    EXPECT_TRUE(set.Add(u"\\Talvo\\default.menu", "new right", 9));
    EXPECT_FALSE(set.Add(u"\\Talvo\\left.menu", "new left", 8));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Once one file has failed, nothing more is written, and nothing is put in place.
    EXPECT_FALSE(set.Add(u"\\Talvo\\other.menu", "other", 5));
    EXPECT_FALSE(set.Commit());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Read("Talvo/default.menu"), "old right");
    EXPECT_EQ(Read("Talvo/left.menu"), "old left");
    EXPECT_EQ(Listing("Talvo"), (std::vector<std::string>{"default.menu", "left.menu"}));

    // A set that is never committed changes nothing either.
    {
        storage::FileReplacementSet dropped;
        EXPECT_TRUE(dropped.Add(u"\\Talvo\\default.menu", "new right", 9));
    }
    EXPECT_EQ(Read("Talvo/default.menu"), "old right");
    EXPECT_EQ(Listing("Talvo"), (std::vector<std::string>{"default.menu", "left.menu"}));
}

// A process killed at any step of a set leaves, once the next boot has finished what the set's
// record names, every file old or every file new: never some of each.
TEST_F(ReplacementSetTest, AKillAtAnyStepIsFinishedOrUndoneWhole) {
    int killedBetweenRenames = 0;
    for (std::uint64_t step = 1;; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        std::filesystem::remove(Fs() / "Talvo/added.menu");
        Write("Talvo/default.menu", "old right");
        Write("Talvo/left.menu", "old left");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            kernel::host_io::ExitAtStep(step);
            _exit(ReplaceAll("new right", "new left") ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const bool killed = WEXITSTATUS(status) == kernel::host_io::kExitedAtStep;
        const bool halfDone =
            Read("Talvo/default.menu") == "new right" && Read("Talvo/left.menu") == "old left";
        killedBetweenRenames += killed && halfDone;
        // The boot: what a record names is put in place, then the folder is cleared.
        storage::FinishInterruptedReplacements();
        std::filesystem::remove_all(Temporaries());
        std::filesystem::create_directories(Temporaries());
        const bool allNew = Read("Talvo/default.menu") == "new right" &&
                            Read("Talvo/added.menu") == "added" &&
                            Read("Talvo/left.menu") == "new left";
        const bool allOld = Read("Talvo/default.menu") == "old right" &&
                            !Exists("Talvo/added.menu") && Read("Talvo/left.menu") == "old left";
        EXPECT_TRUE(allNew || allOld);
        if (!killed) {
            EXPECT_TRUE(allNew);
            break;
        }
    }
    EXPECT_GE(killedBetweenRenames, 1) << "no kill fell between two renames";
}

} // namespace
