// The talvo-menu command: its commands over files, their messages and exit statuses, the atomic
// replacement of the file it writes, and runs of the built program.
#include "tools/menu_command.h"

#include "tests/support/device_run.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::ReadHostFile;
using testing_support::TempDir;
using testing_support::TestDataPath;
using tool_run::MenuToolBinary;

// Tests the menu command in two ways. The MenuToolTest cases call RunMenuTool inside the test
// process through Tool, which gathers the status and both output streams in a ToolRun. The
// MenuToolBinaryTest cases start the built program, for what needs a real process: its exit code,
// a standard output that fails, a write cut short by a signal. Files to be written go into a
// temporary folder of the test, where a build or an import makes a menu file and show reads it
// back; the damaged menus with fixed messages come from the fuzz corpus.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The arguments start with the command, without a program name before it. The two streams are kept
// apart so that a test can tell what belongs on standard output from what belongs on standard
// error.
ToolRun Tool(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.status = RunMenuTool(arguments, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Corpus(const std::string& name) {
    return TestDataPath("../fuzz/corpus/menu_file/" + name).string();
}

// Written exactly as show prints a menu (two spaces a level, no comments, the built-in command by
// name), because the tests compare show's output with it byte for byte. The percent sign is in a
// parameter, where the build accepts it, unlike in a path.
const std::string kMenuText = "popup \"Talvo\"\n"
                              "  command \"Notes\" \"\\Windows\\notes.exe\"\n"
                              "  popup \"Games \"\"new\"\"\"\n"
                              "    command \"Lights\" \"\\Windows\\lights.exe\" \"-level 50%\"\n"
                              "  separator\n"
                              "  builtin \"Switch Backlight\" backlight\n";

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(MenuToolTest, BuildShowAndCheckAgreeOnAFile) {
    const TempDir folder;
    folder.WriteFile("menu.txt", kMenuText);
    const std::string text = (folder.Path() / "menu.txt").string();
    const std::string file = (folder.Path() / "default.menu").string();

    const ToolRun build = Tool({"build", text, file});
    ASSERT_EQ(build.status, kMenuToolDone) << build.err;
    EXPECT_EQ(build.out, "");
    const ToolRun show = Tool({"show", file});
    EXPECT_EQ(show.status, kMenuToolDone) << show.err;
    EXPECT_EQ(show.out, kMenuText);
    const ToolRun check = Tool({"check", file});
    EXPECT_EQ(check.status, kMenuToolDone);
    // The root is among the 6 entries but not among the levels: Lights, inside Games, inside the
    // root, is 2 below it.
    EXPECT_EQ(check.out, file + ": whole: 6 entries, nested 2 levels below the root\n");
}

TEST(MenuToolTest, ARefusedBuildWritesNothingAndAnAcceptedOneReplacesTheFileWhole) {
    const TempDir folder;
    const std::string file = (folder.Path() / "default.menu").string();
    // These bytes are no menu, so the refused build can be seen to leave them alone, and the
    // accepted one shows that the old file need not be a menu to be replaced.
    folder.WriteFile("default.menu", "old bytes");
    ::chmod(file.c_str(), 0640);
    folder.WriteFile("bad.txt", "popup \"R\"\n  command \"A\" \"a\"\n command \"B\" \"b\"\n");
    folder.WriteFile("good.txt", kMenuText);

    const ToolRun refused = Tool({"build", (folder.Path() / "bad.txt").string(), file});
    EXPECT_EQ(refused.status, kMenuToolRefused);
    EXPECT_TRUE(Contains(refused.err, "bad.txt:3: bad indentation")) << refused.err;
    EXPECT_TRUE(Contains(refused.err, "talvo-menu: " + file + " not written")) << refused.err;
    EXPECT_EQ(folder.ReadFile("default.menu"), "old bytes");

    const ToolRun built = Tool({"build", (folder.Path() / "good.txt").string(), file});
    ASSERT_EQ(built.status, kMenuToolDone) << built.err;
    EXPECT_NE(folder.ReadFile("default.menu"), "old bytes");
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mode set above has to be carried over to the replacement; a newly created file would
    // otherwise have the mode it was created with. The mask leaves out the bits for the file's
    // type.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // No temporary file is left beside it, after a refusal or a write.
    EXPECT_EQ(Names(folder.Path()),
              (std::vector<std::string>{"bad.txt", "default.menu", "good.txt"}));

    // A folder that cannot be written keeps the old file and says why.
    const ToolRun nowhere =
        Tool({"build", (folder.Path() / "good.txt").string(), "/nonexistent/dir/x.menu"});
    EXPECT_EQ(nowhere.status, kMenuToolRefused);
    EXPECT_TRUE(Contains(nowhere.err, "/nonexistent/dir/x.menu")) << nowhere.err;
}

TEST(MenuToolTest, CheckSaysWhereAFileIsDamagedAndWhatTheProgramKeeps) {
    const ToolRun truncated = Tool({"check", Corpus("truncated.menu")});
    EXPECT_EQ(truncated.status, kMenuToolRefused);
    // Entries are counted from 1 with the root as the first, so damage in entry 5 leaves 4 to
    // keep.
    EXPECT_TRUE(Contains(truncated.out, "damaged at byte 152, entry 5 (in \"Talvo\" > \"Games\"): "
                                        "the file ends inside a record of 24 bytes"))
        << truncated.out;
    EXPECT_TRUE(Contains(truncated.out, "keeps the 4 entries before that (and keeps the file as "
                                        "truncated.menu.damaged):\n"
                                        "popup \"Talvo\"\n"
                                        "  popup \"Games\"\n"))
        << truncated.out;

    const ToolRun size = Tool({"check", Corpus("damaged_size.menu")});
    EXPECT_EQ(size.status, kMenuToolRefused);
    EXPECT_TRUE(Contains(size.out, "size word says 13 bytes")) << size.out;

    // show prints what is kept of a damaged file and says that it is damaged.
    const ToolRun show = Tool({"show", Corpus("truncated.menu")});
    EXPECT_EQ(show.status, kMenuToolRefused);
    // The kept part goes to standard output and the warning to standard error, so the printed text
    // is still menu text by itself, and the status tells a script of the damage.
    EXPECT_TRUE(show.out.starts_with("popup \"Talvo\"\n  popup \"Games\"\n")) << show.out;
    EXPECT_TRUE(Contains(show.err, "is damaged")) << show.err;
}

// Files that are not damaged but are not exactly one menu either.
TEST(MenuToolTest, CheckTellsOfExtraBytesAnEmptyFileAndBytesThatWouldChange) {
    const TempDir folder;
    const std::string whole = ReadHostFile(Corpus("left.menu"));
    folder.WriteFile("trailing.menu", whole + "junk");
    folder.WriteFile("empty.menu", "");
    // The root's record says 18 bytes where its texts take 16; the reader drops the rest.
    std::string padded("\x12\0\0\0\x01\0\0\0R\0\0\0\0\0\0\0\xAA\xBB\0\0\0\0\0\0\0\0", 26);
    folder.WriteFile("padded.menu", padded);

    const ToolRun trailing = Tool({"check", (folder.Path() / "trailing.menu").string()});
    EXPECT_EQ(trailing.status, kMenuToolRefused);
    // Computed from the size of left.menu, so that a change of that file in the corpus does not
    // break the test. Both check and show have to use these words.
    const std::string ends =
        "the menu ends at byte " + std::to_string(whole.size()) + " and 4 bytes follow";
    EXPECT_TRUE(Contains(trailing.out, ends)) << trailing.out;
    // show prints the menu, and says in check's words that the file is not whole.
    const ToolRun shown = Tool({"show", (folder.Path() / "trailing.menu").string()});
    EXPECT_EQ(shown.status, kMenuToolRefused);
    EXPECT_EQ(shown.out, Tool({"show", Corpus("left.menu")}).out);
    EXPECT_TRUE(Contains(shown.err, "trailing.menu is not whole: " + ends)) << shown.err;
    const ToolRun empty = Tool({"check", (folder.Path() / "empty.menu").string()});
    EXPECT_EQ(empty.status, kMenuToolRefused);
    EXPECT_TRUE(Contains(empty.out, "holds no menu")) << empty.out;
    const ToolRun changed = Tool({"check", (folder.Path() / "padded.menu").string()});
    // Not a refusal, unlike the extra bytes: the menu is read whole, and only saving it would
    // change the file. The change starts at byte 0 because the record's size itself, 18, would be
    // written as another number.
    EXPECT_EQ(changed.status, kMenuToolDone) << changed.out;
    EXPECT_TRUE(Contains(changed.out, "from byte 0 on, the program would save it with other "
                                      "bytes"))
        << changed.out;
}

TEST(MenuToolTest, ImportCsvWritesTheMenuAndTellsWhatItLeftOut) {
    const TempDir folder;
    folder.WriteFile("menu.csv", "Terminal,xterm\nPipe,^pipe(make-menu)\nMore,^checkout(more)\n"
                                 "^tag(more)\nEditor,vi notes.txt\n");
    const std::string file = (folder.Path() / "left.menu").string();
    const ToolRun imported =
        Tool({"import-csv", "--root", "Left Menu", (folder.Path() / "menu.csv").string(), file});
    ASSERT_EQ(imported.status, kMenuToolDone) << imported.err;
    EXPECT_TRUE(Contains(imported.err, "menu.csv:2: ^pipe() has no counterpart")) << imported.err;
    EXPECT_EQ(Tool({"show", file}).out, "popup \"Left Menu\"\n"
                                        "  command \"Terminal\" \"xterm\"\n"
                                        "  popup \"More\"\n"
                                        "    command \"Editor\" \"vi\" \"notes.txt\"\n");

    folder.WriteFile("bad.csv", "A,^checkout(none)\n");
    // OUT is a name that does not exist yet, so a file created before the refusal would be seen
    // below.
    const ToolRun refused =
        Tool({"import-csv", (folder.Path() / "bad.csv").string(), file + ".new"});
    EXPECT_EQ(refused.status, kMenuToolRefused);
    EXPECT_TRUE(Contains(refused.err, "bad.csv:1: ^checkout(none) names no ^tag(none)"))
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));

    // OUT that is not a regular file is refused, and stays what it was.
    const std::string pipe = (folder.Path() / "pipe.menu").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Opening a FIFO for writing normally waits until something opens it for reading, and nothing
    // does here. The kind of file has to be found out without such an open, or the test would
    // hang.
    const ToolRun fifo = Tool({"import-csv", (folder.Path() / "menu.csv").string(), pipe});
    EXPECT_EQ(fifo.status, kMenuToolRefused);
    EXPECT_TRUE(Contains(fifo.err, "cannot write " + pipe + ": it is a named pipe (FIFO)"))
        << fifo.err;
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(MenuToolTest, AMissingFileIsTold) {
    const ToolRun missing = Tool({"show", "/nonexistent.menu"});
    EXPECT_EQ(missing.status, kMenuToolRefused);
    EXPECT_TRUE(Contains(missing.err, "cannot open /nonexistent.menu")) << missing.err;
}

TEST(MenuToolBinaryTest, BuildsAFileAndShowsItAgain) {
    const TempDir folder;
    folder.WriteFile("menu.txt", kMenuText);
    const auto build = testing_support::RunProgram(
        {.arguments = {MenuToolBinary(), "build", "menu.txt", "default.menu"},
         .folder = folder.Path()});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    const auto show = testing_support::RunProgram(
        {.arguments = {MenuToolBinary(), "show", "default.menu"}, .folder = folder.Path()});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(show.out, kMenuText);
    const auto check = testing_support::RunProgram(
        {.arguments = {MenuToolBinary(), "check", Corpus("damaged_size.menu")}});
    EXPECT_EQ(check.exitCode, 1);
}

// Text that cannot be written is lost, so the command fails, whatever it was printing.
TEST(MenuToolBinaryTest, AStandardOutputThatCannotBeWrittenFailsTheCommand) {
    // On Linux /dev/full can be opened, but a write to it fails for lack of space.
    if (!std::filesystem::is_character_file("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const TempDir folder;
    folder.WriteFile("menu.txt", kMenuText);
    // The program runs in the temporary folder, where a relative corpus path would lead elsewhere.
    const std::string whole = std::filesystem::absolute(Corpus("left.menu")).string();
    // Output this short may stay in a buffer until it is flushed, so a command has to flush and
    // look at the result before it settles its exit status. With - as OUT, build writes to
    // standard output too.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"show", whole}, {"check", whole}, {"build", "menu.txt", "-"}, {"--help"}}) {
        SCOPED_TRACE(arguments[0]);
        // sh -c takes the argument after the script as $0 and the rest as $@, so the paths need no
        // quoting inside the script. The exec puts the program in the shell's place, so the exit
        // code is the program's own.
        std::vector<std::string> command = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full",
                                            MenuToolBinary().string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto run =
            testing_support::RunProgram({.arguments = command, .folder = folder.Path()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(Contains(run.err, "talvo-menu: cannot write standard output: No space left"))
            << run.err;
    }
}

// A write that stops part-way, with an error or with the process killed (a file size limit
// does either), leaves OUT and its folder as they were.
TEST(MenuToolBinaryTest, AWriteThatStopsPartWayLeavesTheFolderAsItWas) {
    const TempDir folder;
    std::string text = "popup \"Talvo\"\n";
    // The menu must outgrow the limit of 8 blocks, which is at most 8192 bytes with blocks of 512
    // or 1024. The 2000 paths of 18 characters alone come to 36000 bytes, even at one byte a
    // character.
    for (int i = 0; i < 2000; ++i)
        text += "  command \"Entry " + std::to_string(i) + "\" \"\\Windows\\entry.exe\"\n";
    folder.WriteFile("menu.txt", text);
    folder.WriteFile("default.menu", "old bytes");
    const std::vector<std::string> before = Names(folder.Path());

    struct Stop {
        const char* how;
        const char* shell; // run with the binary as $0
        // The exec matters for the killed case, where -1 is expected: a shell left in between
        // would turn the death by signal into an ordinary exit status above 128.
        int exitCode;
        const char* message;
    };
    // An ignored signal stays ignored through exec, so the trap in the second case reaches the
    // program: its write then returns an error instead of ending the process, and it can still
    // report it.
    for (const Stop& stop : {
             // The limit's signal kills the process in its write.
             Stop{"killed", "ulimit -f 8; exec \"$0\" build menu.txt default.menu", -1, ""},
             // With the signal ignored the write fails, and the command says so.
             Stop{"failed", "trap '' XFSZ; ulimit -f 8; exec \"$0\" build menu.txt default.menu", 1,
                  "cannot write default.menu: File too large"},
         }) {
        SCOPED_TRACE(stop.how);
        const auto run = testing_support::RunProgram(
            {.arguments = {"sh", "-c", stop.shell, MenuToolBinary().string()},
             .folder = folder.Path()});
        EXPECT_EQ(run.exitCode, stop.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.err, stop.message)) << run.err;
        // A killed process cannot remove anything, so a temporary file with a name would still be
        // listed here. The old bytes below show in turn that OUT was not overwritten in place.
        EXPECT_EQ(Names(folder.Path()), before);
        EXPECT_EQ(folder.ReadFile("default.menu"), "old bytes");
    }
}

} // namespace
