// The script language: parsing, key names, errors with their line, and the dump formats.
#include "tests/device/device_fixture.h"

#include "device/dump.h"
#include "device/headless.h"
#include "device/keys.h"
#include "device/screen.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/tree_view.h"
#include "platform/kernel/process.h"
#include "platform/menus/menus.h"
#include "platform/window/window_manager.h"

#include <sys/stat.h>

#include <string>
#include <vector>

// Rows leave the fields their command does not use at zero or empty, and the loop compares all
// four fields for each row, so a parser that filled an unrelated field would fail too. Commands
// with positions, and dump, are checked after the loop because the table has no columns for them.
TEST(ScriptParseTest, CommandsAndTheirArguments) {
    using device::CommandKind;
    struct Case {
        const char* line;
        CommandKind kind;
        int key;
        unsigned millis;
        const char* text;
    };
    // For type, a single blank after the command word is the separator and the rest is text: "type
    // two" gives " two", and "type  " gives one blank. A # there is text as well, while after
    // "down   back" it starts a comment. The line ending is dropped, \r included, but blanks
    // before it stay.
    const Case cases[] = {
        {"press softright", CommandKind::Press, 0x71, 0, ""},
        {"  down   back  # a comment", CommandKind::Down, 0x1B, 0, ""},
        {"up 0x79", CommandKind::Up, 0x79, 0, ""},
        {"press Q", CommandKind::Press, 'Q', 0, ""},
        {"hold app1 1200", CommandKind::Hold, 0xC1, 1200, ""},
        {"type  two  blanks # kept", CommandKind::Type, 0, 0, " two  blanks # kept"},
        {"type ends in blanks  \r\n", CommandKind::Type, 0, 0, "ends in blanks  "},
        {"type  ", CommandKind::Type, 0, 0, " "},
        {"wait 25000\r", CommandKind::Wait, 0, 25000, ""},
        {"run \"\\Program Files\\Talvo\\talvo.exe\" -showmenul", CommandKind::Run, 0, 0,
         "\"\\Program Files\\Talvo\\talvo.exe\" -showmenul"},
        {"shot out/today 1.PNG", CommandKind::Shot, 0, 0, "out/today 1.PNG"},
    };
    for (const Case& c : cases) {
        const device::ParsedLine parsed = device::ParseScriptLine(c.line);
        // ASSERT rather than EXPECT, because the lines below dereference the command, which is
        // absent when parsing failed.
        ASSERT_TRUE(parsed.command) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, c.kind) << c.line;
        EXPECT_EQ(parsed.command->key, c.key) << c.line;
        EXPECT_EQ(parsed.command->millis, c.millis) << c.line;
        EXPECT_EQ(parsed.command->text, c.text) << c.line;
    }
    const auto tap = device::ParseScriptLine("taphold 12 300").command;
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->kind, CommandKind::TapHold);
    EXPECT_EQ(tap->x, 12);
    EXPECT_EQ(tap->y, 300);
    const auto drag = device::ParseScriptLine("drag 12 40 120 44 # across a word").command;
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->kind, CommandKind::Drag);
    // Comparing the four numbers as one vector makes a failure print all of them, so swapped
    // coordinates show at once.
    EXPECT_EQ(std::vector<int>({drag->x, drag->y, drag->x2, drag->y2}),
              std::vector<int>({12, 40, 120, 44}));
    EXPECT_EQ(device::ParseScriptLine("dump tree").command->dump, device::DumpKind::Tree);
    // A blank or comment-only line gives neither a command nor an error. A caller therefore has to
    // look at both fields: a missing command alone does not mean a mistake.
    for (const char* nothing : {"", "   ", "# press softright", "\t#"}) {
        const device::ParsedLine parsed = device::ParseScriptLine(nothing);
        EXPECT_FALSE(parsed.command) << nothing;
        EXPECT_TRUE(parsed.error.empty()) << nothing;
    }
}

