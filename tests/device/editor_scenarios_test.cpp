// The menu editor driven on the device as a person drives it: the menu's "Talvo Editor" entry,
// the menu bar's File and Edit, the digit keys and the dialogs, with keys and taps only. After
// every step the device's menu files say what the editor wrote.
#include "tests/device/menu_outline.h"
#include "tests/support/device_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::ProgramRun;
using testing_support::ReadHostFile;
using testing_support::TalvoDevice;
using Outline = std::vector<std::string>;

// The right soft key's menu, then its first entry "Talvo Editor"; the editor opens with the
// right root selected.
constexpr const char* kOpenEditor = "press softright\n"
                                    "press down\n"
                                    "press action\n"
                                    "wait 300\n";
// The program started as the Start menu would, for a menu without "Talvo Editor" in front.
constexpr const char* kRunEditor = "run \"\\Program Files\\Talvo\\talvo.exe\"\n"
                                   "wait 300\n";
// The menu bar's buttons: File on the left soft key, Edit on the right one.
constexpr const char* kFile = "press softleft\n";
constexpr const char* kEdit = "press softright\n";
// The Setting, SMS Number and message-box answers: OK is the left soft key; action takes a
// message box's first button (Yes).
constexpr const char* kOk = "press softleft\n";
constexpr const char* kYes = "press action\n";

const std::string kEditorPath = "\\Program Files\\Talvo\\talvo.exe";
const std::string kContactsPath = "\\Windows\\Start Menu\\Contacts.lnk";

class EditorScenario : public ::testing::Test {
protected:
    void SetUp() override {
        const ProgramRun boot = device.Run("wait 1000\n");
        ASSERT_EQ(boot.exitCode, 0) << boot.err;
    }

    // One visit of the editor: opened from the menu (or as open says), the steps, then a dump
    // of the tree.
    ProgramRun Edit(const std::string& steps, const char* open = kOpenEditor) {
        ProgramRun run = device.Run(std::string("wait 1000\n") + open + steps + "dump tree\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }
    Outline Right() const {
        return MenuOutline(ReadHostFile(device.ProgramFolder() / "default.menu"));
    }
    Outline Left() const { return MenuOutline(ReadHostFile(device.ProgramFolder() / "left.menu")); }

    TalvoDevice device;
};

TEST_F(EditorScenario, TheDefaultMenusAreWhatTheEditorStartsFrom) {
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath,
                                "  C Contacts " + kContactsPath}));
    EXPECT_EQ(Left(), (Outline{"P Left Menu", "  C Talvo Editor " + kEditorPath}));
}

TEST_F(EditorScenario, InsertsAPopupASeparatorABuiltInEntryAndANewSmsEntry) {
    // A pop-up at the root: Edit, "Insert Popup", its caption, OK.
    Edit(std::string(kEdit) + "press down\npress down\npress action\nwait 300\n" + "type Games\n" +
         kOk);
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath,
                                "  C Contacts " + kContactsPath, "  P Games"}));

    // A separator above a command: Contacts selected, "Insert Separator".
    Edit(std::string("press down\npress down\n") + kEdit + "press down\npress down\npress down\n" +
         "press action\n");
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath, "  S [--]",
                                "  C Contacts " + kContactsPath, "  P Games"}));

    // A built-in entry from the Toolkit, at the end of the left menu: its root selected. Right
    // opens the Toolkit with its first entry highlighted.
    Edit(std::string("press down\npress down\npress down\npress down\npress down\n") + kEdit +
         "press up\npress right\npress action\n");
    EXPECT_EQ(Left(),
              (Outline{"P Left Menu", "  C Talvo Editor " + kEditorPath, "  C Shut Down |\x01"}));

    // "Insert New SMS" with a number, at the right root.
    Edit(std::string(kEdit) + "press up\npress right\npress down\npress down\n" +
         "press action\nwait 300\ntype 5550101\n" + kOk);
    EXPECT_EQ(Right().back(), "  C New SMS \\windows\\tmail.exe %-service \"SMS\" -to \"5550101\"");
}

// The lines of the dumps a run printed that start with prefix.
std::vector<std::string> LinesStarting(const std::string& out, const std::string& prefix) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end == std::string::npos ? end : end - at);
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

