// talvo-menu's command line as a user meets it, the program run as a process: help for each
// command, options anywhere, "-" for standard input and output, a wrong line told and followed by
// the usage, every error of a text told up to a limit, and nothing printed on success unless
// asked.
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using testing_support::TempDir;
using tool_run::RunTool;

constexpr const char* kCommandNames[] = {"show",   "build",      "check",       "import-csv",
                                         "render", "batch-show", "batch-build", "batch-check"};

std::size_t FilesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(CommandLineTest, AWrongCommandLineSaysWhatIsWrongThenTheUsage) {
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
        std::string usage; // the usage line that follows
    };
    const Case cases[] = {
        {{}, "no command given", "usage: talvo-menu show FILE\n"},
        {{"frob"}, "unknown command \"frob\"", "       talvo-menu batch-check FILE\n"},
        {{"show"}, "show needs FILE", "usage: talvo-menu show FILE\n"},
        {{"build", "menu.txt"}, "build needs OUT", "usage: talvo-menu build TEXT OUT\n"},
        {{"batch-build"}, "batch-build needs TEXT and OUT", "usage: talvo-menu batch-build"},
        {{"show", "a.menu", "b.menu"},
         "show takes FILE and nothing more, but \"b.menu\" follows",
         "usage: talvo-menu show FILE\n"},
        {{"import-csv", "a.csv", "b.menu", "--root"},
         "--root needs a value",
         "usage: talvo-menu import-csv [--root CAPTION] CSV OUT\n"},
        {{"check", "--root", "R", "a.menu"},
         "check takes no --root",
         "usage: talvo-menu check FILE\n"},
        {{"show", "--frob", "a.menu"}, "unknown option \"--frob\"", "usage: talvo-menu"},
        {{"show", "-x"}, "unknown option \"-x\"", "usage: talvo-menu"},
    };
    const TempDir folder;
    for (const Case& c : cases) {
        const auto run = RunTool(c.arguments, folder.Path());
        EXPECT_EQ(run.exitCode, 2) << c.says;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("talvo-menu: " + c.says + "\n")) << run.err;
        EXPECT_NE(run.err.find(c.usage), std::string::npos) << run.err;
    }
    EXPECT_EQ(FilesIn(folder.Path()), 0u);
}

// --help of a command is its own help, however it is asked, and reads or writes no file: a
// file named --help is not what is meant.
TEST(CommandLineTest, EachCommandHasItsOwnHelpAndTheirListTellsTheExitStatuses) {
    const TempDir folder;
    for (const char* name : kCommandNames) {
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {name, "--help"}, {"--help", name}, {"help", name}, {name, "x", "-h"}}) {
            const auto run = RunTool(arguments, folder.Path());
            EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
            EXPECT_TRUE(run.out.starts_with("usage: talvo-menu " + std::string(name) + " "))
                << run.out;
            EXPECT_EQ(run.err, "");
        }
    }
    EXPECT_EQ(FilesIn(folder.Path()), 0u);
    EXPECT_NE(RunTool({"show", "--help"}).out.find("builtin \"Switch Backlight\" backlight"),
              std::string::npos);
    EXPECT_NE(RunTool({"batch-build", "--help"}).out.find("press App1"), std::string::npos);

    const auto help = RunTool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* name : kCommandNames)
        EXPECT_NE(help.out.find("  talvo-menu " + std::string(name) + " "), std::string::npos)
            << name;
    EXPECT_NE(help.out.find("Exit status: 0 done; 1 bad data"), std::string::npos);
    EXPECT_NE(help.out.find("2 a wrong command line"), std::string::npos);
}

TEST(CommandLineTest, TheVersionIsOneNumberHoweverItIsAsked) {
    const auto plain = RunTool({"--version"});
    EXPECT_EQ(plain.exitCode, 0);
    ASSERT_TRUE(plain.out.starts_with("talvo-menu ")) << plain.out;
    const std::string number = plain.out.substr(11);
    EXPECT_TRUE(number.find_first_not_of("0123456789.\n") == std::string::npos &&
                number.ends_with("\n") && std::count(number.begin(), number.end(), '.') == 2)
        << number;
    EXPECT_EQ(RunTool({"show", "menu", "--version"}).out, plain.out);
}

// Options stand anywhere on the line, before the command, between its files or after them;
// "--" makes the rest files, also those whose name starts with "-".
TEST(CommandLineTest, OptionsMayStandAnywhereOnTheLine) {
    const TempDir folder;
    folder.WriteFile("desk.csv", "Terminal,xterm\n");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"import-csv", "desk.csv", "--root", "Desk", "out.menu"},
             {"import-csv", "desk.csv", "out.menu", "--root=Desk"},
             {"--root", "Desk", "import-csv", "desk.csv", "out.menu"},
             {"-v", "import-csv", "--root", "Desk", "desk.csv", "--", "out.menu"}}) {
        std::filesystem::remove(folder.Path() / "out.menu");
        const auto run = RunTool(arguments, folder.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(RunTool({"show", "out.menu"}, folder.Path()).out,
                  "popup \"Desk\"\n  command \"Terminal\" \"xterm\"\n");
    }
    folder.WriteFile("-odd.txt", "popup \"R\"\n");
    EXPECT_EQ(RunTool({"build", "--", "-odd.txt", "-"}, folder.Path()).exitCode, 0);
}

