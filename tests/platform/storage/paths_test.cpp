// Device paths: mapping onto the root, case-insensitive names, confinement, attribute errors.
#include "tests/platform/storage/storage_fixture.h"
#include "tests/support/bind_mount.h"

#include <functional>

namespace {

// Checks how device paths reach host files under the root: lookup, attributes, the length limit,
// refusal of symbolic links, and folder identity. The base constructor creates the root folder and
// hands it to storage::SetRoot before this constructor fills it with the files the tests share. A
// test then adds what it needs through the host-side helpers, calls the device functions with
// UTF-16 paths, and compares the result. The error of a failed call is one value that later calls
// may replace, so it is read before the next device call.
class PathsTest : public StorageTest {
protected:
    PathsTest() {
        Write("Program Files/Talvo/talvo.exe", "exe");
        Write("skins/Blue.cfg", "[Talvo]\n");
        Write("readonly.txt", "r");
        // The file has to exist first: this form of filesystem::permissions throws on a missing
        // path.
        MakeReadOnly("readonly.txt");
        // U+00FC in UTF-8, then "ber.txt". The literal is split because a hex escape runs on
        // through every hex digit, and b and e are hex digits.
        Write("\xC3\xBC"
              "ber.txt",
              "u");
    }
};

struct AttributeCase {
    const char16_t* path;
    DWORD attributes; // INVALID_FILE_ATTRIBUTES when error is expected
    // Compared only in rows that expect INVALID_FILE_ATTRIBUTES; the 0 in the other rows is not
    // checked.
    DWORD error;
};

TEST_F(PathsTest, AttributesAndTheErrorsOfMissingPaths) {
    // Doubled separators and "." are skipped. If only the last name is missing the error is
    // ERROR_FILE_NOT_FOUND; if a folder before it is missing, or is a file such as Blue.cfg, it is
    // ERROR_PATH_NOT_FOUND. ".." gets that error too, even in \skins\..\readonly.txt, which would
    // end inside the root. /etc/passwd is looked up below the root, where there is no etc folder.
    const AttributeCase cases[] = {
        {u"\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {u"\\Program Files", FILE_ATTRIBUTE_DIRECTORY, 0},
        {u"\\Program Files\\Talvo\\talvo.exe", FILE_ATTRIBUTE_ARCHIVE, 0},
        {u"\\PROGRAM FILES\\talvo\\Talvo.EXE", FILE_ATTRIBUTE_ARCHIVE, 0},
        {u"/Program Files/Talvo/talvo.exe", FILE_ATTRIBUTE_ARCHIVE, 0},
        {u"Program Files\\Talvo\\talvo.exe", FILE_ATTRIBUTE_ARCHIVE, 0},
        {u"\\\\Program Files\\\\.\\Talvo//talvo.exe", FILE_ATTRIBUTE_ARCHIVE, 0},
        {u"\\\u00DCBER.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
        {u"\\readonly.txt", FILE_ATTRIBUTE_READONLY, 0},
        {u"\\missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {u"\\skins\\missing.cfg", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {u"\\missing\\file.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {u"\\skins\\Blue.cfg\\file.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {u"\\skins\\..\\readonly.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {u"..\\..\\etc\\passwd", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {u"/etc/passwd", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {u"C:\\Windows", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        {u"\\skins\\*.cfg", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        {u"\\a\u0001b", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        {u"\\a|b", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        const std::string label = WideToUtf8(c.path);
        // Clears the error of the row before, so that a call which fails without setting one is
        // noticed.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(c.path), c.attributes) << label;
        if (c.attributes == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(GetLastError(), c.error) << label;
        }
    }
}

TEST_F(PathsTest, ResolvesEachNameWithoutRegardToCasePreferringTheExactOne) {
    // These two names differ only in case, so the host file system must keep them apart. In byte
    // order README.TXT comes first: the second byte is 0x45 against 0x65.
    Write("Readme.txt", "mixed");
    Write("README.TXT", "upper");
    struct {
        const char16_t* path;
        // Relative to the device root; Fs() is put in front for the comparison.
        std::filesystem::path host;
    } cases[] = {
        {u"\\README.TXT", "README.TXT"},
        {u"\\Readme.txt", "Readme.txt"},
        // Neither spelling is exact: the first in byte order wins, every time.
        {u"\\readme.TXT", "README.TXT"},
        {u"\\SKINS\\blue.CFG", "skins/Blue.cfg"},
        // A missing last name keeps the caller's spelling, in a folder found without case.
        {u"\\Skins\\New.cfg", "skins/New.cfg"},
    };
    for (const auto& c : cases) {
        auto host = storage::ResolvePath(c.path);
        // ASSERT ends the test here, because *host below may not be read when nothing was
        // resolved.
        ASSERT_TRUE(host) << WideToUtf8(c.path);
        EXPECT_EQ(*host, Fs() / c.host) << WideToUtf8(c.path);
    }
}

TEST_F(PathsTest, PathsOfMaxPathUnitsOrMoreFail) {
    const std::string folder(100, 'a');
    // The folder with its two separators takes 1 + 100 + 1 = 102 units. All 158 letters bring the
    // path to 260, and substr(1) drops one for 259.
    const std::string name(158, 'b');
    MakeFolder(folder);
    // Both files are really there on the host, so the longer path can fail only for its length and
    // not as a missing file.
    Write(folder + "/" + name.substr(1), "259");
    Write(folder + "/" + name, "260");
    const WideStr base = u"\\" + Utf8ToWide(folder) + u"\\";
    const WideStr path259 = base + Utf8ToWide(name.substr(1));
    const WideStr path260 = base + Utf8ToWide(name);
    ASSERT_EQ(path259.size(), 259u);

    EXPECT_EQ(GetFileAttributesW(path259.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(path260.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(CreateFileW(path260.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

// Links inside the root, whether they point out of it or back into it, are never followed,
// and nothing outside changes through them.
TEST_F(PathsTest, SymbolicLinksAreRefusedWhereverTheyPoint) {
    // Outside() is the parent of the root folder, so these targets lie beyond the device. They are
    // written through temp_ itself, since Write would put them under fs.
    std::filesystem::create_directories(Outside() / "secrets");
    temp_.WriteFile("secrets/key.txt", "secret");
    temp_.WriteFile("outside.txt", "outside");
    std::filesystem::create_symlink(Outside() / "outside.txt", Fs() / "out.txt");
    // The target is an ordinary file inside the root, so a refusal of in.txt can only come from
    // its being a link.
    std::filesystem::create_symlink(Fs() / "readonly.txt", Fs() / "in.txt");
    std::filesystem::create_directory_symlink(Outside() / "secrets", Fs() / "secrets");
    std::filesystem::create_directory_symlink(Fs() / "skins", Fs() / "skinlink");

    // True means the path was opened. After a failure nothing else is called, so the error
    // CreateFileW left is still there for the loop below.
    auto open = [](const char16_t* path, DWORD access, DWORD disposition) {
        HANDLE file = CreateFileW(path, access, 0, nullptr, disposition, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        return true;
    };
    auto stream = [](const char16_t* path, const char16_t* mode) {
        WFILE* file = _wfopen(path, mode);
        if (!file)
            return false;
        fclose(file);
        return true;
    };
    // Each attempt returns true if the operation got through. They run in order on the same links,
    // so later rows count on earlier ones having failed: had "delete a link" worked, in.txt would
    // be gone for the last row.
    const std::pair<const char*, std::function<bool()>> attempts[] = {
        {"attributes of a link out",
         [] { return GetFileAttributesW(u"\\out.txt") != INVALID_FILE_ATTRIBUTES; }},
        {"attributes of a link in",
         [] { return GetFileAttributesW(u"\\IN.TXT") != INVALID_FILE_ATTRIBUTES; }},
        {"a file through a folder link",
         [] { return GetFileAttributesW(u"\\secrets\\key.txt") != INVALID_FILE_ATTRIBUTES; }},
        {"a file through an inner folder link",
         [] { return GetFileAttributesW(u"\\skinlink\\Blue.cfg") != INVALID_FILE_ATTRIBUTES; }},
        {"read a link out", [&] { return open(u"\\out.txt", GENERIC_READ, OPEN_EXISTING); }},
        {"truncate a link out", [&] { return open(u"\\out.txt", GENERIC_WRITE, CREATE_ALWAYS); }},
        {"create through a folder link",
         [&] { return open(u"\\secrets\\new.txt", GENERIC_WRITE, CREATE_NEW); }},
        {"stream onto a link out", [&] { return stream(u"\\out.txt", u"w"); }},
        {"copy from a link out",
         [] { return CopyFileW(u"\\out.txt", u"\\copy.txt", FALSE) != FALSE; }},
        {"copy onto a link out",
         [] { return CopyFileW(u"\\readonly.txt", u"\\out.txt", FALSE) != FALSE; }},
        {"delete a link", [] { return DeleteFileW(u"\\in.txt") != FALSE; }},
        {"delete through a folder link",
         [] { return DeleteFileW(u"\\secrets\\key.txt") != FALSE; }},
        {"move a link", [] { return MoveFileW(u"\\out.txt", u"\\moved.txt") != FALSE; }},
        {"remove a folder link", [] { return RemoveDirectoryW(u"\\secrets") != FALSE; }},
        {"atomic write onto a link out",
         [] { return storage::WriteFileAtomically(u"\\out.txt", "x", 1); }},
        {"read a link in whole",
         [] { return storage::ReadWholeFile(u"\\in.txt", 100).has_value(); }},
    };
    for (const auto& [label, attempt] : attempts) {
        // Without this the ERROR_ACCESS_DENIED of one attempt could pass for that of the next.
        SetLastError(0);
        EXPECT_FALSE(attempt()) << label;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << label;
    }
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(u"\\secrets\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // Read on the host side, past the device paths: a truncation, copy or write that went through
    // a link would show here as changed text.
    EXPECT_EQ(temp_.ReadFile("outside.txt"), "outside");
    EXPECT_EQ(temp_.ReadFile("secrets/key.txt"), "secret");
    EXPECT_EQ(std::filesystem::directory_iterator(Outside() / "secrets")->path().filename(),
              "key.txt");
    // Exists asks for the status of the link itself, so a deleted in.txt would be noticed although
    // its target is still there.
    EXPECT_TRUE(Exists("in.txt"));
    EXPECT_FALSE(Exists("copy.txt"));
    EXPECT_FALSE(Exists("moved.txt"));
}

// Identities tell folders apart by what they are, not by how a path spells them: a folder the
// host mounts a second time inside itself has the identity of the original.
TEST_F(PathsTest, IdentityIsTheSameForEveryPathToOneFolder) {
    MakeFolder("Start/Games");
    const auto start = storage::IdentityOf(u"\\Start");
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(storage::IdentityOf(u"\\START\\"), start);
    EXPECT_NE(storage::IdentityOf(u"\\Start\\Games"), start);
    // This also holds for an empty result, so it says only that a file is not taken for the Start
    // folder.
    EXPECT_NE(storage::IdentityOf(u"\\skins\\Blue.cfg"), start);

    SetLastError(0);
    EXPECT_FALSE(storage::IdentityOf(u"\\Start\\Missing").has_value());
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The link leads back to Start, yet it is refused as a link and does not get the identity of
    // Start.
    std::filesystem::create_directory_symlink(Fs() / "Start", Fs() / "Start/Games/Link");
    EXPECT_FALSE(storage::IdentityOf(u"\\Start\\Games\\Link").has_value());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A mount needs an existing folder to cover.
    MakeFolder("Start/Games/Again");
    testing_support::BindMount again(Fs() / "Start", Fs() / "Start/Games/Again");
    // Mounting usually needs rights the test may lack. Everything above has been checked by now,
    // so a skip gives up only the last comparison.
    if (!again.Mounted())
        GTEST_SKIP() << "the host does not allow this test to mount a folder";
    EXPECT_EQ(storage::IdentityOf(u"\\Start\\Games\\Again"), start);
}

} // namespace
