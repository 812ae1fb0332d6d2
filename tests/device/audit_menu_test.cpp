// The launcher on the device where a text, a file or a request is at the edge of what it takes:
// a caption cut to the Setting dialog's 127 units next to a character of two units, a menu file
// that is there but cannot be read, and a menu asked for while another one is open.
#include "tests/device/menu_outline.h"
#include "tests/support/device_run.h"
#include "tests/support/journal_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::ProgramRun;
using testing_support::ReadHostFile;
using testing_support::TalvoDevice;

constexpr std::string_view kAuditPlainMenus = "\"OwnerDrawEnabled\"=dword:00000000\n"
                                              "\"OwnerDrawEnabled2\"=dword:00000000\n";

// The menu file's bytes: 32-bit little-endian words and UTF-16 texts with their terminators.
std::string AuditWord(std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

std::string AuditRecord(int kind, std::u16string_view caption, std::u16string_view path) {
    std::string bytes =
        AuditWord(static_cast<std::uint32_t>(14 + 2 * (caption.size() + path.size())));
    bytes += AuditWord(static_cast<std::uint32_t>(kind));
    for (std::u16string_view text : {caption, path}) {
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        bytes += std::string(2, '\0');
    }
    return bytes + std::string(2, '\0'); // no parameter: the padding
}

std::vector<std::string> ProgramMenu(const TalvoDevice& device, const char* name) {
    return MenuOutline(ReadHostFile(device.ProgramFolder() / name));
}

// U+1F600, two UTF-16 units, in UTF-8.
const std::string kPairUtf8 = "\xF0\x9F\x98\x80";
constexpr std::u16string_view kPair = u"\U0001F600";

// A caption longer than the Setting dialog's 127 units is cut there, and the cut falls before a
// character of two units rather than between them: the menu file never gets half a character.
TEST(AuditMenuTest, ACaptionCutNextToASurrogatePairKeepsThePairWholeOrLeavesItOut) {
    const std::string kept(126, 'a');
    const std::u16string keptUnits(126, u'a');

    struct Case {
        const char* name;
        // A right menu file to start from instead of the default one; empty for the default.
        std::string menuFile;
        std::string steps;
        std::vector<std::string> expected;
    };
    const std::string kEdit = "press softright\n";
    const std::string kOk = "press softleft\n";
    const Case cases[] = {
        // Typed into the box of a new pop-up: 126 units and the pair make 128, one too many.
        {"typed",
         "",
         "press softright\npress down\npress action\nwait 300\n" + kEdit +
             "press down\npress down\npress action\nwait 300\n" + "type " + kept + kPairUtf8 +
             "\n" + kOk,
         {"P Talvo", "  C Talvo Editor \\Program Files\\Talvo\\talvo.exe",
          "  C Contacts \\Windows\\Start Menu\\Contacts.lnk", "  P " + kept}},
        // The same in the path of a new shortcut, cut at its 259 units.
        {"typed path",
         "",
         "press softright\npress down\npress action\nwait 300\n" + kEdit +
             "press down\npress action\nwait 300\ntype x\npress tab\ntype " +
             std::string(258, 'p') + kPairUtf8 + "\n" + kOk,
         {"P Talvo", "  C Talvo Editor \\Program Files\\Talvo\\talvo.exe",
          "  C Contacts \\Windows\\Start Menu\\Contacts.lnk", "  C x " + std::string(258, 'p')}},
        // Stored longer in the file and opened in the dialog, which holds 127 units of it.
        {"stored",
         AuditRecord(1, u"Talvo", u"") +
             AuditRecord(0, keptUnits + std::u16string(kPair) + u"b", u"\\Windows\\calc.exe") +
             AuditWord(0) + AuditWord(0),
         "run \"\\Program Files\\Talvo\\talvo.exe\"\nwait 300\npress down\n" + kEdit +
             "press down\npress down\npress down\npress down\npress down\npress action\n"
             "wait 300\n" +
             kOk,
         {"P Talvo", "  C " + kept + " \\Windows\\calc.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TalvoDevice device;
        const ProgramRun boot = device.Run("wait 1000\n");
        ASSERT_EQ(boot.exitCode, 0) << boot.err;
        if (!c.menuFile.empty())
            device.WriteHostFile("device/fs/Program Files/Talvo/default.menu", c.menuFile);
        const ProgramRun run = device.Run("wait 1000\n" + c.steps + "dump tree\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ProgramMenu(device, "default.menu"), c.expected) << run.out;
    }
}

// A menu file that is there but cannot be read still holds the user's menu: the launcher says
// so at its start, shows the default menu in its place, and leaves the file as it is.
TEST(AuditMenuTest, AnUnreadableMenuFileIsToldOfAtStartAndKept) {
    struct Case {
        const char* name;
        // Makes default.menu unreadable; false when this host cannot (root reads any file).
        bool (*spoil)(const std::filesystem::path& file);
    };
    const Case cases[] = {
        {"a folder in its place",
         [](const std::filesystem::path& file) {
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
             std::ofstream(file / "keep") << "kept";
             return true;
         }},
        {"no right to read it",
         [](const std::filesystem::path& file) {
             if (::geteuid() == 0)
                 return false;
             std::filesystem::permissions(file, std::filesystem::perms::none);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TalvoDevice device(kAuditPlainMenus);
        const ProgramRun boot = device.Run("wait 1000\n");
        ASSERT_EQ(boot.exitCode, 0) << boot.err;
        const std::filesystem::path file = device.ProgramFolder() / "default.menu";
        const std::string before = ReadHostFile(file);
        if (!c.spoil(file))
            continue;
        std::filesystem::remove(device.Folder() / "journal.jsonl");

        // The notice is in front at start; action answers it, and the right soft key then shows
        // the default menu.
        const ProgramRun run = device.Run("wait 1000\n"
                                          "dump windows\n"
                                          "press action\n"
                                          "wait 300\n"
                                          "press softright\n"
                                          "dump menu\n"
                                          "press back\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::regex_search(
            run.out, std::regex("window class=\"MessageBox\" title=\"Warning\" [^\n]* front=1\n")))
            << run.out;
        EXPECT_NE(run.out.find("menu level=0 items=2"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("text=\"Talvo Editor\""), std::string::npos) << run.out;

        const std::string journal = device.Journal();
        // One notice, and it names only the right menu's file: the left one was read.
        const testing_support::JournalEvents notices =
            testing_support::Events(testing_support::ParseJournal(journal), "message.box");
        ASSERT_EQ(notices.size(), 1u) << journal;
        EXPECT_TRUE(testing_support::HasFields(
            notices[0], {{"caption", "Warning"},
                         {"text", R"(The menu file \Program Files\Talvo\default.menu could not be )"
                                  "read, so the default menu is shown in its place. The file was "
                                  "left as it is."},
                         {"buttons", "ok"}}))
            << notices[0];

        if (std::filesystem::is_directory(file)) {
            EXPECT_EQ(ReadHostFile(file / "keep"), "kept");
        } else {
            std::filesystem::permissions(file, std::filesystem::perms::owner_read);
            EXPECT_EQ(ReadHostFile(file), before);
        }
    }
}

// A second start that asks for a menu while one is open (a soft key's, a shortcut's or a
// hotkey's start) closes the open menu and shows the asked one; the dump lists only what is
// open.
TEST(AuditMenuTest, AMenuAskedForWhileAnotherIsOpenReplacesIt) {
    const TalvoDevice device(kAuditPlainMenus);
    // The right menu's corner lies at the screen's right edge, the left one's at its left edge.
    const std::string right = "menu level=0 items=2 rect=[0-9]+,[0-9]+,240,300\n"
                              "  item 0 string text=\"Talvo Editor\"\n"
                              "  item 1 string text=\"Contacts\"\n";
    const std::string left = "menu level=0 items=1 rect=0,[0-9]+,[0-9]+,300\n"
                             "  item 0 string text=\"Talvo Editor\"\n";
    const ProgramRun run = device.Run("wait 1000\n"
                                      "press softright\n"
                                      "run \"\\Program Files\\Talvo\\talvo.exe\" -showmenul\n"
                                      "dump menu\n"
                                      "run \"\\Program Files\\Talvo\\talvo.exe\" -showmenu\n"
                                      "dump menu\n"
                                      "press back\n"
                                      "wait 300\n"
                                      "dump menu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::regex_match(run.out, std::regex(left + right + "menu none\n"))) << run.out;
}

} // namespace
