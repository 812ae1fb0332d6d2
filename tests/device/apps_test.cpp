// The built-in applications: notes with copy and paste, messaging's recipient, the generic window.
#include "tests/device/device_fixture.h"

#include "device/app_support.h"
#include "device/dump.h"
#include "platform/controls/clipboard.h"
#include "platform/controls/edit.h"
#include "platform/kernel/object.h"
#include "platform/kernel/process.h"
#include "platform/window/dialog.h"
#include "platform/window/queue.h"
#include "platform/window/window_manager.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Text through WM_GETTEXT: an edit control answers with its content, a top-level window with its
// title. The buffer holds 255 units and the terminator, so longer text comes back cut.
std::string TextOf(HWND window) {
    WCHAR text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return WideToUtf8(text);
}

} // namespace

class AppsTest : public DeviceTest {
protected:
    // Every test here starts on a booted device that has already had one press of Back, so the
    // first script line of a test never has to boot.
    void SetUp() override {
        Boot();
        Run("press back\n");
    }
};

TEST_F(AppsTest, NotesTakesTypedTextAndCopiesAndPastesIt) {
    Run("run \\Windows\\notes.exe\ntype abc\n");
    HWND notes = FindWindowW(u"NotesApp", nullptr);
    ASSERT_NE(notes, nullptr);
    // 100 is the id of the edit control inside the Notes window, as the dump below shows too.
    HWND edit = GetDlgItem(notes, 100);
    EXPECT_EQ(TextOf(edit), "abc");
    // Typing leaves an empty selection behind the third character, hence sel=3,3. The dump escapes
    // backslashes, so each one in the path takes four in this literal.
    EXPECT_EQ(device::DumpFocus(), "focus class=\"EDIT\" id=100 text=\"abc\" sel=3,3 "
                                   "window=\"Notes\" process=\"\\\\Windows\\\\notes.exe\"\n");
    // What a launcher does for its copy and paste commands: select all, copy, paste at the end.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    // WM_COPY takes only the selection, so selecting everything has to come first. With an empty
    // clipboard value_or gives an empty string, and the test fails on the comparison instead of
    // throwing.
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(WideToUtf8(controls::GetClipboardText().value_or(u"")), "abc");
    // Collapses the selection to the end. With all of "abc" still selected the paste would replace
    // it, and the text would stay "abc".
    SendMessageW(edit, EM_SETSEL, 3, 3);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), "abcabc");
}