TEST(ScriptParseTest, MistakesSayWhy) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Out-of-range numbers are refused, not wrapped: 99999999999 is more than a 32-bit unsigned
    // can hold, and 0x100 is the same 256 as the row after it. For drag, the count is judged
    // before the values: three or five arguments give the "two screen positions" message, while
    // "10 20 30 x" has four and so gets as far as "whole numbers".
    const Case cases[] = {
        {"presss softright", "unknown command \"presss\""},
        {"press", "press needs one key"},
        {"press softright softleft", "press needs one key"},
        {"press sofright", "unknown key \"sofright\""},
        {"press 0x100", "unknown key \"0x100\""},
        {"press 256", "unknown key \"256\""},
        {"hold action", "hold needs a key and a time in milliseconds"},
        {"hold action -5", "hold time must be"},
        {"wait", "wait needs a time"},
        {"wait 1.5", "wait time must be"},
        {"wait 99999999999", "wait time must be"},
        {"tap 10", "tap needs a screen position"},
        {"tap -1 5", "tap position must be two whole numbers"},
        {"drag 10 20 30", "drag needs two screen positions: X1 Y1 X2 Y2"},
        {"drag 10 20 30 40 50", "drag needs two screen positions"},
        {"drag 10 20 30 x", "drag positions must be four whole numbers"},
        {"type", "type needs the text"},
        {"run", "run needs a command line"},
        {"shot", "shot needs a file name"},
        {"shot screen.jpg", "must end in .png"},
        {"dump", "dump needs one of"},
        {"dump everything", "unknown dump \"everything\""},
    };
    for (const Case& c : cases) {
        const device::ParsedLine parsed = device::ParseScriptLine(c.line);
        EXPECT_FALSE(parsed.command) << c.line;
        // Only a part of the message has to match, so the rows can name the telling words and the
        // rest of the wording may change.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos)
            << c.line << " gave: " << parsed.error;
    }
}

// A message quotes at most the start of what the script said, whatever its length: a mistake
// in a line of megabytes is reported in a line a person can read.
TEST(ScriptParseTest, AMessageQuotesOnlyTheStartOfALongText) {
    // Sixty characters is the longest text quoted whole. The first two rows stand on either side
    // of that edge: 60 come back unchanged, 61 come back as the first 60 and "..." inside the
    // quotes.
    const std::string sixty(60, 'w');
    struct Case {
        std::string line;
        std::string error;
    };
    // These messages are compared whole, so text added after the quote counts too. In the row with
    // two-byte characters, 59 letters and two such characters make 61 characters in 63 bytes: the
    // 60th is kept with both its bytes, and the 61st becomes the dots. A written-out control
    // character such as \x01 still counts as one.
    const Case cases[] = {
        {sixty, "unknown command \"" + sixty + "\""},
        {sixty + "w", "unknown command \"" + sixty + "...\""},
        {std::string(30000, 'z') + " now", "unknown command \"" + std::string(60, 'z') + "...\""},
        {"press " + std::string(5000, 'k'), "unknown key \"" + std::string(60, 'k') + "...\""},
        {"dump " + std::string(5000, 'd'), "unknown dump \"" + std::string(60, 'd') +
                                               "...\"; use windows, menu, focus, tree or dialog"},
        {"device " + std::string(5000, 's') + " 1",
         "unknown device setting \"" + std::string(60, 's') +
             "...\"; use screen and os-version, each once"},
        // Characters, not bytes, and never half of one; control characters are written out.
        {std::string(59, 'u') + "\xc3\xbc\xc3\xbc",
         "unknown command \"" + std::string(59, 'u') + "\xc3\xbc...\""},
        {std::string("no\x01\x7f", 4), "unknown command \"no\\x01\\x7f\""},
        {std::string(device::kMaxScriptLineBytes + 1, 'a'),
         "the line is longer than 1048576 bytes, the most a script line may hold: \"" +
             std::string(60, 'a') + "...\""},
    };
    for (const Case& c : cases) {
        const device::ParsedLine parsed = device::ParseScriptLine(c.line);
        // The line is cut for the failure output, since one row is over a megabyte long.
        EXPECT_FALSE(parsed.command) << c.line.substr(0, 80);
        EXPECT_EQ(parsed.error, c.error);
    }
    // The longest line a script may hold is still read as a command.
    const std::string longest = "type " + std::string(device::kMaxScriptLineBytes - 5, 't');
    // "type " takes five bytes, so this line is exactly at the limit, one byte shorter than the
    // row of a's refused above. Together they pin the limit as inclusive.
    const device::ParsedLine typed = device::ParseScriptLine(longest);
    ASSERT_TRUE(typed.command) << typed.error.substr(0, 200);
    EXPECT_EQ(typed.command->text.size(), device::kMaxScriptLineBytes - 5);
}

