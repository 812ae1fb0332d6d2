// The batch manager: the rows it lists from the toolkit folder, New, Edit, Copy and Delete with
// its question, the Edit menu's greying and how it closes.
#include "tests/talvo/batch/batch_dialog_fixture.h"

#include "platform/menus/menus.h"

namespace {

using batch_test::BatchDialogTest;
using batch_test::kLeftSoftKey;
using Answer = testing_support::MessageBoxAnswerer::Answer;

constexpr WORD kNew = 40333;
constexpr WORD kCopy = 40335;
constexpr WORD kEdit = 40338;
constexpr WORD kDelete = 40334;
constexpr WORD kEditorCancel = 40332;

class BatchManagerTest : public BatchDialogTest {
protected:
    void Show() {
        Scripted([&] {
            ShowBatchManager(owner);
            return 0;
        });
    }
    const std::string sync = BatchBytes({u"r\\Windows\\calc.exe", u"s500"});
};

TEST_F(BatchManagerTest, ListsTheBatchFilesOfTheToolkitFolderByName) {
    WriteBatch("a.b.btr", sync);
    WriteBatch("X.BTR", sync);
    WriteBatch(".btr", sync);
    WriteBatch("a.btrx", sync);
    WriteBatch("notes.txt", "text");
    std::filesystem::create_directories(ToolkitPath() / "z.btr");
    Then([] {
        EXPECT_EQ(Title(), "Batch Command");
        EXPECT_EQ(SoftKeys(), "OK|Edit");
        std::vector<std::string> rows = RowTexts();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::string>{"", "X", "a.b"}));
        EXPECT_EQ(SelectedRow(), 0);
    });
    ThenSoftKey(kLeftSoftKey);
    Show();
}

TEST_F(BatchManagerTest, AMissingToolkitFolderIsMadeAndListsNothing) {
    ASSERT_FALSE(std::filesystem::exists(ToolkitPath()));
    Then([] {
        EXPECT_TRUE(RowTexts().empty());
        EXPECT_EQ(SelectedRow(), -1);
    });
    ThenDone();
    Show();
    EXPECT_TRUE(std::filesystem::is_directory(ToolkitPath()));
}

TEST_F(BatchManagerTest, TheEditMenuGreysWhatNeedsARow) {
    WriteBatch("Sync.btr", sync);
    const auto greyed = [](WORD command) {
        HMENU menu = CreatePopupMenu();
        for (WORD id : {kNew, kCopy, kEdit, kDelete})
            AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(Open(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(40019, 0));
        const bool result = (GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
        DestroyMenu(menu);
        return result;
    };
    Then([&] {
        for (WORD command : {kNew, kCopy, kEdit, kDelete})
            EXPECT_FALSE(greyed(command)) << command;
        ListView_SetItemState(Control(batch_test::kList), 0, 0, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_FALSE(greyed(kNew));
        for (WORD command : {kCopy, kEdit, kDelete})
            EXPECT_TRUE(greyed(command)) << command;
    });
    // Without a selection the commands that need one do nothing.
    ThenCommand(kCopy);
    ThenCommand(kDelete);
    ThenCommand(kEdit);
    Then([] { EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Sync"})); });
    ThenDone();
    Show();
    EXPECT_EQ(ToolkitFiles(), (std::vector<std::string>{"Sync.btr"}));
}

TEST_F(BatchManagerTest, CopyOverwritesAnEarlierCopyAndCopiesACopyAgain) {
    WriteBatch("Sync.btr", sync);
    WriteBatch("copy Sync.btr", BatchBytes({u"b"}));
    ThenSelectName("Sync");
    ThenCommand(kCopy);
    Then([] {
        std::vector<std::string> rows = RowTexts();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::string>{"Sync", "copy Sync"}));
    });
    ThenSelectName("Sync");
    ThenCommand(kCopy);
    ThenSelectName("copy Sync");
    ThenCommand(kCopy);
    ThenDone();
    Show();
    EXPECT_EQ(ToolkitFiles(),
              (std::vector<std::string>{"Sync.btr", "copy Sync.btr", "copy copy Sync.btr"}));
    EXPECT_EQ(ReadBatch("copy Sync.btr"), sync);
    EXPECT_EQ(ReadBatch("copy copy Sync.btr"), sync);
}

TEST_F(BatchManagerTest, DeleteAsksAndDeletesOnlyOnYes) {
    WriteBatch("Sync.btr", sync);
    testing_support::MessageBoxAnswerer answerer(Answer::Back);
    ThenCommand(kDelete);
    ThenAfterBoxes([&] {
        EXPECT_EQ(answerer.Count(), 1);
        EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Sync"}));
        EXPECT_TRUE(BatchExists("Sync.btr"));
        answerer.AnswerWith(Answer::Action);
    });
    ThenCommand(kDelete);
    ThenAfterBoxes([&] {
        EXPECT_EQ(answerer.Count(), 2);
        EXPECT_TRUE(RowTexts().empty());
    });
    ThenDone();
    Show();
    EXPECT_FALSE(BatchExists("Sync.btr"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Do you want to delete the command?",
                                                 "Do you want to delete the command?"}));
}

TEST_F(BatchManagerTest, EditOpensTheRowsBatchAndNewCancelledChangesNothing) {
    WriteBatch(".btr", sync);
    ThenCommand(kEdit);
    Then([] {
        EXPECT_EQ(BoxText(batch_test::kNameBox), "");
        EXPECT_EQ(StepRows(), (std::vector<std::string>{"r\\Windows\\calc.exe", "s500"}));
    });
    ThenCommand(kEditorCancel);
    ThenCommand(kNew);
    Then([] {
        EXPECT_EQ(BoxText(batch_test::kNameBox), "New Batch Command");
        EXPECT_TRUE(StepRows().empty());
    });
    // A new batch saved without a step writes nothing.
    ThenSoftKey(kLeftSoftKey);
    Then([] { EXPECT_EQ(RowTexts(), (std::vector<std::string>{""})); });
    ThenPress(VK_ESCAPE);
    Show();
    EXPECT_EQ(ToolkitFiles(), (std::vector<std::string>{".btr"}));
    EXPECT_EQ(CurrentDialog(), owner);
}

} // namespace
