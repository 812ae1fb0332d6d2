// The launcher doing its job on the emulated device: talvo-device runs headless scripts, and
// each scenario reads what the script printed, the files and registry the device left behind
// and its journal.
#include "platform/gdi/picture.h"
#include "tests/support/device_run.h"
#include "tests/support/journal_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using testing_support::JournalEvent;
using testing_support::JournalEvents;
using testing_support::ProgramRun;
using testing_support::ReadHostFile;
using testing_support::TalvoDevice;

// Device paths as the dumps and the registry file write them, with backslashes doubled.
constexpr std::string_view kProgram = R"(\\Program Files\\Talvo\\talvo.exe)";
// The same path as the device spells it, as the journal's fields read.
constexpr std::string_view kProgramPath = R"(\Program Files\Talvo\talvo.exe)";

// Settings under the launcher's registry key. Plain menus show their captions in `dump menu`.
constexpr std::string_view kPlainMenus = "\"OwnerDrawEnabled\"=dword:00000000\n"
                                         "\"OwnerDrawEnabled2\"=dword:00000000\n";

// After a menu over the Today screen has closed, the launcher pauses 200 ms before it hides the
// menu's owner and takes its next request. A device thread's pause leaves the device idle, so a
// script waits it out before it asks for the next menu or looks at what came after.
const std::string kAfterMenu = "wait 300\n";

std::vector<std::string> FileLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The registry file has CR LF line ends.
        if (line.ends_with('\r'))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Menu files as the launcher writes them: 32-bit little-endian words and UTF-16 texts.