TEST(ScriptParseTest, TheDeviceLineNamesTheScreenAndTheSystemVersion) {
    // The settings come in the opposite order to the one the error message lists, which shows that
    // the order is free.
    const auto both = device::ParseScriptLine("device os-version 4 screen 480x640").command;
    ASSERT_TRUE(both);
    EXPECT_EQ(both->kind, device::CommandKind::DeviceCheck);
    EXPECT_EQ(both->screenWidth, 480);
    EXPECT_EQ(both->screenHeight, 640);
    EXPECT_EQ(both->osMajorVersion, 4u);
    const auto screenOnly = device::ParseScriptLine("device screen 240x320").command;
    ASSERT_TRUE(screenOnly);
    // Zero stands for "not named", so code that compares the version with the device has to skip
    // the comparison when it finds zero.
    EXPECT_EQ(screenOnly->osMajorVersion, 0u) << "a version it does not name is not checked";
    struct Case {
        const char* line;
        const char* error;
    };
    // A setting without its value gets the same message as a bare "device". A second "screen" is
    // reported as an unknown setting even though both sizes are valid, because a setting is
    // accepted once.
    const Case cases[] = {
        {"device", "device needs what the script is for"},
        {"device screen", "device needs what the script is for"},
        {"device screen 100x100", "device screen must be 240x320 or 480x640"},
        {"device os-version 6", "device os-version must be 4 or 5"},
        {"device colour red", "unknown device setting \"colour\""},
        {"device screen 480x640 screen 240x320", "unknown device setting \"screen\""},
    };
    for (const Case& c : cases) {
        const device::ParsedLine parsed = device::ParseScriptLine(c.line);
        EXPECT_FALSE(parsed.command) << c.line;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos)
            << c.line << " gave: " << parsed.error;
    }
}

TEST(KeyNameTest, NamesLettersDigitsAndNumbers) {
    // Names are read without regard to case, and a letter gives its upper-case code. A single
    // digit means the key with that character, so "7" is 0x37 and not 7; from two digits on the
    // text is a number, so "120" is 0x78.
    EXPECT_EQ(device::ParseKeyName("SoftLeft"), 0x70);
    EXPECT_EQ(device::ParseKeyName("action"), 0x0D);
    EXPECT_EQ(device::ParseKeyName("record"), 0x79);
    EXPECT_EQ(device::ParseKeyName("app4"), 0xC4);
    EXPECT_EQ(device::ParseKeyName("z"), 'Z');
    EXPECT_EQ(device::ParseKeyName("7"), '7');
    EXPECT_EQ(device::ParseKeyName("120"), 120);
    EXPECT_EQ(device::ParseKeyName("0x1b"), 0x1B);
    // The list holds the edges of the number form: "00" is zero, which is no key, and 255 is
    // refused as well. "0x" has no digits, and "12a" shows that a number must be read to its end.
    for (const char* bad : {"", "00", "255", "0x", "0xZZ", "f1", "12a"})
        EXPECT_FALSE(device::ParseKeyName(bad)) << bad;
    // The way back gives the name if the key has one, a lower-case letter for a letter key, and
    // otherwise hexadecimal. Key 0x78 is the one "120" parses to, and its hexadecimal form is a
    // spelling that scripts accept.
    EXPECT_EQ(device::KeyName(0x71), "softright");
    EXPECT_EQ(device::KeyName('Q'), "q");
    EXPECT_EQ(device::KeyName(0x78), "0x78");
}