TEST_F(EditorScenario, EditsACommandARootAndABuiltInEntry) {
    // Contacts becomes People: Edit, "Edit", the caption rubbed out with Back from its end and
    // typed anew.
    auto rubOut = [](int length) {
        std::string keys;
        for (int i = 0; i < length; ++i)
            keys += "press right\n";
        for (int i = 0; i < length; ++i)
            keys += "press back\n";
        return keys;
    };
    const ProgramRun command =
        Edit(std::string("press down\npress down\n") + kEdit +
             "press down\npress down\npress down\npress down\npress down\npress action\n" +
             "wait 300\ndump dialog\n" + rubOut(8) + "type People\n" + kOk);
    EXPECT_EQ(LinesStarting(command.out, "dialog ").at(0),
              "dialog title=\"Insert Shortcut\" class=\"Dialog\"");
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath,
                                "  C People " + kContactsPath}));

    // The right root: only its caption is shown, and Delete is greyed for it.
    const ProgramRun root =
        Edit(std::string(kEdit) + "press down\npress down\npress down\n" +
             "press down\npress action\nwait 300\ndump dialog\n" + rubOut(5) + "type Home\n" + kOk);
    const auto controls = LinesStarting(root.out, "control ");
    ASSERT_FALSE(controls.empty()) << root.out;
    for (const std::string& line : controls) {
        const bool caption = line.find("id=1001 ") != std::string::npos ||
                             line.find("id=1018 ") != std::string::npos;
        EXPECT_NE(line.find(caption ? "visible=1" : "visible=0"), std::string::npos) << line;
    }
    EXPECT_EQ(Right().at(0), "P Home");

    // A built-in entry keeps its path: only the caption can change.
    Edit(std::string(kEdit) + "press up\npress right\npress action\n");
    ASSERT_EQ(Right().back(), "  C Shut Down |\x01");
    Edit(std::string("press down\npress down\npress down\n") + kEdit + "press down\npress down\n" +
         "press down\npress down\npress down\npress action\nwait 300\n" + rubOut(0) +
         "press right\npress right\npress right\npress right\npress right\npress right\n" +
         "press right\npress right\npress right\ntype !\n" + kOk);
    EXPECT_EQ(Right().back(), "  C Shut Down! |\x01");
}

TEST_F(EditorScenario, CutFromTheRightMenuAndPasteIntoTheLeftRewritesBothFiles) {
    // Contacts selected, 4 cuts it; on the left root 6 pastes it as its last entry.
    const ProgramRun run =
        Edit("press down\npress down\npress 4\ndump tree\npress down\npress 6\n");
    const auto contacts = LinesStarting(run.out, "    node text=\"Contacts\"");
    ASSERT_FALSE(contacts.empty()) << run.out;
    EXPECT_NE(contacts[0].find("cut=1"), std::string::npos) << contacts[0];
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath}));
    EXPECT_EQ(Left(), (Outline{"P Left Menu", "  C Talvo Editor " + kEditorPath,
                               "  C Contacts " + kContactsPath}));
}

TEST_F(EditorScenario, MovesAPopupWithItsChildrenUpAndDown) {
    // A pop-up "Games" at the end, and "Talvo Editor" cut and pasted into it.
    Edit(std::string(kEdit) + "press down\npress down\npress action\nwait 300\ntype Games\n" + kOk +
         "press down\npress 4\npress down\npress down\npress 6\n");
    const Outline built{"P Talvo", "  C Contacts " + kContactsPath, "  P Games",
                        "    C Talvo Editor " + kEditorPath};
    ASSERT_EQ(Right(), built);

    // 2 moves the selected pop-up up with its child, 8 back down.
    const ProgramRun up = Edit("press down\npress down\npress 2\n", kRunEditor);
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  P Games", "    C Talvo Editor " + kEditorPath,
                                "  C Contacts " + kContactsPath}));
    EXPECT_NE(up.out.find("node text=\"Games\" image=1 expanded=0 selected=1"), std::string::npos)
        << up.out;
    Edit("press down\npress 8\n", kRunEditor);
    EXPECT_EQ(Right(), built);
}

TEST_F(EditorScenario, DeletesWithAndWithoutTheQuestionAndDeletesAll) {
    // A separator goes without a question; Contacts only after Yes.
    Edit(std::string("press down\npress down\n") + kEdit +
         "press down\npress down\npress down\npress action\n" + // "[--]" above Contacts
         "press up\n" +                                         // the new separator selected
         kEdit + "press down\npress down\npress down\npress down\npress action\n");
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath,
                                "  C Contacts " + kContactsPath}));
    const std::string deleteContacts = std::string("press down\npress down\n") + kEdit +
                                       "press down\npress down\npress down\npress down\n" +
                                       "press action\nwait 300\n";
    Edit(deleteContacts + "press back\n"); // No
    EXPECT_EQ(Right().size(), 3u);
    Edit(deleteContacts + kYes);
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath}));

    // Delete All on the right root, through Other, after Yes: the root stays, alone.
    Edit(std::string(kEdit) + "press up\npress up\npress right\npress action\nwait 300\n" + kYes);
    EXPECT_EQ(Right(), (Outline{"P Talvo"}));
    EXPECT_EQ(ReadHostFile(device.ProgramFolder() / "default.menu").size(), 14u + 2u * 5u + 8u);
    EXPECT_EQ(Left(), (Outline{"P Left Menu", "  C Talvo Editor " + kEditorPath}));
}