std::string Word(std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

std::string Units(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes + std::string(2, '\0');
}

std::string Record(int kind, std::u16string_view caption, std::u16string_view path = u"") {
    const auto size = static_cast<std::uint32_t>(14 + 2 * (caption.size() + path.size()));
    return Word(size) + Word(static_cast<std::uint32_t>(kind)) + Units(caption) + Units(path) +
           std::string(2, '\0');
}

std::string Command(std::u16string_view caption, std::u16string_view path) {
    return Record(0, caption, path);
}

// A right soft-key menu "Talvo" holding the entries, as a whole file.
std::string RightMenu(const std::string& entries) {
    return Record(1, u"Talvo") + entries + Word(0) + Word(0);
}

// Boots the device once, so that the default image is there, then replaces the right soft-key
// menu's file, which the launcher reads at the next boot. The journal starts afresh.
void InstallRightMenu(const TalvoDevice& device, const std::string& menuFile) {
    const ProgramRun boot = device.Run("wait 1000\n");
    ASSERT_EQ(boot.exitCode, 0) << boot.err;
    device.WriteHostFile("device/fs/Program Files/Talvo/default.menu", menuFile);
    std::filesystem::remove(device.Folder() / "journal.jsonl");
}

std::filesystem::path ScriptsFolder() {
    return std::filesystem::absolute(testing_support::TestDataPath("../scripts"));
}

// Runs shell commands in the device's host folder after sourcing the scripts' device helpers,
// with $device the device folder and $binary talvo-device.
ProgramRun RunWithDeviceHelpers(const TalvoDevice& device, const std::string& commands) {
    return testing_support::RunProgram(
        {.arguments = {"bash", "-c", ". \"$0\" && " + commands,
                       (ScriptsFolder() / "device_prep.sh").string()},
         .set = {"device=" + device.Folder().string(), "binary=" + device.Binary().string()},
         .folder = device.Host()});
}

// The dumps a script printed, in order, each as its lines joined: a dump starts with its first
// line ("menu level=0", "menu none", "tree", "focus", or the first of a run of "window" lines).
std::vector<std::string> Dumps(const std::string& out) {
    std::vector<std::string> dumps;
    bool inWindows = false;
    for (const std::string& line : FileLines(out)) {
        const bool window = line.starts_with("window ");
        const bool starts = line.starts_with("menu level=0") || line == "menu none" ||
                            line.starts_with("tree ") || line.starts_with("focus ") ||
                            line.starts_with("dialog ") || (window && !inWindows);
        inWindows = window;
        if (starts || dumps.empty())
            dumps.emplace_back();
        dumps.back() += line + "\n";
    }
    return dumps;
}

// The journal's events of one name, from the journal file's text.
JournalEvents Events(const std::string& journal, std::string_view event) {
    return testing_support::Events(testing_support::ParseJournal(journal), event);
}

long long Field(const JournalEvent& event, std::string_view name) {
    return testing_support::NumberField(event, name);
}

// The journal's key events as "vk/flags", in order.
std::vector<std::string> Keys(const std::string& journal) {
    std::vector<std::string> keys;
    for (const JournalEvent& event : Events(journal, "keybd"))
        keys.push_back(std::to_string(Field(event, "vk")) + "/" +
                       std::to_string(Field(event, "flags")));
    return keys;
}

std::size_t CountOf(const std::vector<std::string>& items, std::string_view item) {
    return static_cast<std::size_t>(std::count(items.begin(), items.end(), item));
}

// Every start of the launcher after the first one hands its request to the running instance
// and ends at once, with 0; the first one runs to the end of the script.
void ExpectLaterStartsEndAtOnce(const std::string& journal, std::size_t laterStarts) {
    JournalEvents starts;
    for (const JournalEvent& event : Events(journal, "process.start"))
        if (testing_support::TextField(event, "image") == kProgramPath)
            starts.push_back(event);
    ASSERT_EQ(starts.size(), laterStarts + 1) << journal;
    const JournalEvents lines = testing_support::ParseJournal(journal);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const long long pid = Field(starts[i], "pid");
        const auto exit = std::find_if(lines.begin(), lines.end(), [pid](const JournalEvent& line) {
            return testing_support::HasFields(line, {{"event", "process.exit"}, {"pid", pid}});
        });
        ASSERT_NE(exit, lines.end()) << "pid " << pid << " did not end\n" << journal;
        EXPECT_EQ(Field(*exit, "code"), 0) << *exit;
        if (i > 0) {
            EXPECT_EQ(Field(*exit, "t"), Field(starts[i], "t")) << starts[i] << "\n" << *exit;
            continue;
        }
        // The first instance ends only with the device: nothing but other ends follows.
        EXPECT_TRUE(std::all_of(exit, lines.end(), [](const JournalEvent& line) {
            return testing_support::TextField(line, "event") == "process.exit";
        })) << journal;
    }
}