TEST(DumpTest, QuotedTextEscapesQuotesBackslashesAndControls) {
    // The backslash is doubled along with the quote, so an escape in a dump can be told from the
    // same characters in the text itself. A newline has the short form \n; the control character
    // 0x01 is written as \x and two digits.
    EXPECT_EQ(device::Quoted("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\x01\"");
}

TEST_F(DeviceTest, AScriptErrorStopsTheRunWithItsLineNumber) {
    Boot();
    std::istringstream script(
        "# first\npress back\n\nshot nowhere/at/all/x.png\npress softright\n");
    std::ostringstream out;
    std::ostringstream messages;
    const device::ScriptOutcome outcome = device::RunScript(*device, script, true, out, messages);
    EXPECT_EQ(outcome.exitCode, 2);
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and leaves the file name and the system's reason open.
    EXPECT_EQ(outcome.error.rfind("line 4: cannot write", 0), 0u) << outcome.error;
    EXPECT_FALSE(JournalHas("Contacts.lnk")) << "nothing after the failed line runs";

    // Positions count from zero, so on a screen 240 wide the last column is 239 and x=240 is the
    // first one off it.
    std::istringstream offScreen("tap 240 10\n");
    const device::ScriptOutcome tap = device::RunScript(*device, offScreen, false, out, messages);
    EXPECT_EQ(tap.exitCode, 2);
    EXPECT_EQ(tap.error, "line 1: position 240 10 is off the 240x320 screen");
    // The start of this drag is on the screen and only its end is off, so both ends must be
    // checked, and the message names the one that is wrong.
    std::istringstream dragOff("drag 10 100 10 400\n");
    const device::ScriptOutcome drag = device::RunScript(*device, dragOff, false, out, messages);
    EXPECT_EQ(drag.exitCode, 2);
    EXPECT_EQ(drag.error, "line 1: position 10 400 is off the 240x320 screen");
}

namespace {

// Standard input that never ends its line, as from /dev/zero: it hands out zero bytes up to a
// bound far past the longest line, counting what it handed out.
class EndlessLine : public std::streambuf {
public:
    // Counts whole chunks as they are handed over, including bytes the reader has not taken yet,
    // so it can run ahead of what was really read by up to one chunk.
    std::size_t handedOut = 0;

protected:
    // The stream calls this when its buffer is used up. Each call offers the same unchanged chunk
    // again, so no newline ever appears. The first byte is returned without being consumed, and
    // to_int_type keeps a byte value from being confused with end of file.
    int_type underflow() override {
        if (handedOut >= kBound)
            return traits_type::eof();
        handedOut += chunk_.size();
        setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    // 64 MiB is 1024 chunks. Because of this bound, a reader that ignored the line limit would
    // make the test fail instead of running forever.
    static constexpr std::size_t kBound = 64u << 20;
    std::vector<char> chunk_ = std::vector<char>(64 * 1024, '\0');
};

} // namespace

TEST_F(DeviceTest, ALineFromStandardInputLongerThanALineMayBeStopsTheRunWhereTheLimitIs) {
    Boot();
    EndlessLine zeros;
    std::istream script(&zeros);
    std::ostringstream out;
    std::ostringstream messages;
    const device::ScriptOutcome outcome = device::RunScript(*device, script, false, out, messages);
    EXPECT_EQ(outcome.exitCode, 2);
    std::string start;
    // A zero byte counts as one character of the quote although it is written as four, so sixty of
    // them give 240 characters before the dots.
    for (int i = 0; i < 60; ++i)
        start += "\\x00";
    EXPECT_EQ(outcome.error, "line 1: the line is longer than 1048576 bytes, the most a script "
                             "line may hold: \"" +
                                 start + "...\"");
    // The limit of 1048576 bytes is exactly 16 chunks of 65536. The reader needs one byte more to
    // know that the line is too long, which brings in a 17th chunk, and that is the most allowed
    // here.
    EXPECT_LE(zeros.handedOut, device::kMaxScriptLineBytes + 64 * 1024)
        << "the line is read no further than the limit";
}

TEST_F(DeviceTest, ADragAcrossAWordSelectsItAndDumpFocusShowsTheSelection) {
    Boot();
    Run("press back\nrun \\Windows\\notes.exe\ntype New Batch Command\n");
    HWND notes = FindWindowW(u"NotesApp", nullptr);
    ASSERT_NE(notes, nullptr);
    // The id 100 is the one that "dump focus" prints below, which ties the dump to this very
    // control.
    HWND edit = GetDlgItem(notes, 100);
    // The screen pixels of the boundaries before and after "Batch", half a line down.
    const auto at = [edit](std::size_t index) {
        // The message packs both client coordinates into one result, which the two macros take
        // apart as signed values. They are then turned into screen coordinates, because that is
        // what drag takes.
        const LRESULT position = SendMessageW(edit, EM_POSFROMCHAR, index, 0);
        POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position) + window::Scaled(6)};
        ClientToScreen(edit, &point);
        return std::to_string(point.x) + " " + std::to_string(point.y);
    };
    // In "New Batch Command" the word Batch covers characters 4 to 8. Its boundaries are therefore
    // 4 and 9, and the selection is printed with its end just past the last character.
    const std::string dump = Run("drag " + at(4) + " " + at(9) + "\ndump focus\n");
    EXPECT_EQ(dump, "focus class=\"EDIT\" id=100 text=\"New Batch Command\" sel=4,9 "
                    "window=\"Notes\" process=\"\\\\Windows\\\\notes.exe\"\n");
    // A drag back from the end of "Batch" past its start selects the same word.
    EXPECT_NE(Run("drag " + at(9) + " " + at(4) + "\ndump focus\n").find(" sel=4,9 "),
              std::string::npos);
}

