// Tests of ShellExecuteEx: programs, shortcuts, documents by association, failures and the journal.
#include "tests/platform/shell/device_root.h"

#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/shortcut.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// What each started process was given, in the order they ran.
struct Started {
    std::string image;
    std::string commandLine;
};
// Guards started, which RecordStart appends to from the started processes while the tests copy and
// clear it.
std::mutex startedLock;
std::vector<Started> started;

// Entry point shared by all the programs these tests start. Since they run the same function, the
// image path comes from the current process and tells which program file was launched. A null
// command line is recorded as an empty one.
int RecordStart(HINSTANCE, LPCWSTR commandLine) {
    kernel::Process* self = kernel::CurrentProcess();
    std::lock_guard guard(startedLock);
    started.push_back({WideToUtf8(self->ImagePath()), WideToUtf8(commandLine ? commandLine : u"")});
    return 0;
}

// Gives each test a device root, an open registry and a resolver that turns small text files into
// runnable programs. A test writes its files with Program, Shortcut or Associate, launches through
// Open, then compares Runs, lastError and the journal.
class ShellExecuteTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        // Static, so the image outlives the single test and later set-ups register the same object
        // again.
        static const kernel::ProgramImage recorder{"recorder", &RecordStart, nullptr};
        kernel::RegisterProgramImage(recorder);
        // A program file here holds the name of the image it runs.
        kernel::SetImageResolver([](const WideStr& path) -> std::string {
            // At most 256 bytes are asked for, as the file need only hold an image name. A file
            // that can't be read gives an empty name.
            auto bytes = storage::ReadWholeFile(path, 256);
            return bytes ? *bytes : std::string();
        });
        ASSERT_TRUE(registry::Open(registryFolder.Path() / "registry.reg", nullptr));
        // The journal and started are shared by all tests in the program; clearing them here lets
        // a test count lines and runs from zero.
        journal::ClearRecent();
        std::lock_guard guard(startedLock);
        started.clear();
    }
    // Runs before the fixture's members are destroyed, so the registry is closed while
    // registryFolder still exists.
    void TearDown() override {
        registry::Close();
        kernel::SetImageResolver(nullptr);
    }

    // The content is the name under which SetUp registered the recording image, so launching this
    // file ends in RecordStart.
    void Program(const std::string& hostPath) { Root().WriteFile(hostPath, "recorder"); }
    // Writes the file's bytes directly, without SHCreateShortcut, so links can be made to loop or
    // dangle. The number counts UTF-16 units, hence the conversion: "\Loop2.lnk" becomes
    // "10#\Loop2.lnk".
    void Shortcut(const std::string& hostPath, const std::string& commandLine) {
        Root().WriteFile(hostPath,
                         std::to_string(Utf8ToWide(commandLine).size()) + "#" + commandLine);
    }
    static void Associate(const WCHAR* extensionKey, const WideStr& program) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, extensionKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // A null value name sets the key's default value, where the association is looked up. The
        // size is in bytes and includes the terminator: "\Windows\notes.exe" has 18 units, so (18
        // + 1) * 2 = 38.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                       static_cast<DWORD>((program.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }

    // Opens file as a menu entry does (verb "Open", folder "\", SW_SHOW) and waits for the
    // process it starts. Returns the result; the error is in lastError.
    BOOL Open(const WCHAR* file, const WCHAR* parameters = u"", const WCHAR* verb = u"Open") {
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        // Without this flag no process handle comes back and there would be nothing to wait for.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = verb;
        info.lpFile = file;
        info.lpParameters = parameters;
        info.lpDirectory = u"\\";
        info.nShow = SW_SHOW;
        const BOOL result = ShellExecuteEx(&info);
        // Read straight after the call, before waiting and closing the handle can change it.
        lastError = GetLastError();
        hInstApp = reinterpret_cast<UINT_PTR>(info.hInstApp);
        // The record starts zeroed, so the handle stays null when nothing was started. Waiting
        // here means that RecordStart has finished before the caller looks at Runs, and that two
        // Open calls are recorded in order.
        if (info.hProcess) {
            WaitForSingleObject(info.hProcess, INFINITE);
            CloseHandle(info.hProcess);
        }
        return result;
    }
    // Returns a copy, so the caller can examine it without holding the lock.
    static std::vector<Started> Runs() {
        std::lock_guard guard(startedLock);
        return started;
    }

    testing_support::TempDir registryFolder;
    DWORD lastError = 0;
    // Above 32 means success and 32 or less means failure, by the convention of ShellExecute.
    UINT_PTR hInstApp = 0;
};

