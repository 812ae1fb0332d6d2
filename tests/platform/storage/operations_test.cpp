// Whole-file operations: copy, move, delete, folders, atomic writes, whole reads, the journal.
#include "platform/kernel/host_io.h"
#include "platform/kernel/journal.h"
#include "platform/storage/host_fs.h"
#include "tests/platform/storage/storage_fixture.h"
#include "tests/support/bind_mount.h"
#include "tests/support/folder_watch.h"

#include <functional>

namespace {

// Runs the storage calls that work on whole files against a real host folder, then compares the
// result and last error, the names and bytes left on the host, and the lines in the journal. Paths
// are often given in another case than the host's names, so a call that missed the existing file
// would fail or leave a second one. The journal and the failure injection of kernel::host_io are
// shared state outside the fixture: lines are cleared before they are counted, and an armed step
// is set back to 0 before the checks.
class OperationsTest : public StorageTest {
protected:
    // The journal is not part of the fixture, so lines from an earlier test in the same process
    // would otherwise be counted in this one.
    OperationsTest() { journal::ClearRecent(); }
};

TEST_F(OperationsTest, CopyHonoursFailIfExistsAndNeverLeavesATemporary) {
    const struct {
        bool failIfExists;
        bool targetExists;
        bool copies;
    } cases[] = {
        {false, false, true},
        {false, true, true},
        {true, false, true},
        {true, true, false},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.failIfExists ? "fail" : "overwrite") +
                                  (c.targetExists ? " existing" : " missing");
        // Removes the whole root, so that the to.txt of one case cannot become the target of the
        // next; Write makes the folders again.
        std::filesystem::remove_all(Fs());
        Write("batch/from.txt", "new bytes");
        if (c.targetExists)
            Write("batch/to.txt", "old");
        // Cleared just before the call, so that the count below covers this copy alone.
        journal::ClearRecent();
        EXPECT_EQ(CopyFileW(u"\\Batch\\FROM.txt", u"\\batch\\to.txt", c.failIfExists) != FALSE,
                  c.copies)
            << label;
        if (!c.copies) {
            // A refused copy reports ERROR_FILE_EXISTS, while a refused move reports
            // ERROR_ALREADY_EXISTS; callers can tell the two apart.
            EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS) << label;
        }
        EXPECT_EQ(Read("batch/to.txt"), c.copies ? "new bytes" : "old") << label;
        // In all four cases to.txt was there before or has just been made, so a third name could
        // only be a leftover.
        EXPECT_EQ(Listing("batch"), (std::vector<std::string>{"from.txt", "to.txt"})) << label;
        const auto lines = journal::Recent();
        if (c.copies) {
            // Must be an ASSERT, since the next check reads lines[0].
            ASSERT_EQ(lines.size(), 1u) << label;
            // The journal keeps the paths as the caller spelled them, not the host's names; the
            // doubled backslashes are JSON escapes inside a raw string.
            EXPECT_NE(
                lines[0].find(
                    R"("event":"file.copy","from":"\\Batch\\FROM.txt","to":"\\batch\\to.txt")"),
                std::string::npos)
                << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << label;
        }
    }
}