TEST_F(DeviceTest, ADeviceLineStopsTheRunOnlyOnADeviceUnlikeTheOneItNames) {
    Boot();
    std::ostringstream out;
    std::ostringstream messages;
    std::istringstream same("device screen 240x320 os-version 5\n");
    EXPECT_EQ(device::RunScript(*device, same, true, out, messages).exitCode, 0);
    // The screen matches and only the version differs, so the message has to name the version
    // alone.
    std::istringstream other("device screen 240x320 os-version 4\npress softright\n");
    const device::ScriptOutcome outcome = device::RunScript(*device, other, true, out, messages);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.error, "line 1: this script needs --os-version 4 (this device has "
                             "--os-version 5); run it with --os-version 4");
    EXPECT_FALSE(JournalHas("Contacts.lnk")) << "nothing after the device line runs";
}

// A file the user named that cannot be written or read: the message names that file, once, and
// says why as the system does, never a temporary name of ours.
TEST(HostFileMessageTest, AShotThatCannotBeWrittenNamesItsFileAndWhy) {
    testing_support::TempDir folder;
    // A directory holding the wanted name makes the write fail whoever runs the test, where a file
    // without write permission would not stop root.
    std::filesystem::create_directory(folder.Path() / "taken.png");
    struct Case {
        std::filesystem::path file;
        const char* why;
    };
    const Case cases[] = {
        {folder.Path() / "no such folder" / "x.png", "No such file or directory"},
        {folder.Path() / "taken.png", "Is a directory"},
    };
    const gdi::PixelBuffer frame(4, 4, 0xFFFFFF);
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(device::WritePng(frame, c.file.string(), error)) << c.file;
        // The whole message is compared, so a second mention of the file or the name of a
        // temporary one would fail.
        EXPECT_EQ(error, "cannot write " + c.file.string() + ": " + c.why);
    }
    // After both failures the folder holds just the directory made above: no temporary file stays,
    // and the missing folder was not created on the way.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename(), "taken.png") << "left behind: " << entry.path();
}

TEST(HostFileMessageTest, AScriptFileThatCannotBeReadIsNamedWithWhy) {
    testing_support::TempDir folder;
    const auto fifo = folder.Path() / "fifo.script";
    // Opening a fifo for reading normally blocks until a writer opens it, and there is none here,
    // so a reader that did not look at the file type first would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A file with no holes would take the disk; one with a hole takes nothing.
    const auto huge = folder.Path() / "huge.script";
    folder.WriteFile("huge.script", "press back\n");
    // One byte over the limit is the smallest size that must be refused.
    std::filesystem::resize_file(huge, device::kMaxScriptBytes + 1);
    struct Case {
        std::filesystem::path script;
        const char* why;
    };
    const Case cases[] = {
        {folder.Path() / "nofile.script", "No such file or directory"},
        {folder.Path(), "Is a directory"},
        // Refused as it is, rather than waiting for something to write to it.
        {fifo, "not a regular file"},
        {huge, "it is larger than 268435456 bytes, the most a script may hold"},
    };
    for (const Case& c : cases) {
        device::Options options;
        options.headless = true;
        // This folder does not exist yet and nothing in the test creates it, so its absence at the
        // end shows that no run got as far as setting up a device.
        options.folder = folder.Path() / "device";
        options.script = c.script.string();
        std::ostringstream out;
        std::ostringstream messages;
        // A script that cannot be read exits with 1; one that is read but has a mistake in it
        // exits with 2, as the next test shows.
        EXPECT_EQ(device::RunHeadless(options, out, messages), 1) << c.script;
        EXPECT_EQ(messages.str(), "talvo-device: cannot read the script " + c.script.string() +
                                      ": " + c.why + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "device")) << "nothing was booted";
}