TEST_F(EditorScenario, AboutOpensAndClosesBothWays) {
    // File, "About" (the entry above Exit), closed by the menu bar's OK, then by the taskbar's
    // ok button.
    const std::string openAbout =
        std::string(kFile) + "press up\npress up\npress action\n" + "wait 300\ndump dialog\n";
    const ProgramRun run =
        Edit(openAbout + kOk + "dump dialog\n" + openAbout + "tap 228 12\ndump dialog\n");
    const auto dialogs = LinesStarting(run.out, "dialog ");
    ASSERT_EQ(dialogs.size(), 4u) << run.out;
    EXPECT_EQ(dialogs[0], "dialog title=\"About\" class=\"Dialog\"");
    EXPECT_EQ(dialogs[1], "dialog title=\"Talvo\" class=\"Dialog\"");
    EXPECT_EQ(dialogs[2], "dialog title=\"About\" class=\"Dialog\"");
    EXPECT_EQ(dialogs[3], "dialog title=\"Talvo\" class=\"Dialog\"");
    EXPECT_NE(run.out.find("text=\"Talvo 1.95\""), std::string::npos) << run.out;
}

TEST_F(EditorScenario, InsertsAShortcutChosenThroughTheFileBrowser) {
    // Edit, "Insert Shortcut"; down twice to "...", which opens the browser in the Start menu;
    // down to Notes.lnk, action takes it; the caption is filled from its title.
    const ProgramRun run =
        Edit(std::string(kEdit) + "press down\npress action\nwait 300\n" +
             "press down\npress down\npress action\nwait 300\ndump dialog\n" +
             "press down\npress down\npress down\npress down\npress down\npress action\n" +
             "wait 300\ndump dialog\n" + kOk);
    const auto dialogs = LinesStarting(run.out, "dialog ");
    ASSERT_EQ(dialogs.size(), 2u) << run.out;
    EXPECT_EQ(dialogs[0], "dialog title=\"Select File\" class=\"Dialog\"");
    EXPECT_NE(run.out.find("id=1001 text=\"Notes\""), std::string::npos) << run.out;
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath,
                                "  C Contacts " + kContactsPath,
                                "  C Notes \\Windows\\Start Menu\\Notes.lnk"}));
}

TEST_F(EditorScenario, ImportsTheGamesFolderAndAFolderWithSubFolders) {
    // File, "Import Shortcut" (third from the bottom) on the right root: the browser lists the
    // Start menu's folders; Games chosen with OK.
    const std::string import =
        std::string(kFile) + "press up\npress up\npress up\n" + "press action\nwait 300\n";
    Edit(import + "press down\n" + kOk + "wait 300\n");
    const std::string lights = "\\Windows\\Start Menu\\Games\\Lights.lnk";
    EXPECT_EQ(Right(), (Outline{"P Talvo", "  C Talvo Editor " + kEditorPath,
                                "  C Contacts " + kContactsPath, "  C Lights " + lights}));

    // The whole Start menu into the left root: OK on ".." goes up to \Windows\, where
    // "Start Menu" is chosen. Its sub-folder comes first as a pop-up, then its shortcuts.
    Edit(std::string("press down\npress down\npress down\npress down\n") + import + kOk +
         "wait 300\npress down\n" + kOk + "wait 300\n");
    const std::string startMenu = "\\Windows\\Start Menu\\";
    EXPECT_EQ(
        Left(),
        (Outline{"P Left Menu", "  C Talvo Editor " + kEditorPath, "  P Games",
                 "    C Lights " + lights, "  C Calculator " + startMenu + "Calculator.lnk",
                 "  C Contacts " + startMenu + "Contacts.lnk",
                 "  C Messaging " + startMenu + "Messaging.lnk",
                 "  C Notes " + startMenu + "Notes.lnk", "  C Talvo " + startMenu + "Talvo.lnk"}));
}

} // namespace
