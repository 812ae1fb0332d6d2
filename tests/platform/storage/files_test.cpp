// File handles: the dispositions of CreateFileW, access checks, reading, writing and seeking.
#include "tests/platform/storage/storage_fixture.h"

#include <optional>
#include <sys/stat.h>

namespace {

// Runs the file calls with device paths while preparing and checking the same files directly in
// the host folder behind them. Tables cover the outcomes of opening by disposition, access and
// spelling; other tests follow a single handle through reads, writes, seeks and closing, or pass
// it to calls meant for another kind. Most failures are checked in two ways, by the last error and
// by what remains on disk. The last error is read straight after the call, before another call can
// change it.
class FilesTest : public StorageTest {};

// Marks cases where the call's last error is not checked.
constexpr DWORD kAnyError = 0xFFFFFFFFu;

struct DispositionCase {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;                      // the last error after the call, or kAnyError
    std::optional<std::string> after; // the file's bytes afterwards; nothing: no file
};

TEST_F(FilesTest, DispositionsOnExistingAndMissingFiles) {
    // CREATE_ALWAYS and OPEN_ALWAYS succeed either way, and the last error tells the caller which
    // happened: ERROR_ALREADY_EXISTS for an existing file, ERROR_SUCCESS for a new one.
    const DispositionCase cases[] = {
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_NEW, false, true, kAnyError, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_EXISTING, true, true, kAnyError, "old"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, std::nullopt},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, true, true, kAnyError, ""},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string label = "disposition " + std::to_string(c.disposition) +
                                  (c.exists ? " on an existing file" : " on a missing file");
        // Together with the removal of F.TXT at the end of the round, this clears both spellings,
        // so each case starts without the file.
        std::filesystem::remove(Fs() / "f.txt");
        if (c.exists)
            Write("f.txt", "old");
        // An arbitrary marker: the cases that expect ERROR_SUCCESS pass only if the call itself
        // resets the last error.
        SetLastError(12345);
        HANDLE file = CreateFileW(u"\\F.TXT", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  c.disposition, 0, nullptr);
        const DWORD error = GetLastError();
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << label;
        if (c.error != kAnyError) {
            EXPECT_EQ(error, c.error) << label;
        }
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file)) << label;
        }
        // A new file takes the caller's spelling; an existing one keeps its own.
        const std::filesystem::path name = c.exists ? "f.txt" : "F.TXT";
        // A refused open of a missing file must not leave an empty file behind.
        EXPECT_EQ(Exists(name), c.after.has_value()) << label;
        if (c.after) {
            EXPECT_EQ(Read(name), *c.after) << label;
        }
        std::filesystem::remove(Fs() / "F.TXT");
    }
}