TEST_F(AppsTest, NotesOpensATextDocumentThroughItsAssociation) {
    Run("run \"\\My Documents\\Notes\\Shopping list.txt\"\n");
    HWND notes = FindWindowW(u"NotesApp", nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(TextOf(notes), "Shopping list");
    EXPECT_EQ(TextOf(GetDlgItem(notes, 100)), "Milk  Bread  Batteries  ");
    EXPECT_TRUE(HasEvent("app.open",
                         {{"app", "notes"}, {"what", R"(\My Documents\Notes\Shopping list.txt)"}}));
}

TEST_F(AppsTest, NotesShowsALongDocumentWholeAndSaysWhyItCannotOpenAHugeOne) {
    const std::filesystem::path documents =
        std::filesystem::path(folder.Path()) / "fs" / "My Documents";
    const auto write = [&](const char* name, std::size_t lines) {
        std::string bytes;
        for (std::size_t i = 0; i < lines; ++i)
            bytes += "line " + std::to_string(i) + " of a long note\r\n";
        std::ofstream(documents / name, std::ios::binary) << bytes;
        return bytes;
    };
    // Past 64 KiB: shown whole, each character of a line break as a blank.
    const std::string longNote = write("Long.txt", 4000);
    ASSERT_GT(longNote.size(), 64u * 1024);
    Run("run \"\\My Documents\\Long.txt\"\n");
    HWND notes = FindWindowW(u"NotesApp", nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(TextOf(notes), "Long");
    HWND edit = GetDlgItem(notes, 100);
    EXPECT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(edit)), longNote.size());
    EXPECT_FALSE(HasEvent("message.box"));
    Run("press back\n");

    // Too large to show: the note says so and holds nothing of it, and the document is left as
    // it was, whatever is typed.
    const std::string hugeNote = write("Huge.txt", 40000);
    ASSERT_GT(hugeNote.size(), 1024u * 1024);
    Run("run \"\\My Documents\\Huge.txt\"\n");
    EXPECT_TRUE(
        HasEvent("message.box", {{"caption", "Notes"},
                                 {"text", "\"Huge\" cannot be opened: it is larger than 1 MB."}}));
    Run("press action\ntype abc\n");
    notes = FindWindowW(u"NotesApp", nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(TextOf(notes), "Notes");
    EXPECT_EQ(TextOf(GetDlgItem(notes, 100)), "abc");
    Run("press back\n");
    std::ifstream kept(documents / "Huge.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), hugeNote);
}

// What the platform keeps per thread and per program: none of it may stay behind once the
// program has ended, or a device that starts programs all day grows without end.
TEST_F(AppsTest, ProgramsThatEndedLeaveNothingInThePlatformsTables) {
    struct Tables {
        std::size_t queues, classes, handles, processes;
        bool operator==(const Tables&) const = default;
    };
    const auto count = [] {
        return Tables{window::QueueCount(), window::WindowClassCount(), kernel::HandleCount(),
                      kernel::AllProcesses().size()};
    };
    // The soft key's second start of the program, which hands over and ends, and a program
    // with a window and a class of its own.
    const std::string starts =
        "press softright\npress back\nrun \\Windows\\notes.exe\npress back\n";
    // One round before the first count, so that whatever is set up once and then kept is in both
    // counts and does not pass for growth.
    Run(starts);
    const Tables before = count();
    // Thirty rounds with exact equality afterwards: one handle left by each round would show as a
    // difference of 30, and a single one left in total fails too.
    for (int i = 0; i < 30; ++i)
        Run(starts);
    const Tables after = count();
    EXPECT_EQ(after.queues, before.queues);
    EXPECT_EQ(after.classes, before.classes);
    EXPECT_EQ(after.handles, before.handles);
    EXPECT_EQ(after.processes, before.processes);
}

TEST_F(AppsTest, MessagingShowsTheRecipientOfItsCommandLine) {
    struct Case {
        const char* commandLine;
        const char* recipient;
    };
    const Case cases[] = {
        {"run \\Windows\\tmail.exe -service \"SMS\" -to \"+46 70 111\"", "To: +46 70 111"},
        // A second start hands its message to the running program.
        {"run tmail -service \"SMS\" -to \"\"", "To: "},
        {"run tmail -service \"SMS\" -to", "To: "},
    };
    for (const Case& c : cases) {
        Run(std::string(c.commandLine) + "\n");
        HWND messaging = FindWindowW(u"tmail", nullptr);
        ASSERT_NE(messaging, nullptr) << c.commandLine;
        WCHAR text[128] = {};
        GetDlgItemTextW(messaging, 101, text, 128);
        EXPECT_EQ(WideToUtf8(text), c.recipient) << c.commandLine;
    }
    const std::string windows = device::DumpWindows();
    EXPECT_EQ(windows.find("class=\"tmail\""), windows.rfind("class=\"tmail\""))
        << "one messaging window";
    EXPECT_EQ(testing_support::CountEvents(Events({"app.open"}), "app.open", {{"app", "tmail"}}),
              3u);
}

TEST_F(AppsTest, AProgramWithoutAnImageRunsAsTheGenericWindow) {
    folder.WriteFile("fs/Program Files/Tool/tool.exe", "no image named here\n");
    folder.WriteFile("fs/Program Files/Tool/other.exe", "program-image: not-on-this-device\n");
    Run("run \"\\Program Files\\Tool\\tool.exe\" -x 1\nrun \"\\Program Files\\Tool\\other.exe\"\n");
    EXPECT_TRUE(HasEvent("app.open",
                         {{"app", "generic"}, {"what", R"(\Program Files\Tool\tool.exe -x 1)"}}));
    EXPECT_TRUE(
        HasEvent("app.open", {{"app", "generic"}, {"what", R"(\Program Files\Tool\other.exe)"}}));
    const std::string windows = device::DumpWindows();
    EXPECT_EQ(windows.rfind("window class=\"ProgramWindow\" title=\"other\"", 0), 0u) << windows;
}

TEST_F(AppsTest, BackClosesTheApplicationAndTheTodayScreenComesBack) {
    Run("run \\Windows\\contacts.exe\npress back\n");
    EXPECT_EQ(FindWindowW(u"ContactsApp", nullptr), nullptr);
    EXPECT_EQ(
        device::DumpWindows().rfind("window class=\"DesktopExplorerWindow\" title=\"Today\"", 0),
        0u);
    EXPECT_TRUE(HasEvent("process.exit"));
}

TEST(AppSupportTest, ArgumentsSplitAtBlanksAndGroupInQuotes) {
    // Quotes are dropped from the result, and the blank inside them does not split.
    EXPECT_EQ(device::SplitArguments(u"-service \"SMS\" -to \"+46 70\""),
              (std::vector<WideStr>{u"-service", u"SMS", u"-to", u"+46 70"}));
    // A pair of quotes with nothing inside is still an argument, an empty one. Quotes in the
    // middle of a word only protect the blank: a"b c"d gives the one argument ab cd.
    EXPECT_EQ(device::SplitArguments(u"  \"\" a\"b c\"d "), (std::vector<WideStr>{u"", u"ab cd"}));
    EXPECT_TRUE(device::SplitArguments(u"   ").empty());
}
