// talvo-menu's batch commands run as a user runs them: batch-check's lines and exit status, and a
// refused batch-build that leaves the file it would have replaced as it was.
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDir;
using tool_run::RunTool;

// A batch file's bytes: the mark, then each unit of text (ASCII here) as UTF-16.
std::string BatchFileOf(const std::string& lines) {
    std::string bytes = "\xFF\xFE";
    for (char c : lines)
        bytes += std::string{c, '\0'};
    return bytes;
}

TEST(BatchToolTest, BatchCheckTellsEachOddLineAtItsLineAndFailsForIt) {
    const TempDir folder;
    folder.WriteFile("good.btr", BatchFileOf("k193\r\ns500\r\nb\r\n"));
    folder.WriteFile("odd.btr", BatchFileOf("k193\r\ns0\r\nQ\r\nK65\r\nb\r\n"));

    const auto good = RunTool({"batch-check", "good.btr"}, folder.Path());
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, "good.btr: 3 steps in 3 lines, each as the device writes it\n");

    const auto odd = RunTool({"batch-check", "odd.btr"}, folder.Path());
    EXPECT_EQ(odd.exitCode, 1);
    EXPECT_EQ(odd.err, "");
    EXPECT_EQ(odd.out,
              "odd.btr:2: sleep 0 does nothing, and the batch editor drops it\n"
              "odd.btr:3: its first character, \"Q\", is no step's letter; it does nothing, and "
              "the batch editor drops it\n"
              "odd.btr:4: its letter \"K\" is upper case, where the device writes \"k\"; the "
              "device runs it as press A\n"
              "odd.btr: 3 steps in 5 lines; 3 problems above\n");
    // batch-show keeps every line of it, and batch-build makes the same file of that.
    const auto shown = RunTool({"batch-show", "odd.btr"}, folder.Path());
    EXPECT_EQ(shown.out, "press App1\nsleep 0\nraw \"Q\"\nraw \"K65\"\nbeep\n");
    folder.WriteFile("odd.txt", shown.out);
    ASSERT_EQ(RunTool({"batch-build", "odd.txt", "again.btr"}, folder.Path()).exitCode, 0);
    EXPECT_EQ(folder.ReadFile("again.btr"), folder.ReadFile("odd.btr"));

    const auto missing = RunTool({"batch-check", "none.btr"}, folder.Path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot open none.btr"), std::string::npos) << missing.err;
}

TEST(BatchToolTest, ARefusedBatchBuildLeavesTheOldFile) {
    const TempDir folder;
    folder.WriteFile("Sync.btr", "old bytes");
    folder.WriteFile("sync.txt", "run \"\\Windows\\notes.exe\"\npress Sideways\nbeep\n");
    const auto run = RunTool({"batch-build", "sync.txt", "Sync.btr"}, folder.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("sync.txt:2: unknown key \"Sideways\"")) << run.err;
    EXPECT_EQ(folder.ReadFile("Sync.btr"), "old bytes");
}

} // namespace
