// The batch manager and the batch editor driven on the device as a person drives them: the
// editor's Edit, Other, "Batch Editor", then the dialogs' menu bars, keys and taps. After every
// step the toolkit folder says what was written.
#include "tests/device/menu_outline.h"
#include "tests/device/tour_batch.h"
#include "tests/support/device_run.h"
#include "tests/support/journal_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A namespace of its own around the file's helpers, which share a source with the other
// scenario files' in a unity build.
namespace batch_scenarios {
namespace {

using testing_support::ProgramRun;
using testing_support::ReadHostFile;
using testing_support::TalvoDevice;
using Names = std::vector<std::string>;

// The menu's "Talvo Editor", then Edit, Other and its last entry, "Batch Editor".
constexpr const char* kOpenManager = "press softright\npress down\npress action\nwait 300\n"
                                     "press softright\npress up\npress up\npress right\n"
                                     "press up\npress action\nwait 300\n";
// The right soft key's menu and its first entry, "Talvo Editor".
constexpr const char* kOpenEditorFromMenu = "press softright\npress down\npress action\nwait 300\n";
// The manager's Edit drop-down: New, Copy, Edit and Delete, from the top or the bottom.
constexpr const char* kNew = "press softright\npress down\npress action\nwait 300\n";
constexpr const char* kCopy = "press softright\npress down\npress down\npress action\n";
constexpr const char* kEdit = "press softright\npress up\npress up\npress action\nwait 300\n";
constexpr const char* kDelete = "press softright\npress up\npress action\nwait 300\n";
// The editor's Edit drop-down: the Insert submenu opens on Run; Down and Delete count from
// Cancel at the bottom.
constexpr const char* kInsert = "press softright\npress down\npress right\n";
constexpr const char* kMoveDown = "press softright\npress up\npress up\npress up\npress action\n";
constexpr const char* kDeleteStep = "press softright\npress up\npress up\npress action\n";
// The left soft key: the editor's Save, the step dialog's OK; a question's Yes and No.
constexpr const char* kSave = "press softleft\nwait 300\n";
constexpr const char* kYes = "press action\nwait 300\n";
constexpr const char* kNo = "press back\nwait 300\n";
// The step dialog's first box, and the editor's name box, tapped on the small screen.
constexpr const char* kTapStepBox = "tap 90 108\n";
constexpr const char* kTapSecondStepBox = "tap 90 155\n";
// The step dialog's first "..." button: the browser for a path, the key capture for a key.
constexpr const char* kTapStepButton = "tap 193 108\nwait 300\n";
constexpr const char* kTapNameBox = "tap 120 40\n";

std::string Units(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}
std::string BatchBytes(const std::vector<std::u16string>& lines) {
    std::string bytes = "\xFF\xFE";
    for (const std::u16string& line : lines)
        bytes += Units(line + u"\r\n");
    return bytes;
}

// The rows of the list views in the dumps a run printed, in order.
Names DumpedRows(const std::string& out) {
    Names rows;
    std::size_t at = 0;
    while ((at = out.find("  row ", at)) != std::string::npos) {
        const std::size_t open = out.find('"', at);
        const std::size_t close = out.find('"', open + 1);
        rows.push_back(out.substr(open + 1, close - open - 1));
        at = close;
    }
    return rows;
}

class BatchScenario : public ::testing::Test {
protected:
    void SetUp() override {
        const ProgramRun boot = device.Run("wait 1000\n");
        ASSERT_EQ(boot.exitCode, 0) << boot.err;
    }