TEST(HostFileMessageTest, AScriptFileWithALineTooLongIsRefusedBeforeTheDeviceBoots) {
    testing_support::TempDir folder;
    // The first line is valid and the long one is second. If lines were checked only as they ran,
    // the device would already have booted for "press back".
    folder.WriteFile("long.script",
                     "press back\n" + std::string(device::kMaxScriptLineBytes + 1, 'x') + "\n");
    device::Options options;
    options.headless = true;
    options.folder = folder.Path() / "device";
    options.script = (folder.Path() / "long.script").string();
    std::ostringstream out;
    std::ostringstream messages;
    EXPECT_EQ(device::RunHeadless(options, out, messages), 2);
    EXPECT_EQ(messages.str(), "talvo-device: " + *options.script +
                                  ": line 2: the line is longer than 1048576 bytes, the most a "
                                  "script line may hold: \"" +
                                  std::string(60, 'x') + "...\"\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "device")) << "nothing was booted";
}

TEST_F(DeviceTest, DumpsOfAQuietDeviceSayNone) {
    Boot();
    Run("press back\n");
    EXPECT_EQ(device::DumpMenus(), "menu none\n");
    EXPECT_EQ(device::DumpTree(), "tree none\n");
    // Only the start is compared, which leaves the fields after the text out of this check.
    EXPECT_EQ(
        device::DumpFocus().rfind("focus class=\"DesktopExplorerWindow\" id=0 text=\"Today\"", 0),
        0u)
        << device::DumpFocus();
    // Hidden windows are listed too, with visible=0. The rectangle gives edges and not a size: the
    // desktop starts at 26 and ends at 294, so it is 268 high.
    EXPECT_EQ(device::DumpWindows(),
              "window class=\"DesktopExplorerWindow\" title=\"Today\" "
              "process=\"\\\\Windows\\\\shell32.exe\" visible=1 "
              "rect=0,26,240,294 front=1\n"
              "window class=\"Tray\" title=\"Tray\" process=\"\\\\Windows\\\\shell32.exe\" "
              "visible=0 rect=0,0,0,0 "
              "front=0\n");
}

TEST_F(DeviceTest, DumpTreeWalksTheTreeOfTheWindowInFront) {
    Boot();
    // Static, so that the image outlives the test body: the program is still in its message loop
    // when the body returns.
    static kernel::ProgramImage editor{
        "tree-editor",
        [](HINSTANCE instance, LPCWSTR) -> int {
            // The tree view class has to be registered before a window of that class can be
            // created.
            controls::RegisterControlClasses();
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &DefWindowProcW;
            windowClass.hInstance = instance;
            windowClass.lpszClassName = u"Editor";
            RegisterClassW(&windowClass);
            HWND window = CreateWindowExW(0, u"Editor", u"Editor", WS_VISIBLE, 0, 26, 240, 268,
                                          nullptr, nullptr, instance, nullptr);
            HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 240, 200,
                                        window, nullptr, instance, nullptr);
            // Returns the handle of the new item, which later calls pass as the parent; a null
            // parent puts the item at the top level. TVI_LAST keeps siblings in the order of the
            // calls, and the dump is expected in that order. The mask says which fields count, so
            // without TVIF_IMAGE the image number would be ignored.
            auto insert = [tree](HTREEITEM parent, const WCHAR* text, int image) {
                TVINSERTSTRUCTW item{};
                item.hParent = parent;
                item.hInsertAfter = TVI_LAST;
                item.item.mask = TVIF_TEXT | TVIF_IMAGE;
                item.item.pszText = const_cast<WCHAR*>(text);
                item.item.iImage = image;
                return reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            };
            HTREEITEM right = insert(nullptr, u"Right \"menu\"", 1);
            HTREEITEM games = insert(right, u"Games", 2);
            insert(games, u"Lights", 3);
            insert(nullptr, u"Left", 1);
            // Expanding comes after the children are inserted, since an item without children has
            // nothing to expand. "Games" is left closed on purpose for the dump below.
            SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(right));
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(games));
            SetForegroundWindow(window);
            MSG msg;
            // The loop keeps the program, and with it the window and its tree, alive while the
            // test looks at them.
            while (GetMessageW(&msg, nullptr, 0, 0))
                DispatchMessageW(&msg);
            return 0;
        },
        nullptr};
    kernel::StartProcess(&editor, u"\\Windows\\editor.exe", u"");
    // The program builds its tree in its own process, so the dump has to wait until it has
    // settled.
    device->WaitUntilIdle();
    // "Lights" sits under the closed "Games" and is still listed and counted in the 4, so the dump
    // walks every item and not just those in view. Each level indents by two more blanks.
    EXPECT_EQ(device::DumpTree(),
              "tree count=4\n"
              "  node text=\"Right \\\"menu\\\"\" image=1 expanded=1 selected=0 cut=0\n"
              "    node text=\"Games\" image=2 expanded=0 selected=1 cut=0\n"
              "      node text=\"Lights\" image=3 expanded=0 selected=0 cut=0\n"
              "  node text=\"Left\" image=1 expanded=0 selected=0 cut=0\n");
}