// "-" reads standard input or writes standard output wherever a command names a file, so that
// the commands can be joined by pipes.
TEST(CommandLineTest, StandardInputAndOutputStandForAnyFile) {
    const TempDir folder;
    const std::string menuText = "popup \"R\"\n  builtin \"Shift\" shift\n";
    const std::string batchText = "press App1\nbeep\n";
    folder.WriteFile("menu.txt", menuText);
    folder.WriteFile("batch.txt", batchText);
    folder.WriteFile("desk.csv", "Terminal,xterm\n");

    const auto menu = RunTool({"build", "-", "-"}, folder.Path(), "menu.txt");
    ASSERT_EQ(menu.exitCode, 0) << menu.err;
    folder.WriteFile("default.menu", menu.out);
    EXPECT_EQ(RunTool({"show", "-"}, folder.Path(), "default.menu").out, menuText);
    EXPECT_EQ(RunTool({"check", "-"}, folder.Path(), "default.menu").out,
              "<stdin>: whole: 2 entries, nested 1 level below the root\n");

    const auto batch = RunTool({"batch-build", "-", "-"}, folder.Path(), "batch.txt");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    std::string device = "\xFF\xFE";
    for (char unit : std::string("k193\r\nb\r\n"))
        device += std::string{unit, '\0'};
    EXPECT_EQ(batch.out, device);
    folder.WriteFile("Sync.btr", batch.out);
    EXPECT_EQ(RunTool({"batch-show", "-"}, folder.Path(), "Sync.btr").out, batchText);
    EXPECT_EQ(RunTool({"batch-check", "-"}, folder.Path(), "Sync.btr").out,
              "<stdin>: 2 steps in 2 lines, each as the device writes it\n");

    const auto csv = RunTool({"import-csv", "-", "-"}, folder.Path(), "desk.csv");
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    folder.WriteFile("left.menu", csv.out);
    EXPECT_EQ(RunTool({"show", "left.menu"}, folder.Path()).out,
              "popup \"Talvo\"\n  command \"Terminal\" \"xterm\"\n");
}

// A text's errors are each told as FILE:LINE: message, the first twenty of them, and the rest
// counted; nothing is written then.
TEST(CommandLineTest, EveryErrorOfATextIsToldUpToALimit) {
    const TempDir folder;
    std::string menu = "popup \"R\"\n";
    std::string batch;
    for (int i = 0; i < 25; ++i) {
        menu += "  launch \"" + std::to_string(i) + "\"\n";
        batch += "sleep x" + std::to_string(i) + "\n";
    }
    folder.WriteFile("menu.txt", menu);
    folder.WriteFile("batch.txt", batch);
    struct Case {
        std::vector<std::string> arguments;
        std::string first;
        std::string last;
    };
    const Case cases[] = {
        {{"build", "menu.txt", "default.menu"},
         "menu.txt:2: unknown keyword \"launch\"",
         "menu.txt:21: unknown keyword"},
        {{"batch-build", "batch.txt", "Sync.btr"},
         "batch.txt:1: sleep takes a whole number",
         "batch.txt:20: sleep takes"},
    };
    for (const Case& c : cases) {
        const auto run = RunTool(c.arguments, folder.Path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(c.first)) << run.err;
        const std::string file = c.arguments[1];
        const std::string end =
            file + ": and 5 more\ntalvo-menu: " + c.arguments[2] + " not written\n";
        EXPECT_TRUE(run.err.ends_with(end)) << run.err;
        EXPECT_NE(run.err.find(c.last), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 22) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / c.arguments[2]));
    }
}

TEST(CommandLineTest, ACommandThatWorkedPrintsNothingUnlessAsked) {
    const TempDir folder;
    folder.WriteFile("menu.txt", "popup \"R\"\n  command \"A\" \"a\"\n");
    folder.WriteFile("batch.txt", "beep\n");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"build", "menu.txt", "default.menu"}, {"batch-build", "batch.txt", "Sync.btr"}}) {
        const auto quiet = RunTool(arguments, folder.Path());
        EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
        EXPECT_EQ(quiet.out + quiet.err, "");
    }
    const auto told = RunTool({"build", "menu.txt", "default.menu", "--verbose"}, folder.Path());
    EXPECT_EQ(told.out, "");
    EXPECT_EQ(told.err, "talvo-menu: wrote default.menu: 2 entries, 42 bytes\n");
    EXPECT_EQ(RunTool({"-v", "batch-build", "batch.txt", "Sync.btr"}, folder.Path()).err,
              "talvo-menu: wrote Sync.btr: 1 line, 8 bytes\n");
}

} // namespace