TEST_F(ShellExecuteTest, StartsAProgramWithItsParametersAndJournalsTheRequest) {
    Program("Windows/calc.exe");
    ASSERT_TRUE(Open(u"\\Windows\\calc.exe", u"-x \"a b\""));
    EXPECT_GT(hInstApp, 32u);
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].image, "\\Windows\\calc.exe");
    EXPECT_EQ(runs[0].commandLine, "-x \"a b\"");
    // The request is journaled before the process start. Backslashes and quotes appear escaped as
    // in JSON, and "show":5 is SW_SHOW.
    const auto lines = journal::Recent();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(
        R"("event":"shell.execute","file":"\\Windows\\calc.exe","params":"-x \"a b\"","dir":"\\","show":5})"))
        << lines[0];
    EXPECT_NE(lines[1].find(R"("event":"process.start")"), std::string::npos) << lines[1];
}

// The image must be the final target and not the link, even through a link to a link. The link's
// own arguments come first, then a space and the caller's: "-startup" and "-x" give "-startup -x",
// while empty parameters add no trailing space.
TEST_F(ShellExecuteTest, ShortcutsStartTheirTargetWithTheirArgumentsAndThenTheGivenOnes) {
    Program("Program Files/Talvo/talvo.exe");
    Shortcut("Windows/StartUp/Osmik.lnk", "\"\\Program Files\\Talvo\\talvo.exe\" -startup");
    Shortcut("Windows/Start Menu/Again.lnk", "\"\\Windows\\StartUp\\Osmik.lnk\"");
    const struct {
        const WCHAR* file;
        const WCHAR* parameters;
        const char* commandLine;
    } cases[] = {
        {u"\\Windows\\StartUp\\Osmik.lnk", u"", "-startup"},
        {u"\\Windows\\StartUp\\osmik.LNK", u"-x", "-startup -x"},
        {u"\\Windows\\Start Menu\\Again.lnk", u"", "-startup"},
    };
    for (const auto& request : cases) {
        SCOPED_TRACE(WideToUtf8(request.file));
        {
            // The rows share one test, so the runs of the previous row are dropped before
            // counting.
            std::lock_guard guard(startedLock);
            started.clear();
        }
        ASSERT_TRUE(Open(request.file, request.parameters));
        const auto runs = Runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].image, "\\Program Files\\Talvo\\talvo.exe");
        EXPECT_EQ(runs[0].commandLine, request.commandLine);
    }
}

// A name without a folder is found in \Windows although Open passes "\" as the directory. The
// empty quoted argument must survive unchanged.
TEST_F(ShellExecuteTest, BareNamesAreSystemProgramsWithOrWithoutTheirExtension) {
    Program("Windows/tmail.exe");
    ASSERT_TRUE(Open(u"tmail", u"-service \"SMS\" -to \"\""));
    ASSERT_TRUE(Open(u"tmail.exe"));
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].image, "\\Windows\\tmail.exe");
    EXPECT_EQ(runs[0].commandLine, "-service \"SMS\" -to \"\"");
    EXPECT_EQ(runs[1].image, "\\Windows\\tmail.exe");
}

// The extension is matched in any case, so "Read me.TXT" uses the .txt key, and the program may be
// stored with or without quotes. The document's path is passed in quotes, because it can contain
// spaces, with the caller's parameters after it.
TEST_F(ShellExecuteTest, DocumentsOpenWithTheProgramOfTheirExtension) {
    Program("Windows/notes.exe");
    Program("Program Files/View Pics/view.exe");
    Root().WriteFile("My Documents/Read me.TXT", "text");
    Root().WriteFile("My Documents/a.jpg", "picture");
    Associate(u"\\Software\\Classes\\.txt", u"\\Windows\\notes.exe");
    Associate(u"\\Software\\Classes\\.jpg", u"\"\\Program Files\\View Pics\\view.exe\"");
    ASSERT_TRUE(Open(u"\\My Documents\\Read me.TXT"));
    ASSERT_TRUE(Open(u"\\My Documents\\a.jpg", u"-full"));
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].image, "\\Windows\\notes.exe");
    EXPECT_EQ(runs[0].commandLine, "\"\\My Documents\\Read me.TXT\"");
    EXPECT_EQ(runs[1].image, "\\Program Files\\View Pics\\view.exe");
    EXPECT_EQ(runs[1].commandLine, "\"\\My Documents\\a.jpg\" -full");
}