TEST_F(DeviceTest, DumpMenuListsTheOpenMenusLevelByLevel) {
    Boot();
    Run("press back\n");
    static kernel::ProgramImage tracker{
        "menu-tracker",
        [](HINSTANCE instance, LPCWSTR) -> int {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &DefWindowProcW;
            windowClass.hInstance = instance;
            windowClass.lpszClassName = u"Tracker";
            RegisterClassW(&windowClass);
            HWND window = CreateWindowExW(0, u"Tracker", u"Tracker", WS_VISIBLE, 0, 26, 240, 268,
                                          nullptr, nullptr, instance, nullptr);
            SetForegroundWindow(window);
            // The submenu is built first because MF_POPUP takes its handle in place of a command
            // id.
            HMENU games = CreatePopupMenu();
            // For an owner-drawn item the last argument is a value for the owner and not text; the
            // 17 comes back as data=17 in the dump.
            AppendMenuW(games, MF_OWNERDRAW | MF_GRAYED, 7,
                        reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(17)));
            HMENU menu = CreatePopupMenu();
            AppendMenuW(menu, MF_STRING, 1, u"Contacts");
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(games), u"Games");
            // This call runs its own message loop until the menu closes, so the program stays here
            // while the test presses keys and needs no loop of its own. The point 239,293 is the
            // last pixel inside the window, and the flags make the menu grow up and to the left
            // from it.
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 239, 293, 0,
                           window, nullptr);
            // Destroying a menu destroys its submenus too, so the inner one must not be destroyed
            // separately.
            DestroyMenu(menu);
            return 0;
        },
        nullptr};
    kernel::StartProcess(&tracker, u"\\Windows\\tracker.exe", u"");
    device->WaitUntilIdle();
    // Nothing is highlighted when the menu opens, so the first press down lands on item 0.
    std::string dump = Run("press down\ndump menu\n");
    EXPECT_NE(dump.find("menu level=0 items=3 rect="), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n  item 0 string text=\"Contacts\" highlighted\n  item 1 separator\n  "
                        "item 2 popup text=\"Games\"\n"),
              std::string::npos)
        << dump;
    // Up from item 0 wraps around to item 2, the last one, and right then opens its submenu. The
    // dump lists the outer menu whole before the inner one.
    dump = Run("press up\npress right\ndump menu\n");
    EXPECT_NE(
        dump.find("  item 2 popup text=\"Games\" highlighted open\nmenu level=1 items=1 rect="),
        std::string::npos)
        << dump;
    // Its owner draws no text.
    EXPECT_NE(dump.find("\n  item 0 ownerdraw data=17 grayed drawn=\"\"\n"), std::string::npos)
        << dump;
    // Two levels are open, so back is pressed twice. With the menus gone, TrackPopupMenu returns
    // and the program can end.
    EXPECT_EQ(Run("press back\npress back\ndump menu\n"), "menu none\n");
}