TEST_F(OperationsTest, CopyRefusals) {
    Write("a.txt", "a");
    Write("locked.txt", "locked");
    MakeReadOnly("locked.txt");
    MakeFolder("folder");
    // A missing file in a folder that exists gives ERROR_FILE_NOT_FOUND, while a missing folder on
    // either side gives ERROR_PATH_NOT_FOUND. A folder as source or target is ERROR_ACCESS_DENIED,
    // as is a read-only target.
    const struct {
        const char16_t* from;
        const char16_t* to;
        DWORD error;
    } cases[] = {
        {u"\\missing.txt", u"\\b.txt", ERROR_FILE_NOT_FOUND},
        {u"\\missing\\a.txt", u"\\b.txt", ERROR_PATH_NOT_FOUND},
        {u"\\folder", u"\\b.txt", ERROR_ACCESS_DENIED},
        {u"\\a.txt", u"\\folder", ERROR_ACCESS_DENIED},
        {u"\\a.txt", u"\\locked.txt", ERROR_ACCESS_DENIED},
        {u"\\a.txt", u"\\missing\\b.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Overwriting is allowed here, so locked.txt is refused for being read-only and not for
        // being there.
        EXPECT_FALSE(CopyFileW(c.from, c.to, FALSE))
            << WideToUtf8(c.from) << " to " << WideToUtf8(c.to);
        EXPECT_EQ(GetLastError(), c.error) << WideToUtf8(c.from) << " to " << WideToUtf8(c.to);
    }
    EXPECT_EQ(Read("locked.txt"), "locked");
    // A refusal leaves no line, unlike a write that fails midway, which is journalled as
    // storage.write_failed.
    EXPECT_TRUE(journal::Recent().empty());
}

TEST_F(OperationsTest, MoveRenamesReplacesOnlyWhenAskedAndChangesCase) {
    Write("a.txt", "a");
    Write("b.txt", "b");
    Write("dir/inner.txt", "inner");
    EXPECT_FALSE(MoveFileW(u"\\a.txt", u"\\B.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExW(u"\\a.txt", u"\\B.TXT", MOVEFILE_REPLACE_EXISTING));
    // The replaced file keeps its host name b.txt although the call said B.TXT; on a host that
    // minds case, Read would not find it otherwise.
    EXPECT_EQ(Read("b.txt"), "a");
    EXPECT_FALSE(Exists("a.txt"));

    EXPECT_TRUE(MoveFileW(u"\\b.txt", u"\\Renamed.TXT"));
    // Source and target are the same file here, so the target's existence must not count as
    // ERROR_ALREADY_EXISTS.
    EXPECT_TRUE(MoveFileW(u"\\renamed.txt", u"\\Renamed.TXT"));
    // Listing sorts by bytes, which puts the capital R before the small d.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Renamed.TXT", "dir"}));

    EXPECT_TRUE(MoveFileW(u"\\DIR", u"\\Folder"));
    EXPECT_EQ(Read("Folder/inner.txt"), "inner");
    EXPECT_TRUE(MoveFileW(u"\\Folder\\inner.txt", u"\\inner.txt"));
    EXPECT_FALSE(MoveFileW(u"\\missing.txt", u"\\x.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileW(u"\\inner.txt", u"\\missing\\x.txt"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(OperationsTest, DeleteTakesFilesOnlyAndIsJournalled) {
    Write("skins/Old.cfg", "x");
    Write("locked.txt", "x");
    MakeReadOnly("locked.txt");
    // The row that succeeds is the last one and spells the path in another case, so the single
    // journal line checked below must carry that spelling.
    const struct {
        const char16_t* path;
        DWORD error; // 0: deleted
    } cases[] = {
        {u"\\skins", ERROR_ACCESS_DENIED},
        {u"\\", ERROR_ACCESS_DENIED},
        {u"\\locked.txt", ERROR_ACCESS_DENIED},
        {u"\\skins\\missing.cfg", ERROR_FILE_NOT_FOUND},
        {u"\\missing\\Old.cfg", ERROR_PATH_NOT_FOUND},
        {u"\\SKINS\\old.CFG", 0},
    };
    for (const auto& c : cases) {
        const BOOL deleted = DeleteFileW(c.path);
        EXPECT_EQ(deleted != FALSE, c.error == 0) << WideToUtf8(c.path);
        if (!deleted) {
            EXPECT_EQ(GetLastError(), c.error) << WideToUtf8(c.path);
        }
    }
    EXPECT_FALSE(Exists("skins/Old.cfg"));
    EXPECT_TRUE(Exists("locked.txt"));
    const auto lines = journal::Recent();
    // Five refusals and one deletion leave one line: only what was really deleted is journalled.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("event":"file.delete","path":"\\SKINS\\old.CFG")"),
              std::string::npos)
        << lines[0];
}

TEST_F(OperationsTest, FoldersAreMadeAndRemoved) {
    Write("full/file.txt", "x");
    EXPECT_TRUE(CreateDirectoryW(u"\\New", nullptr));
    EXPECT_EQ(GetFileAttributesW(u"\\new"), FILE_ATTRIBUTE_DIRECTORY);
    const struct {
        // A plain function pointer is enough because the lambdas capture nothing; they fix the
        // second argument of CreateDirectoryW so that it fits the same column as RemoveDirectoryW.
        BOOL (*call)(const char16_t*);
        const char16_t* path;
        DWORD error;
    } cases[] = {
        {[](const char16_t* p) { return CreateDirectoryW(p, nullptr); }, u"\\NEW",
         ERROR_ALREADY_EXISTS},
        {[](const char16_t* p) { return CreateDirectoryW(p, nullptr); }, u"\\full\\file.txt",
         ERROR_ALREADY_EXISTS},
        {[](const char16_t* p) { return CreateDirectoryW(p, nullptr); }, u"\\",
         ERROR_ALREADY_EXISTS},
        {[](const char16_t* p) { return CreateDirectoryW(p, nullptr); }, u"\\missing\\sub",
         ERROR_PATH_NOT_FOUND},
        {RemoveDirectoryW, u"\\full", ERROR_DIR_NOT_EMPTY},
        {RemoveDirectoryW, u"\\full\\file.txt", ERROR_ACCESS_DENIED},
        {RemoveDirectoryW, u"\\", ERROR_ACCESS_DENIED},
        {RemoveDirectoryW, u"\\gone", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call(c.path)) << WideToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << WideToUtf8(c.path);
    }
    // Comes after the table, whose first row needs the folder New to exist still.
    EXPECT_TRUE(RemoveDirectoryW(u"\\NEW"));
    EXPECT_FALSE(Exists("New"));
    EXPECT_TRUE(Exists("full/file.txt"));
}

TEST_F(OperationsTest, AtomicWriteReplacesWholeAndKeepsTheFileMode) {
    Write("Program Files/Talvo/state.dat", "old");
    MakeFolder("folder");
    ASSERT_TRUE(storage::WriteFileAtomically(u"\\program files\\talvo\\STATE.DAT", "new state", 9));
    EXPECT_EQ(Read("Program Files/Talvo/state.dat"), "new state");
    // A length of 0 is a valid write and makes an empty file.
    ASSERT_TRUE(storage::WriteFileAtomically(u"\\Program Files\\Talvo\\fresh.dat", "", 0));
    // Two names only: STATE.DAT was matched to state.dat and not put beside it.
    EXPECT_EQ(Listing("Program Files/Talvo"), (std::vector<std::string>{"fresh.dat", "state.dat"}));

    EXPECT_FALSE(storage::WriteFileAtomically(u"\\folder", "x", 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(storage::WriteFileAtomically(u"\\missing\\x.dat", "x", 1));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Program Files", "folder"}));
}

TEST_F(OperationsTest, EveryStepOfAReplaceCanFailAndLeavesTheOldFileWholeAndSaysSo) {
    // Big enough that the copy takes several writes.
    const std::string fresh(200 * 1024, 'n');
    const struct {
        const char* what;
        std::function<bool()> replace;
    } cases[] = {
        {"atomic write",
         [&] {
             return storage::WriteFileAtomically(u"\\Program Files\\Talvo\\Osmik.lnk", fresh.data(),
                                                 fresh.size());
         }},
        {"replacement flushed on a thread of its own",
         [&] {
             storage::FileReplacement replacement(u"\\Program Files\\Talvo\\Osmik.lnk",
                                                  fresh.data(), fresh.size());
             return replacement.Finish();
         }},
        {"copy",
         [] {
             return CopyFileW(u"\\Program Files\\Talvo\\fresh.bin",
                              u"\\Program Files\\Talvo\\Osmik.lnk", FALSE) != FALSE;
         }},
    };
    for (const auto& c : cases) {
        int stepsFailed = 0;
        // The loop has no fixed end, as the number of steps depends on the way of replacing. If
        // one takes n steps, passes 1 to n fail at one step each, and pass n + 1 meets no failure
        // and leaves by the break.
        for (std::uint64_t step = 1;; ++step) {
            SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(step));
            // Both files are written anew before the failure is armed. Only the copy reads
            // fresh.bin, but with it there in every case one expected listing serves all three.
            Write("Program Files/Talvo/Osmik.lnk", "old shortcut");
            Write("Program Files/Talvo/fresh.bin", fresh);
            journal::ClearRecent();
            // The counter is compared with its earlier value because it keeps counting over the
            // passes.
            const std::uint64_t before = kernel::host_io::FailuresInjected();
            kernel::host_io::FailStep(step);
            const bool replaced = c.replace();
            // Taken at once, before the calls and checks below can change the last error.
            const DWORD error = GetLastError();
            kernel::host_io::FailStep(0);
            EXPECT_EQ(Listing("Program Files/Talvo"),
                      (std::vector<std::string>{"Osmik.lnk", "fresh.bin"}));
            EXPECT_TRUE(std::filesystem::is_empty(Temporaries())) << "a temporary was left";
            // No failure was injected, so the replacement ended before reaching this step number
            // and must have worked in full.
            if (kernel::host_io::FailuresInjected() == before) {
                EXPECT_TRUE(replaced);
                EXPECT_EQ(Read("Program Files/Talvo/Osmik.lnk"), fresh);
                break;
            }
            ++stepsFailed;
            EXPECT_FALSE(replaced);
            EXPECT_EQ(error, ERROR_DISK_FULL);
            EXPECT_EQ(Read("Program Files/Talvo/Osmik.lnk"), "old shortcut");
            const auto lines = journal::Recent();
            ASSERT_EQ(lines.size(), 1u);
            // 112 is the value of ERROR_DISK_FULL, the same error the caller got.
            EXPECT_NE(lines[0].find(R"("event":"storage.write_failed",)"
                                    R"("path":"\\Program Files\\Talvo\\Osmik.lnk",)"
                                    R"("error":112)"),
                      std::string::npos)
                << lines[0];
        }
        // A lower bound, not an exact count, since several writes add steps; it catches an
        // injection that never takes hold, where the first pass would simply succeed.
        EXPECT_GE(stepsFailed, 3) << c.what << ": the write, the flush and the rename";
    }
}

// Every way of putting a whole file in place makes its temporary in the temporary folder, so
// that the folder of the file only ever sees the file arrive under its own name.
TEST_F(OperationsTest, AReplacementsTemporaryIsMadeInTheTemporaryFolderAndNeverBesideItsFile) {
    Write("My Documents/from.txt", "copied");
    const std::filesystem::path documents = Fs() / "My Documents";
    // The watch starts after from.txt is written, so that file's creation is not among the
    // happenings.
    testing_support::FolderWatch watch;
    ASSERT_TRUE(watch.Watch(documents));
    ASSERT_TRUE(watch.Watch(Temporaries()));
    ASSERT_TRUE(storage::WriteFileAtomically(u"\\My Documents\\written.txt", "written", 7));
    storage::FileReplacement replacement(u"\\My Documents\\replaced.txt", "replaced", 8);
    ASSERT_TRUE(replacement.Finish());
    ASSERT_TRUE(CopyFileW(u"\\My Documents\\from.txt", u"\\My Documents\\copy.txt", TRUE));
    const auto happenings = watch.Take();
    // Three files appear in this folder, yet none counts as created there, because each arrives by
    // a rename.
    EXPECT_EQ(testing_support::FolderWatch::Created(happenings, documents),
              std::vector<std::string>{});
    const std::vector<std::string> made =
        testing_support::FolderWatch::Created(happenings, Temporaries());
    // One temporary for each of the three replacements: the atomic write, the FileReplacement and
    // the copy.
    EXPECT_EQ(made.size(), 3u);
    for (const std::string& name : made)
        EXPECT_TRUE(kernel::host_io::IsTemporaryName(name)) << name;
    EXPECT_EQ(Read("My Documents/written.txt"), "written");
    EXPECT_EQ(Read("My Documents/replaced.txt"), "replaced");
    EXPECT_EQ(Read("My Documents/copy.txt"), "copied");
    EXPECT_TRUE(std::filesystem::is_empty(Temporaries()));
}

// Where a rename from the temporary folder cannot reach (a folder of another mount, or no
// temporary folder at all), the temporary is made beside the file under a name no device path
// or listing can reach, and the file is still replaced whole.
TEST_F(OperationsTest, WhereTheTemporaryFolderCannotServeTheTemporaryIsBesideTheFileUnseen) {
    const std::filesystem::path elsewhere = Outside() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    MakeFolder("Mounted");
    // On Linux a rename from one mount to another fails even when both lie on the same file
    // system, so a bind mount is enough to put the folder out of reach.
    testing_support::BindMount mounted(elsewhere, Fs() / "Mounted");
    MakeFolder("Plain");
    struct Case {
        const char* what;
        const char16_t* path;
        std::filesystem::path folder;
        bool withTemporaryFolder;
    };
    // The case without a temporary folder needs no rights from the host, so it is always run; the
    // mount is added only where it could be made.
    std::vector<Case> cases = {{"no temporary folder", u"\\Plain\\a.txt", Fs() / "Plain", false}};
    if (mounted.Mounted())
        cases.push_back({"another mount", u"\\Mounted\\a.txt", Fs() / "Mounted", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has already set a temporary folder. Setting the root again drops it, which
        // the first case relies on, and the second case then has to name it anew.
        storage::SetRoot(Fs());
        if (c.withTemporaryFolder)
            storage::SetTemporaryFolder(Temporaries());
        testing_support::FolderWatch watch;
        ASSERT_TRUE(watch.Watch(c.folder));
        ASSERT_TRUE(storage::WriteFileAtomically(c.path, "whole", 5));
        const std::vector<std::string> made =
            testing_support::FolderWatch::Created(watch.Take(), c.folder);
        ASSERT_EQ(made.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. The colon in it is what keeps the name out of device paths and listings.
        EXPECT_EQ(made[0].rfind("~tmp:", 0), 0u) << made[0];
        EXPECT_FALSE(storage::detail::IsDeviceName(made[0]));
        // ReadFile wants a path relative to the test's own folder, so for the first case this
        // comes to fs/Plain/a.txt.
        EXPECT_EQ(temp_.ReadFile(c.folder.lexically_relative(temp_.Path()) / "a.txt"), "whole");
        // Reads the host folder directly, since a device search would hide a leftover temporary
        // with a colon in its name.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(c.folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
    }
    // Skips only at the end, so that the case without a temporary folder has been checked by then.
    if (!mounted.Mounted())
        GTEST_SKIP() << "the host does not allow this test to mount a folder";
}

TEST_F(OperationsTest, ReadWholeFileHonoursTheLimit) {
    Write("menu.bin", "12345");
    // The limit is inclusive: five bytes pass with a limit of 5. With 4 the read fails as a whole
    // and gives no shortened content.
    EXPECT_EQ(storage::ReadWholeFile(u"\\MENU.BIN", 5), "12345");
    EXPECT_EQ(storage::ReadWholeFile(u"\\menu.bin", 4), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(storage::ReadWholeFile(u"\\missing.bin", 5), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