TEST_F(ShellExecuteTest, FailuresSetTheErrorAndStartNothing) {
    Root().WriteFile("My Documents/data.xyz", "?");
    Root().WriteFile("My Documents/noext", "?");
    // Promises 12 units but holds 5, so it is malformed.
    Root().WriteFile("Broken.lnk", "12#short");
    Shortcut("Loop1.lnk", "\\Loop2.lnk");
    Shortcut("Loop2.lnk", "\\Loop1.lnk");
    Shortcut("Dangling.lnk", "\\Windows\\gone.exe");
    Program("Windows/calc.exe");
    // A link to a missing program reports the target's error, and a loop of links ends with an
    // error of its own. The last but one row names an existing program, so it is the verb "Print"
    // that is refused.
    const struct {
        const WCHAR* file;
        const WCHAR* verb;
        DWORD error;
    } cases[] = {
        {u"\\Windows\\missing.exe", u"Open", ERROR_FILE_NOT_FOUND},
        {u"\\No Such Folder\\a.exe", u"Open", ERROR_PATH_NOT_FOUND},
        {u"missing", u"Open", ERROR_FILE_NOT_FOUND},
        {u"", u"Open", ERROR_FILE_NOT_FOUND},
        {u"\\My Documents\\data.xyz", u"Open", ERROR_NO_ASSOCIATION},
        {u"\\My Documents\\noext", u"Open", ERROR_NO_ASSOCIATION},
        {u"\\Broken.lnk", u"Open", ERROR_BAD_FORMAT},
        {u"\\Loop1.lnk", u"Open", ERROR_CANT_RESOLVE_FILENAME},
        {u"\\Dangling.lnk", u"Open", ERROR_FILE_NOT_FOUND},
        {u"\\Windows\\calc.exe", u"Print", ERROR_NO_ASSOCIATION},
        {u"\\..\\..\\etc\\passwd", u"Open", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& request : cases) {
        SCOPED_TRACE(WideToUtf8(request.file));
        journal::ClearRecent();
        EXPECT_FALSE(Open(request.file, u"", request.verb));
        EXPECT_EQ(lastError, request.error);
        EXPECT_LE(hInstApp, 32u);
        const auto lines = journal::Recent();
        // A single line also proves that no process start was journaled.
        ASSERT_EQ(lines.size(), 1u) << "only the request is journaled";
        EXPECT_NE(lines[0].find("\"event\":\"shell.execute\""), std::string::npos);
    }
    EXPECT_TRUE(Runs().empty());
}

// The parameters are plain text for the program: separators, substitutions and pipes are neither
// interpreted nor escaped.
TEST_F(ShellExecuteTest, ParametersReachTheDeviceProgramAsTheyAre) {
    Program("Windows/calc.exe");
    ASSERT_TRUE(Open(u"\\Windows\\calc.exe", u"; rm -rf / && $(reboot) `x` | y > z"));
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].commandLine, "; rm -rf / && $(reboot) `x` | y > z");
}

TEST_F(ShellExecuteTest, TheProcessHandleIsKeptOnlyWhenAskedFor) {
    Program("Windows/calc.exe");
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = u"\\Windows\\calc.exe";
    // A non-null value put in beforehand shows that the call itself clears the field when fMask
    // doesn't ask for the handle.
    info.hProcess = reinterpret_cast<HANDLE>(1);
    ASSERT_TRUE(ShellExecuteEx(&info));
    EXPECT_EQ(info.hProcess, nullptr);
}

// Unlike the failures above, a null or wrongly sized record is refused before the request is
// journaled.
TEST_F(ShellExecuteTest, ABadRecordIsRefusedWithoutAJournalLine) {
    EXPECT_FALSE(ShellExecuteEx(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SHELLEXECUTEINFO info{};
    info.cbSize = 60;
    // This file isn't created here, so getting ERROR_INVALID_PARAMETER instead of a file error
    // shows that the size is checked first.
    info.lpFile = u"\\Windows\\calc.exe";
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(journal::Recent().empty());
}

} // namespace