    // One visit of the manager: opened from the editor, the steps, then a dump of the dialog
    // in front.
    ProgramRun Manage(const std::string& steps) {
        ProgramRun run =
            device.Run(std::string("wait 1000\n") + kOpenManager + steps + "dump dialog\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }
    std::filesystem::path Toolkit() const { return device.ProgramFolder() / "toolkit"; }
    Names Files() const {
        Names names;
        if (!std::filesystem::exists(Toolkit()))
            return names;
        for (const auto& entry : std::filesystem::directory_iterator(Toolkit()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Batch(const std::string& name) const {
        return ReadHostFile(Toolkit() / (name + ".btr"));
    }
    // Keys that move the manager's selection from the first row to the row named name, as the
    // last dump listed the rows.
    static std::string SelectRow(const std::string& out, const std::string& name) {
        const Names rows = DumpedRows(out);
        const auto found = std::find(rows.begin(), rows.end(), name);
        EXPECT_NE(found, rows.end()) << name;
        std::string keys;
        for (auto row = rows.begin(); row != found && row != rows.end(); ++row)
            keys += "press down\n";
        return keys;
    }

    TalvoDevice device;
};

// The Insert submenu's entry at index (Run 0 ... Beep 7), reached the short way round.
std::string InsertKind(int index) {
    std::string keys = kInsert;
    const char* step = index <= 4 ? "press down\n" : "press up\n";
    for (int i = 0; i < (index <= 4 ? index : 8 - index); ++i)
        keys += step;
    return keys + "press action\nwait 300\n";
}

TEST_F(BatchScenario, MakesCopiesEditsAndDeletesABatch) {
    // A new batch: a Run step typed into the path box, a Sleep step, a Beep (its OK ends the step
    // dialog at once), then the name.
    std::string rubOut;
    for (int i = 0; i < 17; ++i)
        rubOut += "press right\n";
    for (int i = 0; i < 17; ++i)
        rubOut += "press back\n";
    ProgramRun run = Manage(std::string(kNew) + kInsert + "press action\nwait 300\n" + kTapStepBox +
                            "type \\Windows\\calc.exe\n" + kSave + kInsert +
                            "press down\npress action\nwait 300\n" + kTapStepBox + "type 500\n" +
                            kSave + kInsert + "press up\npress action\nwait 300\n" + kSave +
                            kTapNameBox + rubOut + "type Sync\n" + kSave);
    EXPECT_EQ(Files(), Names{"Sync.btr"});
    EXPECT_EQ(Batch("Sync"), BatchBytes({u"r\\Windows\\calc.exe", u"s500", u"b"}));
    EXPECT_EQ(DumpedRows(run.out), Names{"Sync"});
    EXPECT_NE(run.out.find("dialog title=\"Batch Command\""), std::string::npos) << run.out;

    // Copy: the copy is listed beside it.
    run = Manage(kCopy);
    EXPECT_EQ(Files(), (Names{"Sync.btr", "copy Sync.btr"}));
    EXPECT_EQ(Batch("copy Sync"), Batch("Sync"));
    Names rows = DumpedRows(run.out);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Names{"Sync", "copy Sync"}));

    // Edit the copy: its first step moved down, then the Beep deleted.
    run = Manage(SelectRow(run.out, "copy Sync") + kEdit + kMoveDown + "press down\n" +
                 kDeleteStep + kSave);
    EXPECT_EQ(Batch("copy Sync"), BatchBytes({u"s500", u"r\\Windows\\calc.exe"}));
    EXPECT_EQ(Batch("Sync"), BatchBytes({u"r\\Windows\\calc.exe", u"s500", u"b"}));

    // Delete the original: the question declined keeps it, accepted removes it.
    run = Manage(SelectRow(run.out, "Sync") + kDelete + kNo);
    EXPECT_EQ(Files(), (Names{"Sync.btr", "copy Sync.btr"}));
    run = Manage(SelectRow(run.out, "Sync") + kDelete + kYes);
    EXPECT_EQ(Files(), Names{"copy Sync.btr"});
    EXPECT_EQ(DumpedRows(run.out), Names{"copy Sync"});
}

TEST_F(BatchScenario, MakesABatchOfEveryKindPutsItIntoTheMenuAndRunsIt) {
    // Run: the path chosen in the browser, which opens in the Start menu (Calculator.lnk is its
    // third row). Press Key: application button 1, captured although the shell keeps it; Key
    // Down and Key Up: the A key. Sleep, Copy File and Delete File typed; Beep.
    const std::string steps =
        std::string(kNew) + InsertKind(0) + kTapStepButton + "press down\npress down\n" + kSave +
        kSave + InsertKind(2) + kTapStepButton + "press app1\nwait 300\n" + kSave + InsertKind(3) +
        kTapStepButton + "press a\nwait 300\n" + kSave + InsertKind(4) + kTapStepButton +
        "press a\nwait 300\n" + kSave + InsertKind(1) + kTapStepBox + "type 500\n" + kSave +
        InsertKind(5) + kTapStepBox + "type \\My Documents\\Welcome.txt\n" + kTapSecondStepBox +
        "type \\My Documents\\Copy.txt\n" + kSave + InsertKind(6) + kTapStepBox +
        "type \\My Documents\\Copy.txt\n" + kSave + InsertKind(7) + kSave + kTapNameBox;
    std::string rubOut;
    for (int i = 0; i < 17; ++i)
        rubOut += "press right\n";
    for (int i = 0; i < 17; ++i)
        rubOut += "press back\n";
    ProgramRun run = Manage(steps + rubOut + "type Tour\n" + kSave);
    EXPECT_EQ(Batch("Tour"),
              BatchBytes({u"r\\Windows\\Start Menu\\Calculator.lnk", u"k193", u"d65", u"u65",
                          u"s500", u"c\\My Documents\\Welcome.txt,\\My Documents\\Copy.txt",
                          u"x\\My Documents\\Copy.txt", u"b"}));
    EXPECT_EQ(DumpedRows(run.out), Names{"Tour"});
    EXPECT_EQ(run.out.find("title=\"Contacts\""), std::string::npos)
        << "the captured button started its program";

    // Into the right menu: the editor's Edit, "Insert Shortcut", its "..." button; in the
    // browser, ".." up twice to the root, then Program Files, Talvo and toolkit, the "*.btr"
    // filter (the spinner's right arrow, twice) and the batch's row tapped. The caption comes
    // from the file's title. The editor is closed with the taskbar's ok.
    const std::string browse = "press softright\npress down\npress action\nwait 300\n"
                               "press down\npress down\npress action\nwait 300\n"
                               "press softleft\nwait 300\npress softleft\nwait 300\n"
                               "press down\npress action\nwait 300\n"
                               "press down\npress action\nwait 300\n"
                               "press down\npress down\npress action\nwait 300\n"
                               "tap 231 61\ntap 231 61\ntap 60 139\npress softleft\nwait 300\n";
    run = device.Run("wait 1000\n" + std::string(kOpenEditorFromMenu) + browse +
                     "press softleft\nwait 300\ntap 228 12\nwait 300\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> right =
        MenuOutline(ReadHostFile(device.ProgramFolder() / "default.menu"));
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(right.back(), "  C Tour \\Program Files\\Talvo\\toolkit\\Tour.btr");

    // Run from the right soft key's menu, its last entry: the journal shows each step.
    EXPECT_TRUE(testing_support::TourRunsFromTheMenu(device));
    EXPECT_FALSE(std::filesystem::exists(device.Folder() / "fs/My Documents/Copy.txt"));
}

TEST_F(BatchScenario, ANewBatchUnderAnExistingNameIsWrittenOnlyAfterTheQuestion) {
    const std::string old = BatchBytes({u"s500"});
    std::filesystem::create_directories(Toolkit());
    std::ofstream(Toolkit() / "Sync.btr", std::ios::binary) << old;

    // A new batch of one Beep named Sync: Save asks; No keeps the editor open and the file.
    std::string rubOut;
    for (int i = 0; i < 17; ++i)
        rubOut += "press right\n";
    for (int i = 0; i < 17; ++i)
        rubOut += "press back\n";
    const std::string named =
        std::string(kNew) + InsertKind(7) + kSave + kTapNameBox + rubOut + "type Sync\n" + kSave;
    ProgramRun run = Manage(named + "dump dialog\n" + kNo);
    EXPECT_NE(run.out.find("dialog title=\"Confirm\""), std::string::npos) << run.out;
    EXPECT_EQ(Batch("Sync"), old);
    EXPECT_NE(run.out.find("id=1028 text=\"Sync\""), std::string::npos) << "the editor stays";

    // Yes replaces it.
    run = Manage(named + kYes);
    EXPECT_EQ(Batch("Sync"), BatchBytes({u"b"}));
    EXPECT_EQ(Files(), Names{"Sync.btr"});
}

} // namespace
} // namespace batch_scenarios