// The values of one registry key in the device's registry file, sorted; the key's name is
// matched without regard to case, as the registry does.
std::vector<std::string> RegistryValues(const std::string& registry, std::string_view key) {
    auto lowered = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const std::string header = lowered("[" + std::string(key) + "]");
    std::vector<std::string> values;
    bool inKey = false;
    for (const std::string& line : FileLines(registry)) {
        if (line.starts_with("["))
            inKey = lowered(line) == header;
        else if (inKey && !line.empty())
            values.push_back(line);
    }
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

TEST(TalvoScenarioTest, BootAloneWritesTheDefaultMenusAndTakesOverTheRightSoftKey) {
    const TalvoDevice device;
    const ProgramRun run = device.Run("wait 1000\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The device's Start menu holds Contacts.lnk, so the right menu has its entry.
    EXPECT_EQ(ReadHostFile(device.ProgramFolder() / "default.menu"),
              ReadHostFile(testing_support::TestDataPath("talvo/menu/data/default_contacts.menu")));
    EXPECT_EQ(ReadHostFile(device.ProgramFolder() / "left.menu"),
              ReadHostFile(testing_support::TestDataPath("talvo/menu/data/left.menu")));
    EXPECT_EQ(ReadHostFile(device.ProgramFolder() / "Osmik.lnk"),
              "42#\"\\Program Files\\Talvo\\talvo.exe\" -showmenu");

    const std::string registry = device.Registry();
    const std::vector<std::string> expected = {
        R"("DefaultBak"="Contacts")",
        R"("Open"="\\Program Files\\Talvo\\Osmik.lnk")",
        R"("OpenBak"="\\Windows\\Start Menu\\Contacts.lnk")",
        R"(@="Talvo")",
    };
    EXPECT_EQ(RegistryValues(registry, R"(HKEY_CURRENT_USER\Software\Microsoft\home\keys\113)"),
              expected)
        << registry;
    // Only the right soft key is taken over by default: the left one keeps its command and
    // gets no backup.
    EXPECT_EQ(
        RegistryValues(registry, R"(HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Rai\:MSStart)"),
        std::vector<std::string>{R"("1"="appman.exe -s BootApps :MSStart tpcutil.dll AMStart")"})
        << registry;
}

TEST(TalvoScenarioTest, TheSoftKeyMenusPopUpAboveTheirKeysAndTheEditorShowsBothMenus) {
    const TalvoDevice device(kPlainMenus);
    const ProgramRun run = device.Run(std::string("wait 1000\n"
                                                  "press softright\n"
                                                  "dump menu\n"
                                                  "press back\n") +
                                      kAfterMenu +
                                      "run \"\\Program Files\\Talvo\\talvo.exe\" -showmenul\n"
                                      "dump menu\n"
                                      "press back\n" +
                                      kAfterMenu +
                                      "press softright\n"
                                      "press down\n"
                                      "press action\n" +
                                      kAfterMenu + // the editor's request comes after the pause
                                      "dump windows\n"
                                      "dump tree\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> dumps = Dumps(run.out);
    ASSERT_EQ(dumps.size(), 4u) << run.out;

    // The right menu's bottom-right corner sits over the soft-key bar at the screen's right
    // edge, the left menu's bottom-left corner at its left edge: 20 pixels above the bottom.
    EXPECT_TRUE(
        std::regex_match(dumps[0], std::regex("menu level=0 items=2 rect=[0-9]+,[0-9]+,240,300\n"
                                              "  item 0 string text=\"Talvo Editor\"\n"
                                              "  item 1 string text=\"Contacts\"\n")))
        << dumps[0];
    EXPECT_TRUE(
        std::regex_match(dumps[1], std::regex("menu level=0 items=1 rect=0,[0-9]+,[0-9]+,300\n"
                                              "  item 0 string text=\"Talvo Editor\"\n")))
        << dumps[1];

    EXPECT_TRUE(dumps[2].starts_with("window class=\"Dialog\" title=\"Talvo\" process=\"" +
                                     std::string(kProgram) +
                                     "\" visible=1 rect=0,26,240,294 front=1\n"))
        << dumps[2];
    const std::string tree = dumps[3];
    EXPECT_TRUE(tree.starts_with("tree count=5\n")) << tree;
    EXPECT_TRUE(Contains(tree, "\n  node text=\"Talvo\" image=3 expanded=1")) << tree;
    EXPECT_TRUE(Contains(tree, "\n    node text=\"Contacts\"")) << tree;
    EXPECT_TRUE(Contains(tree, "\n  node text=\"Left Menu\" image=3 expanded=1")) << tree;

    // The soft key (twice), the left menu's start and the editor entry each started the program
    // again.
    ExpectLaterStartsEndAtOnce(device.Journal(), 4);
}

// A pop-up menu is drawn above everything else, the soft-key bar included: the menu's bottom
// edge, 20 pixels above the screen's, lies over the bar's top rows.
TEST(TalvoScenarioTest, TheSoftKeyMenuIsDrawnWholeOverTheSoftKeyBar) {
    const TalvoDevice device(kPlainMenus);
    const ProgramRun run = device.Run("wait 1000\n"
                                      "press softright\n"
                                      "dump menu\n"
                                      "shot menu.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::smatch rect;
    ASSERT_TRUE(
        std::regex_search(run.out, rect, std::regex("rect=([0-9]+),([0-9]+),([0-9]+),([0-9]+)")))
        << run.out;
    const int left = std::stoi(rect[1]), top = std::stoi(rect[2]);
    const int right = std::stoi(rect[3]), bottom = std::stoi(rect[4]);
    const auto shot = gdi::DecodePicture(ReadHostFile(device.HostFile("menu.png")), nullptr);
    ASSERT_TRUE(shot);
    // The plain menu's frame: its bottom row matches its top row.
    int differing = 0;
    for (int x = left + 1; x < right - 1; ++x)
        differing += shot->At(x, bottom - 1) != shot->At(x, top);
    EXPECT_EQ(differing, 0) << "of " << right - left - 2 << " pixels of the menu's bottom edge";
}

// An owner-drawn menu shows in `dump menu` what each entry drew, so that a script finds every
// caption there, in the default look and in a skin's, with the row numbers the look draws.
TEST(TalvoScenarioTest, DumpMenuNamesTheCaptionOfEveryOwnerDrawnEntryInEachLook) {
    const std::string menuFile =
        RightMenu(Command(u"Calculator", u"\\Windows\\calc.exe") + Record(2, u"") +
                  Record(1, u"Games") + Command(u"Solitaire", u"\\Windows\\solitaire.exe") +
                  Command(u"Chess", u"\\Windows\\chess.exe") + Word(0) +
                  Command(u"Say \"hi\"", u"\\Windows\\hi.exe"));
    // The dump without data= and rect=, which the look and the build decide; with or without
    // the row numbers before the captions.
    const auto expected = [](bool numbered) {
        const auto drawn = [numbered](const char* number, const std::string& caption) {
            return " drawn=\"" + (numbered ? std::string(number) + " " : "") + caption + "\"\n";
        };
        return "menu level=0 items=4\n"
               "  item 0 ownerdraw" +
               drawn("1", "Calculator") +
               "  item 1 ownerdraw+separator drawn=\"\"\n"
               "  item 2 ownerdraw+popup highlighted open" +
               drawn("2", "Games") + "  item 3 ownerdraw" + drawn("3", "Say \\\"hi\\\"") +
               "menu level=1 items=2\n"
               "  item 0 ownerdraw highlighted" +
               drawn("1", "Solitaire") + "  item 1 ownerdraw" + drawn("2", "Chess");
    };
    // The default look and Ember number the rows; Ledger's skin turns the numbers off.
    const struct {
        std::string skin; // empty for the default look
        bool numbered;
    } cases[] = {{"", true}, {"Ember", true}, {"Ledger", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        const TalvoDevice device(c.skin.empty()
                                     ? ""
                                     : "\"SkinName\"=\"\\\\Program Files\\\\Talvo\\\\skins\\\\" +
                                           c.skin + ".cfg\"\n");
        ASSERT_NO_FATAL_FAILURE(InstallRightMenu(device, menuFile));
        // Games highlighted (the separator is passed over) and opened.
        const ProgramRun run = device.Run("wait 1000\npress softright\nwait 300\n"
                                          "press down\npress down\npress right\ndump menu\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string dump =
            std::regex_replace(run.out, std::regex(" (data|rect)=[0-9a-fx,]+"), "");
        EXPECT_EQ(dump, expected(c.numbered)) << run.out;
    }
}

TEST(TalvoScenarioTest, ASecondStartEndsWithZeroAndShowsNoWindow) {
    const TalvoDevice device;
    const ProgramRun run = device.Run("wait 1000\n"
                                      "dump windows\n"
                                      "run \"\\Program Files\\Talvo\\talvo.exe\" -startup\n"
                                      "wait 1000\n"
                                      "dump windows\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The two window lists, one after the other, are the same.
    const std::vector<std::string> lines = FileLines(run.out);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.size() % 2, 0u) << run.out;
    const auto half = lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), half),
              std::vector<std::string>(half, lines.end()));
    ExpectLaterStartsEndAtOnce(device.Journal(), 1);
}

TEST(TalvoScenarioTest, BackInTheEditorSelectsTheParentAndOnARootHidesTheEditor) {
    const TalvoDevice device(kPlainMenus);
    const ProgramRun run = device.Run("wait 1000\n"
                                      "run \"\\Program Files\\Talvo\\talvo.exe\"\n"
                                      "press down\n"
                                      "dump tree\n"
                                      "press back\n"
                                      "dump tree\n"
                                      "press back\n"
                                      "dump windows\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> dumps = Dumps(run.out);
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    EXPECT_TRUE(std::regex_search(
        dumps[0],
        std::regex("\n    node text=\"Talvo Editor\" image=[0-9]+ expanded=0 selected=1")))
        << dumps[0];
    EXPECT_TRUE(Contains(dumps[1], "node text=\"Talvo\" image=3 expanded=1 selected=1"))
        << dumps[1];
    EXPECT_TRUE(dumps[2].starts_with("window class=\"DesktopExplorerWindow\" title=\"Today\""))
        << dumps[2];
    EXPECT_TRUE(Contains(dumps[2], "window class=\"Dialog\" title=\"Talvo\" process=\"" +
                                       std::string(kProgram) + "\" visible=0"))
        << dumps[2];
}

TEST(TalvoScenarioTest, F9ClosesATrackedMenuAndOnlyThen) {
    const TalvoDevice device(kPlainMenus);
    const ProgramRun run = device.Run("wait 1000\n"
                                      "press softright\n"
                                      "dump menu\n"
                                      "press 120\n"
                                      "dump menu\n"
                                      "press 0x78\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> dumps = Dumps(run.out);
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    EXPECT_TRUE(dumps[0].starts_with("menu level=0 items=2")) << dumps[0];
    EXPECT_EQ(dumps[1], "menu none\n");
    // The release of F9 becomes a silent Escape, once: after the menu closed, F9 is no
    // longer the launcher's.
    const std::vector<std::string> keys = Keys(device.Journal());
    const auto release = std::find(keys.begin(), keys.end(), "120/2");
    ASSERT_NE(release, keys.end());
    EXPECT_EQ(std::vector<std::string>(release + 1, release + 3),
              (std::vector<std::string>{"27/4", "27/6"}));
    EXPECT_EQ(CountOf(keys, "27/4"), 1u);
    EXPECT_EQ(CountOf(keys, "120/2"), 2u);
    // Nothing was chosen, so nothing was opened.
    EXPECT_EQ(Events(device.Journal(), "shell.execute").size(), 2u) << "the boot and the soft key";
}

TEST(TalvoScenarioTest, AHeldButtonOpensTheMenuAndAShortPressKeepsItsOwnFunction) {
    struct Case {
        const char* name;
        const char* key;   // the bound button, as a registry value
        const char* delay; // Delay, as a registry value
        const char* presses;
        std::vector<bool> menuOpen; // after each press line, as `dump menu` shows
        bool replayed;              // a short press handed back to the system
    };
    const Case cases[] = {
        {"short press, Delay 1000",
         "000000c1",
         "000003e8",
         "hold app1 300\nhold app1 1200\n",
         {false, true},
         true},
        {"every press with Delay 0", "000000c1", "00000000", "hold app1 50\n", {true}, false},
        {"volume up at once", "00000075", "000003e8", "press volup\n", {true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TalvoDevice device(std::string(kPlainMenus) + "\"Enabled\"=dword:00000001\n" +
                                 "\"Key\"=dword:" + c.key + "\n\"Delay\"=dword:" + c.delay + "\n");
        // The hotkeys are registered once the launcher has done its icon work after a boot.
        std::string script = "wait 26000\n";
        for (const std::string& press : FileLines(c.presses))
            script += press + "\ndump menu\npress back\n" + kAfterMenu;
        const ProgramRun run = device.Run(script);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> dumps = Dumps(run.out);
        ASSERT_EQ(dumps.size(), c.menuOpen.size()) << run.out;
        for (std::size_t i = 0; i < dumps.size(); ++i)
            EXPECT_EQ(dumps[i].starts_with("menu level=0 items=2"), c.menuOpen[i]) << dumps[i];

        const std::string journal = device.Journal();
        const std::vector<std::string> keys = Keys(journal);
        EXPECT_EQ(CountOf(keys, "193/4"), c.replayed ? 1u : 0u) << journal;
        // The volume key opened the menu and kept the volume where it was.
        EXPECT_TRUE(Events(journal, "volume").empty()) << journal;
        if (c.replayed) {
            // The replayed press is the button's own: application button 1 starts Contacts.
            EXPECT_EQ(Events(journal, "app.open").size(), 1u)
                << "a short press of the bound button did not start Contacts\n"
                << journal;
        }
    }
}

TEST(TalvoScenarioTest, ShiftModeSelectsInNotesAndCopyTakesTheSelection) {
    const TalvoDevice device(std::string(kPlainMenus) + "\"Enabled\"=dword:00000001\n"
                                                        "\"Key\"=dword:00000075\n");
    ASSERT_NO_FATAL_FAILURE(InstallRightMenu(device, RightMenu(Command(u"Shift", u"|\x07") +
                                                               Command(u"Copy", u"|\x05") +
                                                               Command(u"Paste", u"|\x06"))));
    // Volume up opens the menu over Notes; its entries are picked by their row.
    const std::string shift = "press volup\npress down\npress action\n";
    const std::string copy = "press volup\npress down\npress down\npress action\n";
    const std::string paste = "press volup\npress up\npress action\n";
    const ProgramRun run =
        device.Run("wait 26000\n"
                   "run \"\\Windows\\notes.exe\"\n"
                   "type Hello\n"
                   "press 0x24\n" +
                   shift + "press right\npress right\npress right\ndump focus\n" + copy +
                   "press left\ndump focus\n" + // shift mode is off
                   "press 0x23\n" + paste + "dump focus\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> dumps = Dumps(run.out);
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    EXPECT_TRUE(dumps[0].starts_with("focus class=\"EDIT\" id=100 text=\"Hello\" sel=0,3 "))
        << dumps[0];
    EXPECT_TRUE(dumps[1].starts_with("focus class=\"EDIT\" id=100 text=\"Hello\" sel=0,0 "))
        << dumps[1];
    EXPECT_TRUE(dumps[2].starts_with("focus class=\"EDIT\" id=100 text=\"HelloHel\" sel=8,8 "))
        << dumps[2];
}

TEST(TalvoScenarioTest, SwitchingTheBacklightTwiceRestoresIt) {
    const TalvoDevice device(kPlainMenus);
    ASSERT_NO_FATAL_FAILURE(
        InstallRightMenu(device, RightMenu(Command(u"Switch Backlight", u"|\x04"))));
    const std::string choose = "press softright\npress down\npress action\n" + kAfterMenu;
    const ProgramRun run = device.Run("wait 1000\n" + choose + choose);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const JournalEvents power = Events(device.Journal(), "power.set");
    ASSERT_EQ(power.size(), 2u) << device.Journal();
    EXPECT_TRUE(testing_support::HasFields(power[0], {{"device", "BKL1:"}, {"state", 3}}))
        << power[0];
    EXPECT_TRUE(testing_support::HasFields(power[1], {{"device", "BKL1:"}, {"state", 0}}))
        << power[1];
}

// The launcher sleeps 25 s after a boot start before its icon work. The device clock must still
// move only as far as the script's own waits ask while that sleep is pending.
TEST(TalvoScenarioTest, ScriptWaitsKeepTheirTimeWhileTheLauncherSleepsAfterBoot) {
    const TalvoDevice device;
    const ProgramRun run = device.Run("wait 1000\n"
                                      "run \"\\Windows\\calc.exe\"\n"
                                      "wait 1000\n"
                                      "run \"\\Windows\\notes.exe\"\n"
                                      "wait 1000\n"
                                      "run \"\\Windows\\contacts.exe\"\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<long long> times;
    for (const JournalEvent& event : Events(device.Journal(), "app.open"))
        times.push_back(Field(event, "t"));
    EXPECT_EQ(times, (std::vector<long long>{1000, 2000, 3000})) << device.Journal();
}

TEST(TalvoScenarioTest, TheScriptsWriteMenuFilesInTheProgramsFormat) {
    const TalvoDevice device;
    const ProgramRun helpers = RunWithDeviceHelpers(
        device, "{ menu_popup Talvo; "
                "menu_command 'Talvo Editor' '\\Program Files\\Talvo\\talvo.exe'; "
                "menu_command Contacts '\\Windows\\Start Menu\\Contacts.lnk'; "
                "menu_end; menu_end; } >default.menu && "
                "{ menu_popup R; menu_command A B C; menu_end; menu_end; } >parameter.menu");
    ASSERT_EQ(helpers.exitCode, 0) << helpers.err;
    EXPECT_EQ(ReadHostFile(device.HostFile("default.menu")),
              ReadHostFile(testing_support::TestDataPath("talvo/menu/data/default_contacts.menu")));
    // A parameter follows the path after "%", and its record has no padding.
    EXPECT_EQ(ReadHostFile(device.HostFile("parameter.menu")),
              Record(1, u"R") + Word(20) + Word(0) + Units(u"A") + Units(u"B%C") + Word(0) +
                  Word(0));
}

TEST(TalvoScenarioTest, TheDemoToursTheMenuItsSubmenuAndTheEditorAndAddsAnEntry) {
    const TalvoDevice device;
    const ProgramRun helpers = RunWithDeviceHelpers(
        device, "prepare_device \"$binary\" \"$device\" && "
                "write_demo_menu >\"$(talvo_folder \"$device\")/default.menu\"");
    ASSERT_EQ(helpers.exitCode, 0) << helpers.err;
    const ProgramRun run = device.RunFile(ScriptsFolder() / "demo.script");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> dumps = Dumps(run.out);
    ASSERT_EQ(dumps.size(), 9u) << run.out;
    // "Programs" (the third entry) is open, with its four entries.
    EXPECT_TRUE(Contains(dumps[1], "\n  item 2 ownerdraw+popup ") &&
                Contains(dumps[1], " highlighted open drawn=\"3 Programs\"\n") &&
                Contains(dumps[1], "\nmenu level=1 items=4 "))
        << dumps[1];
    EXPECT_TRUE(Contains(dumps[2], "\n    node text=\"Programs\" image=1 ")) << dumps[2];
    // The Setting dialog with what was typed, the new entry last in the tree and in the menu.
    EXPECT_TRUE(dumps[3].starts_with("dialog title=\"Insert Shortcut\"") &&
                Contains(dumps[3], "id=1001 text=\"Calculator\"") &&
                Contains(dumps[3], "id=1002 text=\"\\\\Windows\\\\Start Menu\\\\Calculator.lnk\""))
        << dumps[3];
    EXPECT_TRUE(Contains(dumps[4], "\n    node text=\"Calculator\" ")) << dumps[4];
    // The Options dialog and the batch manager, each left again.
    EXPECT_TRUE(dumps[5].starts_with("dialog title=\"Option\"")) << dumps[5];
    EXPECT_TRUE(dumps[6].starts_with("dialog title=\"Batch Command\"")) << dumps[6];
    EXPECT_TRUE(dumps[7].starts_with("menu level=0 items=6 ")) << dumps[7];
    EXPECT_TRUE(dumps[8].starts_with("window class=\"DesktopExplorerWindow\"")) << dumps[8];
    EXPECT_EQ(Events(device.Journal(), "app.open").size(), 1u) << "Notes, from the submenu";
    for (const char* shot : {"01-today.png", "03-submenu.png", "05-editor.png", "06-setting.png",
                             "07-options.png", "08-batches.png", "09-menu.png"})
        EXPECT_TRUE(std::filesystem::exists(device.HostFile(shot))) << shot;
}