TEST_F(FilesTest, FoldersAndReadOnlyFilesRefuseWhatTheyCannotGive) {
    MakeFolder("folder");
    Write("locked.txt", "locked");
    MakeReadOnly("locked.txt");
    // The truncating case asks for read access only and is still refused, because cutting the file
    // would change it. Plain reading of the same file is allowed.
    const struct {
        const char16_t* path;
        DWORD access;
        DWORD disposition;
        bool opens;
    } cases[] = {
        {u"\\folder", GENERIC_READ, OPEN_EXISTING, false},
        {u"\\", GENERIC_READ, OPEN_EXISTING, false},
        {u"\\folder", GENERIC_WRITE, CREATE_ALWAYS, false},
        {u"\\locked.txt", GENERIC_WRITE, OPEN_EXISTING, false},
        {u"\\locked.txt", GENERIC_READ, TRUNCATE_EXISTING, false},
        {u"\\locked.txt", GENERIC_READ, OPEN_EXISTING, true},
    };
    for (const auto& c : cases) {
        const std::string label = WideToUtf8(c.path) + " access " + std::to_string(c.access);
        HANDLE file = CreateFileW(c.path, c.access, 0, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << label;
        if (file == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << label;
        } else {
            CloseHandle(file);
        }
    }
    // The refused truncation must not have emptied the file before failing.
    EXPECT_EQ(Read("locked.txt"), "locked");

    HANDLE reader =
        CreateFileW(u"\\locked.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The 7 is a marker; the 0 expected below shows that a failed write resets the count.
    DWORD written = 7;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(written, 0u);
    CloseHandle(reader);
}

TEST_F(FilesTest, ReadWriteSeekAndCut) {
    HANDLE file = CreateFileW(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);

    char buffer[16] = {};
    // The write left the position at 11, so reading from the start needs a seek back.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    ASSERT_TRUE(ReadFile(file, buffer, 5, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "hello");
    // The file has 11 bytes, so 5 back from the end is 6. One step further gives 7, and the next
    // read finds the four bytes from there on.
    EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_CURRENT), 7u);
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    // Only the bytes counted in done are new; the rest of the buffer is left from before, so the
    // length is passed explicitly.
    EXPECT_EQ(std::string(buffer, done), "orld");
    // At the end a read succeeds with nothing.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u);

    // A position before the start is refused. The return value could also be the low half of a
    // valid position, which is why the last error is checked too.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The high half makes the distance 4294967296 + 5, far past the end, which a seek allows. The
    // result comes back split: 5 returned, 1 in high.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(file, 5, &high, FILE_BEGIN), 5u);
    EXPECT_EQ(high, 1);
    // Moving by 0 from the current position is a query; high goes in as 0 and must come back as 1.
    high = 0;
    EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 5u);
    EXPECT_EQ(high, 1);

    // SetEndOfFile cuts at the current position, so the seek back to 5 is what shortens the file
    // from 11 bytes to "hello". Without it the end would be set beyond 4 GB.
    EXPECT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(file));
    // The 9 shows that the high half is written even when it is zero.
    DWORD sizeHigh = 9;
    EXPECT_EQ(GetFileSize(file, &sizeHigh), 5u);
    EXPECT_EQ(sizeHigh, 0u);
    EXPECT_TRUE(FlushFileBuffers(file));
    ASSERT_TRUE(CloseHandle(file));
    EXPECT_EQ(Read("data.bin"), "hello");

    // The handle is closed by now, so each call must refuse it.
    EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, HandlesOfOtherKindsAreNotFiles) {
    Write("a.txt", "a");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"\\*.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    char byte;
    EXPECT_FALSE(ReadFile(find, &byte, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HANDLE file = CreateFileW(u"\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextFileW(file, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The wrong kind of close must fail and leave the handle open, since CloseHandle has to
    // succeed right after it.
    EXPECT_FALSE(FindClose(file));
    EXPECT_TRUE(CloseHandle(file));
    // The search handle, too, must survive the failed ReadFile above.
    EXPECT_TRUE(FindClose(find));
}

TEST_F(FilesTest, AFullDiskFailsTheWriteAndLeavesAnAtomicTargetWhole) {
    Write("keep.txt", "old contents");
    const std::string big(64 * 1024, 'x');
    HANDLE file = CreateFileW(u"\\new.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // Results are kept in variables and checked after the block, so that the test framework does
    // no output while the size limit is in force.
    BOOL wrote;
    DWORD writeError;
    bool replaced;
    DWORD atomicError;
    {
        // The limit of 4096 bytes stands in for a full disk against 65536 bytes to write; it ends
        // with this block.
        FileSizeLimit limit(4096);
        wrote = WriteFile(file, big.data(), static_cast<DWORD>(big.size()), &written, nullptr);
        writeError = GetLastError();
        replaced = storage::WriteFileAtomically(u"\\keep.txt", big.data(), big.size());
        atomicError = GetLastError();
    }
    CloseHandle(file);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(writeError, ERROR_DISK_FULL);
    // The part that did fit is reported although the write as a whole failed.
    EXPECT_EQ(written, 4096u);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(atomicError, ERROR_DISK_FULL);
    EXPECT_EQ(Read("keep.txt"), "old contents");
    // The plain write leaves its partial new.bin, but the atomic write leaves no temporary file.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"keep.txt", "new.bin"}));
}

// Reading an existing file takes a shorter way when the path is spelled as the host spells it;
// every spelling must reach the same file, and neither way may follow a link or open what is
// not a plain file.
TEST_F(FilesTest, ReadingReachesTheSameFileWhateverTheSpellingAndNothingElse) {
    Write("Docs/Notes/today.txt", "today");
    Write("outside.txt", "outside");
    // A relative link stays inside the root, so only the refusal of links keeps it out.
    std::filesystem::create_directory_symlink("Docs", Fs() / "Linked");
    std::filesystem::create_symlink(Fs() / "outside.txt", Fs() / "Docs/Notes/link.txt");
    // Opening a pipe for reading normally waits for a writer, so a pipe that is not refused could
    // hang the test.
    ASSERT_EQ(::mkfifo((Fs() / "Docs/Notes/pipe").c_str(), 0600), 0);
    // A missing last name gives ERROR_FILE_NOT_FOUND, a missing folder on the way
    // ERROR_PATH_NOT_FOUND. Links, pipes and folders exist but are denied.
    const struct {
        const char16_t* path;
        std::optional<std::string> bytes; // nothing: refused with error
        DWORD error;
    } cases[] = {
        {u"\\Docs\\Notes\\today.txt", "today", 0},
        {u"\\docs\\NOTES\\Today.TXT", "today", 0},
        {u"Docs/Notes/today.txt", "today", 0},
        {u"\\Linked\\Notes\\today.txt", std::nullopt, ERROR_ACCESS_DENIED},
        {u"\\Docs\\Notes\\link.txt", std::nullopt, ERROR_ACCESS_DENIED},
        {u"\\Docs\\Notes\\pipe", std::nullopt, ERROR_ACCESS_DENIED},
        {u"\\Docs\\Notes", std::nullopt, ERROR_ACCESS_DENIED},
        {u"\\Docs\\Notes\\missing.txt", std::nullopt, ERROR_FILE_NOT_FOUND},
        {u"\\Docs\\Missing\\today.txt", std::nullopt, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        const std::string label = WideToUtf8(c.path);
        SetLastError(0);
        // The limit of 100 is above every content used here, so it cannot be the cause of a
        // refusal.
        const std::optional<std::string> bytes = storage::ReadWholeFile(c.path, 100);
        EXPECT_EQ(bytes, c.bytes) << label;
        HANDLE file =
            CreateFileW(c.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.bytes.has_value()) << label;
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            continue;
        }
        // By now this is the error of CreateFileW; ReadWholeFile is checked only by its result.
        EXPECT_EQ(GetLastError(), c.error) << label;
    }
}

} // namespace
