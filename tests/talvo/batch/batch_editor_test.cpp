// The batch editor: loading a batch, deleting and moving steps and when that marks the list
// changed, Save and its messages, a failed save, Cancel, the Back key, the Edit menu's greying
// and the layout on both screens.
#include "tests/talvo/batch/batch_dialog_fixture.h"

#include "platform/menus/menus.h"
#include "talvo/res/resource_ids.h"

namespace {

using batch_test::BatchDialogTest;
using batch_test::kLeftSoftKey;
using batch_test::kList;
using batch_test::kNameBox;

// Drives the batch editor as a user would and then compares the batch file's bytes. The editor is
// modal, so each test first queues its steps and then calls Show, which runs them inside the
// dialog's own loop and returns once it closes. Some steps capture locals by reference, so Show
// must run before those locals go out of scope. Queued steps also run while a message box is open,
// so checks that follow one wait for it to be answered. Show gives 1 after Save and 2 after Cancel
// or a refused batch.
constexpr WORD kEditorEdit = 40338;
constexpr WORD kDelete = 40339;
constexpr WORD kUp = 40340;
constexpr WORD kDown = 40341;
constexpr WORD kCancel = 40332;

using Rows = std::vector<std::string>;

class BatchEditorTest : public BatchDialogTest {
protected:
    // Queue the steps before calling this, since it does not return until the dialog has closed. A
    // new batch is opened with a null name and newFile set; an existing one by its name without
    // the extension.
    INT_PTR Show(const WCHAR* name, bool newFile = false) {
        return Scripted([&] { return ShowBatchEditor(owner, name, newFile); });
    }
    // A batch with a step of each kind, and a sleep of 0 that the editor drops.
    const std::string sync =
        BatchBytes({u"r\\Windows\\calc.exe,\\My Documents\\a.txt", u"s0", u"s1500", u"k65", u"d16",
                    u"u16", u"c\\a.txt,\\b.txt", u"x\\tmp\\a,b.txt", u"b"});
    // Nine lines give eight rows, because "s0" is dropped on loading. Rows therefore run from 0 to
    // 7, with "s1500" at 1 and the Beep at 7.
    const Rows syncRows{"r\\Windows\\calc.exe,\\My Documents\\a.txt",
                        "s1500",
                        "k65",
                        "d16",
                        "u16",
                        "c\\a.txt,\\b.txt",
                        "x\\tmp\\a,b.txt",
                        "b"};
};

TEST_F(BatchEditorTest, OpensAnExistingBatchWithItsNameFixed) {
    WriteBatch("Sync.btr", sync);
    Then([&] {
        EXPECT_EQ(Title(), "Batch Command");
        EXPECT_EQ(SoftKeys(), "Save|Edit");
        EXPECT_EQ(BoxText(kNameBox), "Sync");
        EXPECT_FALSE(IsWindowEnabled(Control(kNameBox)));
        EXPECT_EQ(StepRows(), syncRows);
        EXPECT_EQ(SelectedRow(), 0);
    });
    ThenSoftKey(kLeftSoftKey);
    EXPECT_EQ(Show(u"Sync"), 1);
    // Nothing was changed, so the dropped line stays in the file.
    EXPECT_EQ(ReadBatch("Sync.btr"), sync);
}

TEST_F(BatchEditorTest, UpOnTheFirstAndDownOnTheLastRowChangeNothing) {
    WriteBatch("Sync.btr", sync);
    // The first row is selected when the dialog opens, so this Up has nowhere to go.
    ThenCommand(kUp);
    ThenSelect(7);
    ThenCommand(kDown);
    Then([&] {
        EXPECT_EQ(StepRows(), syncRows);
        EXPECT_EQ(SelectedRow(), 7);
    });
    ThenDone();
    EXPECT_EQ(Show(u"Sync"), 1);
    // The "s0" line is the telltale: a save that rewrote the file would have lost it. Equal bytes
    // show that the two idle moves did not mark the list as changed.
    EXPECT_EQ(ReadBatch("Sync.btr"), sync);
}

TEST_F(BatchEditorTest, MovesAndDeletesAreSavedInListOrder) {
    WriteBatch("Sync.btr", sync);
    ThenCommand(kDown); // row 0 to row 1
    // The selection travels with the moved step, so repeated Up or Down commands keep moving the
    // same one.
    Then([] { EXPECT_EQ(SelectedRow(), 1); });
    ThenSelect(3);
    ThenCommand(kUp); // "d16" above "k65"
    Then([] { EXPECT_EQ(SelectedRow(), 2); });
    ThenSelect(7);
    ThenCommand(kDelete); // the Beep
    // Deleting leaves no row selected, which is why the next three commands have nothing to act
    // on.
    Then([] { EXPECT_EQ(SelectedRow(), -1); });
    ThenCommand(kDelete); // without a selection: nothing
    ThenCommand(kUp);
    ThenCommand(kDown);
    ThenSoftKey(kLeftSoftKey);
    EXPECT_EQ(Show(u"Sync"), 1);
    // From r, s1500, k65, d16 the first move gives s1500, r, k65, d16 and the second s1500, r,
    // d16, k65. The Beep is deleted, and "s0" is missing because the file was rewritten from the
    // rows.
    EXPECT_EQ(ReadBatch("Sync.btr"),
              BatchBytes({u"s1500", u"r\\Windows\\calc.exe,\\My Documents\\a.txt", u"d16", u"k65",
                          u"u16", u"c\\a.txt,\\b.txt", u"x\\tmp\\a,b.txt"}));
}

TEST_F(BatchEditorTest, CancelDropsTheChangesWithoutAQuestion) {
    WriteBatch("Sync.btr", sync);
    // Any question would be answered and counted, so the count of 0 at the end shows that none was
    // asked.
    testing_support::MessageBoxAnswerer answerer;
    ThenCommand(kDelete);
    ThenCommand(kCancel);
    EXPECT_EQ(Show(u"Sync"), 2);
    ThenCommand(kDelete);
    // IDCANCEL is a second way out beside the menu's Cancel, and it must drop the changes in the
    // same way.
    Then([] { SendMessageW(Open(), WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(Show(u"Sync"), 2);
    EXPECT_EQ(ReadBatch("Sync.btr"), sync);
    EXPECT_EQ(answerer.Count(), 0);
}

TEST_F(BatchEditorTest, AFailedSaveKeepsTheOldFileAndTheChanges) {
    WriteBatch("Sync.btr", sync);
    testing_support::MessageBoxAnswerer answerer;
    ThenCommand(kDelete);
    // The file becomes read-only from within a step, when the batch is already loaded, so it is
    // the save that fails and not the opening.
    Then([this] {
        std::filesystem::permissions(ToolkitPath() / "Sync.btr", std::filesystem::perms::owner_read,
                                     std::filesystem::perm_options::replace);
    });
    ThenSoftKey(kLeftSoftKey);
    ThenAfterBoxes([&] {
        EXPECT_EQ(answerer.Count(), 1);
        EXPECT_EQ(ReadBatch("Sync.btr"), sync);
        // The failed save leaves the dialog open with the deletion still in its list, so no work
        // is lost.
        EXPECT_EQ(StepRows(), Rows(syncRows.begin() + 1, syncRows.end()));
        // Write access comes back before the second Save is sent, which can then succeed.
        std::filesystem::permissions(ToolkitPath() / "Sync.btr", std::filesystem::perms::owner_all);
    });
    // The list is still marked changed, so the next Save writes it.
    ThenSoftKey(kLeftSoftKey);
    EXPECT_EQ(Show(u"Sync"), 1);
    EXPECT_EQ(Boxes(), Rows{"Write file error!"});
    EXPECT_EQ(ReadBatch("Sync.btr"), BatchBytes({u"s1500", u"k65", u"d16", u"u16",
                                                 u"c\\a.txt,\\b.txt", u"x\\tmp\\a,b.txt", u"b"}));
    // Neither the failed nor the successful save may leave another file beside the batch.
    EXPECT_EQ(ToolkitFiles(), Rows{"Sync.btr"});
}

TEST_F(BatchEditorTest, ANewBatchNeedsAName) {
    testing_support::MessageBoxAnswerer answerer;
    Then([] {
        EXPECT_EQ(BoxText(kNameBox), "New Batch Command");
        EXPECT_TRUE(IsWindowEnabled(Control(kNameBox)));
        EXPECT_EQ(GetFocus(), Control(kNameBox));
    });
    ThenClear(kNameBox);
    // With the name box empty, Save shows a message and the dialog stays open; otherwise the steps
    // below would have no box to type into.
    ThenSoftKey(kLeftSoftKey);
    ThenAfterBoxes([&] { EXPECT_EQ(answerer.Count(), 1); });
    ThenType(u"Empty");
    // Saved without a step: nothing is written.
    ThenSoftKey(kLeftSoftKey);
    // The result is 1 although no file appears, so 1 means that Save closed the editor, not that
    // something was written.
    EXPECT_EQ(Show(nullptr, true), 1);
    EXPECT_EQ(Boxes(), Rows{"Please input filename!"});
    EXPECT_EQ(ToolkitFiles(), Rows{});
}

TEST_F(BatchEditorTest, BackDeletesInTheNameBoxOrBringsTheFocusThere) {
    Then([] { SetFocus(Control(kList)); });
    // The first Back press, with the focus on the list, only moves the focus; the unchanged name
    // in the next step shows that it deletes nothing.
    ThenPress(VK_ESCAPE);
    Then([] {
        EXPECT_EQ(GetFocus(), Control(kNameBox));
        EXPECT_EQ(BoxText(kNameBox), "New Batch Command");
        // "New Batch Command" has 17 characters, so this puts the caret at the end with nothing
        // selected. The next Back press then removes one character, not a selected range.
        SendMessageW(Control(kNameBox), EM_SETSEL, 17, 17);
    });
    ThenPress(VK_ESCAPE);
    Then([] { EXPECT_EQ(BoxText(kNameBox), "New Batch Comman"); });
    ThenCommand(kCancel);
    EXPECT_EQ(Show(nullptr, true), 2);
}

TEST_F(BatchEditorTest, TheEditMenuGreysByTheSelectedRow) {
    WriteBatch("Sync.btr", BatchBytes({u"s1", u"s2", u"s3"}));
    // Asks the dialog to grey a menu without opening one on screen: a temporary popup gets the
    // same command ids, is sent with WM_INITMENUPOPUP as a real one would be, and its item states
    // are read back as 'g' or '-'.
    const auto greyed = [] {
        HMENU menu = CreatePopupMenu();
        for (WORD id : {kEditorEdit, kUp, kDown, kDelete, kCancel})
            AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(Open(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(40019, 0));
        std::string marks;
        for (WORD id : {kEditorEdit, kUp, kDown, kDelete, kCancel})
            marks += (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) ? 'g' : '-';
        DestroyMenu(menu);
        return marks;
    };
    // Edit, Up, Down, Delete, Cancel.
    Then([&] { EXPECT_EQ(greyed(), "-g---"); });
    // The middle of three rows has a neighbour on both sides, so nothing is grey. Row 0 greys Up
    // and row 2 greys Down.
    ThenSelect(1);
    Then([&] { EXPECT_EQ(greyed(), "-----"); });
    ThenSelect(2);
    Then([&] { EXPECT_EQ(greyed(), "--g--"); });
    Then([&] {
        // A new state of 0 under this mask clears the selection. Only Cancel makes sense without a
        // selected row, so it alone stays enabled.
        ListView_SetItemState(Control(kList), 2, 0, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(greyed(), "gggg-");
    });
    ThenCommand(kCancel);
    EXPECT_EQ(Show(u"Sync"), 2);
}

TEST_F(BatchEditorTest, TheListFillsTheScreenUnderTheNameOnBothScreens) {
    const struct { int width, height, dpi; } screens[] = {{240, 320, 96}, {480, 640, 192}};
    WriteBatch("Sync.btr", sync);
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.width);
        // The screen is set before Show, because the dialog is laid out for the screen it opens
        // on.
        Screen(screen.width, screen.height, screen.dpi);
        Then([] {
            const int width = ClientWidth();
            RECT client{};
            GetClientRect(Open(), &client);
            const RECT box = RectOf(Control(kNameBox));
            const RECT line = RectOf(Control(1029));
            const RECT list = RectOf(Control(kList));
            // This margin and the height of the line below are plain pixel counts on both screens,
            // whereas the row height further down goes through px.
            EXPECT_EQ(box.right, width - 4);
            EXPECT_EQ(line.left, 0);
            EXPECT_EQ(line.top, box.bottom + 1);
            EXPECT_EQ(line.right, width);
            EXPECT_EQ(line.bottom - line.top, 1);
            EXPECT_GT(list.top, line.top);
            EXPECT_EQ(list.right, width - list.left);
            // The gap at the left edge is repeated at the right and the bottom, so the expected
            // values follow from list.left and are not fixed numbers.
            EXPECT_EQ(list.bottom, client.bottom - list.left);
            // The list is the screen width less two margins wide. Taking off the scroll bar as
            // well lets the single column fit beside a vertical bar.
            EXPECT_EQ(ListView_GetColumnWidth(Control(kList), 0),
                      width - GetSystemMetrics(SM_CXVSCROLL) - 2 * list.left);
            RECT row{};
            ListView_GetItemRect(Control(kList), 0, &row, LVIR_BOUNDS);
            EXPECT_EQ(row.bottom - row.top, px(20));
        });
        Then([=] {
            Shot("batch_editor_" + std::to_string(screen.width) + "x" +
                 std::to_string(screen.height));
        });
        // Each pass closes its dialog, so the next one opens under the new screen size and is laid
        // out afresh.
        ThenCommand(kCancel);
        EXPECT_EQ(Show(u"Sync"), 2);
    }
}

} // namespace

// The step dialog's first box and its OK, as a user fills a new step.
class BatchEditorInsertTest : public BatchEditorTest {
protected:
    static constexpr int kStepBox = 1002;
    // An Insert item, the step dialog's first box typed into (unless text is null), then OK.
    static void ThenInsert(WORD command, const char16_t* text) {
        // The command opens the step dialog above the editor. From then on Control finds that
        // dialog's boxes, because it searches the topmost dialog, and the left soft key at the end
        // is the step dialog's OK.
        ThenCommand(command);
        if (text) {
            // The focus is set inside a step because the box does not exist until the step dialog
            // is open.
            Then([] { SetFocus(Control(kStepBox)); });
            ThenType(text);
        }
        ThenSoftKey(kLeftSoftKey);
    }
    static void ThenName(const char16_t* name) {
        ThenClear(kNameBox);
        ThenType(name);
    }
};

TEST_F(BatchEditorInsertTest, ANameOutsideTheToolkitOrNoFileCanCarryIsRefused) {
    const char16_t* names[] = {u"..\\default", u"a\\b", u"..",   u"c:x", u"a/b",
                               u"a*b",         u"a?b",  u"a\"b", u"a<b", u"a|b"};
    // With the folder in place, the failures below come from the names and not from a missing
    // folder.
    std::filesystem::create_directories(ToolkitPath());
    testing_support::MessageBoxAnswerer answerer;
    // This item adds a Beep, which needs no text. The list must hold a step, since saving an empty
    // new batch writes nothing and would report no error.
    ThenInsert(40344, nullptr);
    int asked = 0;
    for (const char16_t* name : names) {
        ThenName(name);
        ThenSoftKey(kLeftSoftKey);
        // An empty step that waits for the answer to this name's message. Without it the next name
        // would be typed while the box is still open.
        ThenAfterAnswers(answerer, ++asked, [] {});
    }
    // The list is still there and still marked changed: a good name saves it.
    ThenName(u"Good");
    ThenSoftKey(kLeftSoftKey);
    EXPECT_EQ(Show(nullptr, true), 1);
    EXPECT_EQ(Boxes(), Rows(std::size(names), "Write file error!"));
    EXPECT_EQ(ToolkitFiles(), Rows{"Good.btr"});
    // "..\default" with the extension added would land one folder above the toolkit; the file must
    // not exist there.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "fs/Program Files/Talvo/default.btr"));
}

TEST_F(BatchEditorInsertTest, EditReplacesTheStepAndCancelLeavesItAndTheFile) {
    WriteBatch("Sync.btr", sync);
    // Cancelled: nothing is changed, so Save writes nothing.
    ThenCommand(kEditorEdit);
    Then([] { SetFocus(Control(kStepBox)); });
    ThenType(u"x");
    // The right soft key cancels the step dialog, so the typed "x" is thrown away.
    ThenSoftKey(1);
    Then([&] { EXPECT_EQ(StepRows(), syncRows); });
    ThenSoftKey(kLeftSoftKey);
    EXPECT_EQ(Show(u"Sync"), 1);
    EXPECT_EQ(ReadBatch("Sync.btr"), sync);

    // Enter on the list edits the selected step.
    ThenSelect(1);
    ThenPress(VK_RETURN);
    Then([] {
        SetFocus(Control(kStepBox));
        // Selects the whole "1500", so the typed "250" replaces it and is not added to it.
        SendMessageW(Control(kStepBox), EM_SETSEL, 0, -1);
    });
    ThenType(u"250");
    ThenSoftKey(kLeftSoftKey);
    Then([] { EXPECT_EQ(StepRows()[1], "s250"); });
    ThenSoftKey(kLeftSoftKey);
    EXPECT_EQ(Show(u"Sync"), 1);
    // This time a step did change, so the file is written from the rows: "s250" is in and the "s0"
    // line is gone.
    EXPECT_EQ(ReadBatch("Sync.btr"),
              BatchBytes({u"r\\Windows\\calc.exe,\\My Documents\\a.txt", u"s250", u"k65", u"d16",
                          u"u16", u"c\\a.txt,\\b.txt", u"x\\tmp\\a,b.txt", u"b"}));
}

TEST_F(BatchEditorInsertTest, ANewBatchInAMissingToolkitFolderFailsWithoutAQuestion) {
    ASSERT_FALSE(std::filesystem::exists(ToolkitPath()));
    testing_support::MessageBoxAnswerer answerer;
    ThenInsert(40344, nullptr);
    ThenName(u"Fresh");
    ThenSoftKey(kLeftSoftKey);
    // The failed save keeps the editor open with its step, which is why Cancel is needed to leave.
    ThenAfterAnswers(answerer, 1, [] { EXPECT_EQ(StepRows(), Rows{"b"}); });
    ThenCommand(kCancel);
    EXPECT_EQ(Show(nullptr, true), 2);
    EXPECT_EQ(Boxes(), Rows{"Write file error!"});
    // Saving does not create the toolkit folder by itself, not even after a failure.
    EXPECT_FALSE(std::filesystem::exists(ToolkitPath()));
}

TEST_F(BatchEditorInsertTest, AnOverLongLineIsKeptAsItIsThroughAnEditAndASave) {
    // The step's text is "65" and 600 spaces, 602 characters against the 519 the step dialog
    // holds.
    const std::u16string longLine = u"k65" + std::u16string(600, u' ');
    WriteBatch("Sync.btr", BatchBytes({u"s1500", longLine, u"b"}));
    testing_support::MessageBoxAnswerer answerer;
    // The step dialog cannot hold it: Edit says so and leaves it.
    ThenSelect(1);
    ThenCommand(kEditorEdit);
    // The title is still the editor's, so the step dialog did not open over it.
    ThenAfterBoxes([&] {
        EXPECT_EQ(answerer.Count(), 1);
        EXPECT_EQ(Title(), "Batch Command");
        EXPECT_EQ(StepRows(), (Rows{"s1500", WideToUtf8(longLine), "b"}));
    });
    ThenSelect(0);
    ThenCommand(kDelete);
    ThenSoftKey(kLeftSoftKey);
    EXPECT_EQ(Show(u"Sync"), 1);
    EXPECT_EQ(Boxes(), Rows{"This step is longer than 519 characters, more than the step dialog "
                            "holds. It never runs; it is kept as it is, and can be moved or "
                            "deleted."});
    // Deleting another step forces a rewrite, and the long line comes out with all of its 600
    // spaces.
    EXPECT_EQ(ReadBatch("Sync.btr"), BatchBytes({longLine, u"b"}));
}

TEST_F(BatchEditorInsertTest, ABatchWithALineTooLongToKeepIsNotOpened) {
    const std::string bytes =
        BatchBytes({u"s1500", u"x" + std::u16string(kBatchLineKeepLimit + 1, u'a')});
    WriteBatch("Huge.btr", bytes);
    testing_support::MessageBoxAnswerer answerer;
    // No steps are queued, because the refusal comes before any dialog opens. The result is 2, the
    // same as for Cancel.
    EXPECT_EQ(Show(u"Huge"), 2);
    EXPECT_EQ(Boxes(), Rows{"The batch has a line longer than 1048576 characters, which the editor "
                            "cannot keep, so it is not opened. The file was left as it is."});
    EXPECT_EQ(ReadBatch("Huge.btr"), bytes);
}
